/*
 * Plays the part of a compiled game: scripts and events written as plain functions over the
 * Compiled_ and DynValue_ calls, with the tables that describe them. TestGame_GetLinkInfo hands
 * those tables and their counts to the runner, and TestGame_Start installs it and builds the state
 * the scripts work on. The scripts reach hp, hits, name and the score by slot number, but x and
 * the called functions through name references, so those need binding before any script runs. The
 * player's create event has to run before its step event, which counts on hp and hits being set.
 */
#include "TestGame.h"

#include "core/Code.h"
#include "core/ObjectBase.h"

namespace testgame {

CompiledNameRef ref_v_x = {"x", 0};
CompiledNameRef ref_v_hp = {"hp", 0};
CompiledNameRef ref_v_hits = {"hits", 0};
CompiledNameRef ref_v_name = {"name", 0};
CompiledNameRef ref_f_kwtest_add = {"kwtest_add", 0};
CompiledNameRef ref_f_kwtest_missing = {"kwtest_missing", 0};

namespace {
namespace KW_LOCAL {
// Takes the result of script calls whose answer is not wanted. It is shared, so its content means
// nothing after the call.
CompiledUnitStatic s_Discard;
}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_scr_add(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace("ksc_Script_scr_add", 1);
    trace.line = 1;
    return Compiled_Call(self, other, result, ref_f_kwtest_add, Compiled_Argument(argc, args, 0),
                         Compiled_Argument(argc, args, 1));
}

// With hp 10, hits[0] 0, score 0 and an amount of 1, this leaves hp 9, hits[0] 1 and score 1, and
// gives false. Each trace.line is set before the work of that script line, so the trace entry
// names the line being run.
DynValue* ksc_Script_scr_hurt(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace("ksc_Script_scr_hurt", 1);
    CompiledLocal hp, count, score;
    trace.line = 1;
    DynValue_SubVV(&hp, Compiled_Slot(self, SLOT_hp), Compiled_Argument(argc, args, 0));
    Compiled_WriteSlot(self, SLOT_hp, &hp);
    trace.line = 2;
    CompiledLocal hit;
    Compiled_ReadElement(&hit, Compiled_Slot(self, SLOT_hits), 0);
    DynValue_AddVI(&count, &hit, 1);
    Compiled_WriteElement(Compiled_Slot(self, SLOT_hits), 0, &count);
    trace.line = 3;
    DynValue_AddVV(&score, Compiled_GlobalSlot(GLOBAL_score), Compiled_Argument(argc, args, 0));
    DynValue_Assign(Compiled_GlobalSlot(GLOBAL_score), &score);
    trace.line = 4;
    // The slot is read again after the write, so the answer reflects the reduced hp. Exactly zero
    // counts as dead: 10 less 10 gives true.
    const bool dead = Compiled_LessEqualReal(Compiled_Real(Compiled_Slot(self, SLOT_hp)), 0.0);
    DynValue_SetBool(result, dead);
    return result;
}

DynValue* ksc_Script_scr_broken(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace("ksc_Script_scr_broken", 1);
    CompiledLocal one;
    trace.line = 1;
    one = DynValue_Real(1);
    return Compiled_Call(self, other, result, ref_f_kwtest_missing, &one);
}

void ksc_Object_obj_player_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_obj_player_Create_0", 1);
    CompiledLocal value, x, sum;
    trace.line = 1;
    Compiled_WriteSlotReal(self, SLOT_hp, 10);
    trace.line = 2;
    value = DynValue_Real(0);
    Compiled_WriteElement(Compiled_Slot(self, SLOT_hits), 0, &value);
    trace.line = 3;
    DynValue_SetString(&value, "player");
    Compiled_WriteSlot(self, SLOT_name, &value);
    trace.line = 4;
    // x belongs to the instance itself and has no slot, so it is read and written by reference: an
    // instance made at x = 5 ends at 6.
    Compiled_GetVar(self, ref_v_x, &x);
    DynValue_AddVI(&sum, &x, 1);
    Compiled_SetVar(self, ref_v_x, &sum);
}

void ksc_Object_obj_player_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_obj_player_Step_0", 1);
    CompiledLocal one;
    trace.line = 1;
    one = DynValue_Real(1);
    DynValue* args[] = {&one};
    ksc_Script_scr_hurt(self, other, &KW_LOCAL::s_Discard.value, 1, args);
    trace.line = 2;
    WithIterator it;
    // Self and other are passed by address because the loop changes them: inside it, self is the
    // instance being visited and other the one whose step this is. Each visited instance thus gets
    // the stepping instance's hp, already lowered by scr_hurt, in hits[1].
    if (WithIterator_Begin(&it, &self, &other, TARGET_ALL) > 0) {
        do {
            Compiled_WriteElement(Compiled_Slot(self, SLOT_hits), 1, Compiled_Slot(other, SLOT_hp));
        } while (WithIterator_Next(&it, &self));
    }
    WithIterator_End(&it, &self, &other);
}

namespace {
namespace KW_LOCAL {

// The order must match the CODE_ constants, since an entry is found by its position: scr_hurt is 1
// in both. One entry too many fails to compile, but one too few leaves a zeroed entry at the end.
const CompiledCodeEntry g_CodeTable[CODE_COUNT] = {
    Compiled_Script("ksc_Script_scr_add", ksc_Script_scr_add),
    Compiled_Script("ksc_Script_scr_hurt", ksc_Script_scr_hurt),
    Compiled_Script("ksc_Script_scr_broken", ksc_Script_scr_broken),
    Compiled_Event("ksc_Object_obj_player_Create_0", ksc_Object_obj_player_Create_0),
    Compiled_Event("ksc_Object_obj_player_Step_0", ksc_Object_obj_player_Step_0),
};

// Both lists end with nullptr because the link info carries no count for them.
CompiledNameRef* const g_VariableRefs[] = {&ref_v_x, &ref_v_hp, &ref_v_hits, &ref_v_name, nullptr};
CompiledNameRef* const g_FunctionRefs[] = {&ref_f_kwtest_add, &ref_f_kwtest_missing, nullptr};

}  // namespace KW_LOCAL
}  // namespace
}  // namespace testgame

// Fills the caller's record and returns it. The tables it points to are static, so the pointers
// stay valid for the whole run.
CompiledLinkInfo* TestGame_GetLinkInfo(CompiledLinkInfo* info) {
    info->dataFile = nullptr;
    info->dataSize = 0;
    info->globalVariableCount = testgame::GLOBAL_VARIABLE_COUNT;
    info->instanceVariableCount = testgame::INSTANCE_VARIABLE_COUNT;
    info->codeEntryCount = testgame::CODE_COUNT;
    info->variableRefs = testgame::KW_LOCAL::g_VariableRefs;
    info->functionRefs = testgame::KW_LOCAL::g_FunctionRefs;
    info->codeTable = testgame::KW_LOCAL::g_CodeTable;
    return info;
}

namespace {
namespace KW_LOCAL {

// Gives 0 when fewer than two arguments arrive, which keeps args[1] from being read when it is not
// there.
void Builtin_kwtest_add(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, argc >= 2 ? DynValue_ToReal(&args[0]) + DynValue_ToReal(&args[1]) : 0.0);
}

bool Get_x(CInstance* instance, int32_t, DynValue* result) {
    DynValue_SetReal(result, instance ? instance->m_X : 0.0);
    return true;
}
// Without an instance a write is refused, while a read in Get_x succeeds with 0. The value is
// narrowed to float, so 0.1 reads back as the nearest float, not the same double.
bool Set_x(CInstance* instance, int32_t, const DynValue* value) {
    if (!instance) return false;
    instance->m_X = static_cast<float>(DynValue_ToReal(value));
    return true;
}
bool Get_id(CInstance* instance, int32_t, DynValue* result) {
    DynValue_SetReal(result, instance ? instance->m_ID : 0);
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

// The order matters: built-ins are registered before references are bound by name, and the link is
// taken before its counts size the name tables and the global object.
void TestGame_Start() {
    using namespace KW_LOCAL;
    // Each name is looked up first, so starting again in the same process does not register it
    // twice.
    if (!Code_Function_Find("kwtest_add", nullptr)) Function_Add("kwtest_add", Builtin_kwtest_add, 2, 0);
    if (Variable_BuiltIn_Find("x") < 0) Variable_BuiltIn_Add("x", Get_x, Set_x);
    if (Variable_BuiltIn_Find("id") < 0) Variable_BuiltIn_Add("id", Get_id, nullptr);

    Compiled_SetLinkProvider(TestGame_GetLinkInfo);
    Compiled_TakeLink();
    const CompiledLinkInfo& link = Compiled_GetLink();
    Code_Variable_Init(link.globalVariableCount, link.instanceVariableCount);
    if (g_pGlobalObject) ZUObjectBase_Release(g_pGlobalObject);
    g_pGlobalObject = ZUObjectBase_Alloc(link.globalVariableCount, VALUE_UNSET);
    // The slots start out as VALUE_UNSET, and scr_hurt adds to the score, so it needs a number
    // from the beginning.
    DynValue_SetReal(&g_pGlobalObject->m_pSlots[testgame::GLOBAL_score], 0);
    Code_BindReferences();
    for (int32_t i = 0; i < link.codeEntryCount; ++i) Code_Add(i, false);
}

// The global pointer is cleared so that the next start does not release the same object again. The
// link is taken once more after the provider is removed, because the one from the start refers to
// this game's tables.
void TestGame_End() {
    Code_FreeAll();
    if (g_pGlobalObject) ZUObjectBase_Release(g_pGlobalObject);
    g_pGlobalObject = nullptr;
    Code_Variable_FreeAll();
    Compiled_SetLinkProvider(nullptr);
    Compiled_TakeLink();
}
