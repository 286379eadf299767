// The registry of built-in variables, the instance-variable flag table, access by id on one
// instance and access by target.
#include "core/Variables.h"

#include <cstring>
#include "core/Code.h"
#include "core/Console.h"
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/InstanceIds.h"
#include "core/MemoryManager.h"
#include "core/ObjectDef.h"
#include "core/RuntimeError.h"

// Maps a variable access in game code to the storage behind it. A target (all instances, one
// instance id or an object index) is first resolved to instances: a read stops at the first live
// match, while a write goes to all that match. The id then decides the route: below 10000 it calls
// a registered getter or setter, otherwise it reaches the object's slot array or, failing that,
// its variable list. Built-in variables must therefore be registered before code reads them. The
// registry and the per-variable flag table are shared state and are freed together.
BuiltinVariableEntry g_BuiltinVariables[BUILTIN_VARIABLE_MAX];
// Also the next index to hand out. An index serves as the variable id in code, so entries are not
// moved or removed singly here.
int32_t g_BuiltinVariableCount = 0;

namespace {
namespace KW_LOCAL {

// Owned by this code and held as a memory-manager block. It changes together with its size,
// because the bounds test in InstanceVariable_GetFlag relies on the pair.
uint8_t* g_FlagTable = nullptr;
int32_t g_FlagTableSize = 0;

void ConsoleMessageBox(const char* text) { g_pMainConsole->Output("%s\n", text); }
// Starts as the console fallback and is not set to null, so the registry can call it without a
// test.
VariableMessageBox g_MessageBox = ConsoleMessageBox;

// Reads or writes slot n of an object base: the slot array when the object has one and the
// slot lies inside it, else the variable list by id.
bool ReadSlot(ZUObjectBase* object, int32_t slot, int32_t arrayIndex, DynValue* value) {
    if (object->m_pSlots && slot >= 0 && slot < object->m_SlotCount) {
        return DynValue_ReadElement(value, &object->m_pSlots[slot], arrayIndex);
    }
    // The list is keyed by variable id, not by slot number: slot 7 is looked up as 100000 + 7 =
    // 100007.
    return object->m_pProperties->GetById(VARIABLE_ID_BASE + slot, arrayIndex, value);
}

// Counterpart of ReadSlot with the same bounds test, so a value lands where the next read looks
// for it. Unlike Variable_SetOwnValue it leaves the slot's flags to DynValue_WriteElement.
void WriteSlot(ZUObjectBase* object, int32_t slot, int32_t arrayIndex, const DynValue* value) {
    if (object->m_pSlots && slot >= 0 && slot < object->m_SlotCount) {
        DynValue_WriteElement(&object->m_pSlots[slot], value, arrayIndex);
        return;
    }
    object->m_pProperties->SetById(VARIABLE_ID_BASE + slot, arrayIndex, value);
}

// The active list comes through a hook. With no hook installed the answer is null, which the
// callers treat as no instances.
InstanceList* ActiveList() { return g_InstanceHooks.activeList ? g_InstanceHooks.activeList() : nullptr; }

CInstance* FirstLiveActive() {
    InstanceList* list = ActiveList();
    if (!list) return nullptr;
    // List order decides which instance answers a read aimed at all instances; destroyed and
    // deactivated ones are passed over.
    for (CInstance* i = list->first; i; i = i->m_pNext) {
        if (Instance_IsLive(i)) return i;
    }
    return nullptr;
}

CInstance* FirstLiveOfIndexIn(const PointerList& list, int32_t objectIndex) {
    for (int32_t n = 0; n < list.count; ++n) {
        CInstance* i = static_cast<CInstance*>(list.items[n]);
        // List items may be null, and the list mixes instances of different objects, so the object
        // index is compared as well as the live state.
        if (i && i->m_ObjectIndex == objectIndex && Instance_IsLive(i)) return i;
    }
    return nullptr;
}

// Calls f on every live instance a target designates for writing: all active instances (-3),
// one instance by id, or an object's instances and those that changed into it this step.
template <typename F>
bool ForEachWriteTarget(int32_t target, F&& f) {
    bool any = false;
    if (target == TARGET_ALL) {
        InstanceList* list = ActiveList();
        for (CInstance* i = list ? list->first : nullptr; i;) {
            // The next pointer is taken before f runs, because f may call a setter that changes
            // the list links of this instance.
            CInstance* next = i->m_pNext;
            if (Instance_IsLive(i)) { f(i); any = true; }
            i = next;
        }
    } else if (target >= TARGET_INSTANCE_ID_BASE) {
        // An id names one exact instance, so only destruction rules it out: a deactivated instance
        // is still written, unlike in the other two branches.
        CInstance* i = Instance_FindNotDestroyed(target);
        if (i) { f(i); any = true; }
    } else if (target >= 0) {
        if (CObjectDef* object = ObjectMap_Find(target)) {
            for (ObjectInstanceLink* l = object->m_AllInstances.first; l;) {
                // Saved first for the same reason as above: a setter run by f may unlink this
                // instance from the object.
                ObjectInstanceLink* next = l->next;
                if (l->instance && Instance_IsLive(l->instance)) { f(l->instance); any = true; }
                l = next;
            }
        }
        // Walked even when the object lookup fails. The object index is compared here because this
        // list is not kept per object.
        for (int32_t n = 0; n < g_ChangedObjectList.count; ++n) {
            CInstance* i = static_cast<CInstance*>(g_ChangedObjectList.items[n]);
            if (i && i->m_ObjectIndex == target && Instance_IsLive(i)) { f(i); any = true; }
        }
    }
    return any;
}

}  // namespace KW_LOCAL
}  // namespace

// --- registry ---------------------------------------------------------------------------------

int32_t Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    if (g_BuiltinVariableCount >= BUILTIN_VARIABLE_MAX) {
        KW_LOCAL::g_MessageBox("INTERNAL ERROR: Adding too many variables");
        return -1;
    }
    BuiltinVariableEntry& e = g_BuiltinVariables[g_BuiltinVariableCount];
    // A name left in the entry is released before it is replaced, since the entry owns its copy.
    if (e.name) MEM_FREE(e.name);
    e.name = String_Duplicate(name ? name : "");
    e.getter = getter;
    e.setter = setter;
    // A variable without a setter is read-only, and Variable_SetValue_Direct then refuses the
    // store.
    e.canSet = setter ? 1 : 0;
    // Both marks start cleared, so the Mark functions have to be called after registration, with
    // the index returned here.
    e.argumentRead = -1;
    e.quick = 0;
    // The interpreter works out argument reads from the registry when it decodes code.
    Code_Changed();
    // Answers the index before counting it: the first variable gets 0 and the count becomes 1.
    return g_BuiltinVariableCount++;
}

int32_t Variable_BuiltIn_Find(const char* name) {
    if (!name) return -1;
    // A linear, case-sensitive search in registration order. Adding does not look for duplicates,
    // so with two equal names the earlier index is found.
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) {
        if (std::strcmp(g_BuiltinVariables[i].name, name) == 0) return i;
    }
    return -1;
}

const char* Variable_BuiltIn_GetName(int32_t index) {
    // An index outside the table gives a printable text rather than null, so the result can go
    // straight into a message.
    if (index < 0 || index >= g_BuiltinVariableCount) return "<unknown built-in variable>";
    return g_BuiltinVariables[index].name;
}

int32_t Variable_BuiltIn_Count() { return g_BuiltinVariableCount; }

void Variable_BuiltIn_MarkArgumentRead(int32_t index, int32_t k) {
    // The getter is required because the mark describes what that getter answers. The range 0-15
    // also fits the int8_t field, where -1 means no mark.
    if (index < 0 || index >= g_BuiltinVariableCount || k < 0 || k > 15 || !g_BuiltinVariables[index].getter) return;
    g_BuiltinVariables[index].argumentRead = static_cast<int8_t>(k);
    // Decoded code may already rest on the old mark, so it is declared changed here just as when a
    // variable is added.
    Code_Changed();
}

void Variable_BuiltIn_MarkQuick(int32_t index, uint8_t quick) {
    if (index < 0 || index >= g_BuiltinVariableCount) return;
    BuiltinVariableEntry& e = g_BuiltinVariables[index];
    // Bits without a matching routine are dropped, so the interpreter can call the routine
    // directly. For a read-only variable a request of 3 becomes 3 & ~2 = 1, quick reads only.
    if (!e.getter) quick &= static_cast<uint8_t>(~BUILTIN_QUICK_READ);
    if (!e.setter || !e.canSet) quick &= static_cast<uint8_t>(~BUILTIN_QUICK_STORE);
    // Replaces the earlier marks rather than adding to them, and discards bits other than the two
    // defined ones.
    e.quick = quick & (BUILTIN_QUICK_READ | BUILTIN_QUICK_STORE);
}

void Variable_BuiltIn_FreeAll() {
    using namespace KW_LOCAL;
    // Goes over the whole table, not just the counted part. Resetting an entry nulls its name, so
    // a later Variable_BuiltIn_Add does not free it twice, and puts argumentRead back to -1.
    for (BuiltinVariableEntry& e : g_BuiltinVariables) {
        if (e.name) MEM_FREE(e.name);
        e = BuiltinVariableEntry{};
    }
    g_BuiltinVariableCount = 0;
    // Indices handed out earlier no longer name anything, so code decoded against them must be
    // decoded again.
    Code_Changed();
    if (g_FlagTable) MEM_FREE(g_FlagTable);
    g_FlagTable = nullptr;
    g_FlagTableSize = 0;
}

void Variable_InstallInstanceHooks() {
    // Functions are installed rather than values, so the instance code sees variables registered
    // after this call too.
    g_InstanceHooks.builtinVariableCount = Variable_BuiltIn_Count;
    g_InstanceHooks.builtinVariableName = Variable_BuiltIn_GetName;
}

bool Variable_HasMessageBox() { return KW_LOCAL::g_MessageBox != KW_LOCAL::ConsoleMessageBox; }

VariableMessageBox Variable_SetMessageBox(VariableMessageBox show) {
    using namespace KW_LOCAL;
    VariableMessageBox previous = g_MessageBox;
    // Null brings back the console fallback. The previous function is returned so that a caller
    // can restore it later.
    g_MessageBox = show ? show : ConsoleMessageBox;
    return previous;
}

// --- flag table -------------------------------------------------------------------------------

void Variable_InitFlagTable() {
    using namespace KW_LOCAL;
    // A repeated call starts over with a new table, and flags kept in the old one are lost.
    if (g_FlagTable) MEM_FREE(g_FlagTable);
    g_FlagTable = static_cast<uint8_t*>(MEM_ALLOC(INSTANCE_FLAG_TABLE_START_SIZE));
    g_FlagTableSize = INSTANCE_FLAG_TABLE_START_SIZE;
}

uint8_t InstanceVariable_GetFlag(int32_t id) {
    using namespace KW_LOCAL;
    // Widened to 64 bits so that subtracting the base from a very low id cannot overflow. Id
    // 100042 gives byte 42; with the starting size of 10000, ids 100000 to 109999 have a flag and
    // others answer 0.
    const int64_t i = int64_t(id) - VARIABLE_ID_BASE;
    if (!g_FlagTable || i < 0 || i >= g_FlagTableSize) return 0;
    return g_FlagTable[i];
}

int32_t InstanceVariable_FlagTableSize() { return KW_LOCAL::g_FlagTableSize; }

// The flag table as the saved-game code replaces it.
void Variable_ReplaceFlagTable(uint8_t* table, int32_t size) {
    using namespace KW_LOCAL;
    if (g_FlagTable) MEM_FREE(g_FlagTable);
    g_FlagTable = table;
    // A null table forces size 0 whatever size was passed, which keeps the pointer and size in
    // agreement.
    g_FlagTableSize = table ? size : 0;
}
uint8_t* Variable_FlagTable() { return KW_LOCAL::g_FlagTable; }

// --- access on one instance -----------------------------------------------------------------------

bool Instance_IsLive(const CInstance* instance) {
    return instance && !instance->m_MarkedDestroyed && !instance->m_Deactivated;
}

bool Variable_GetValue_Direct(CInstance* instance, int32_t id, int32_t arrayIndex, DynValue* value) {
    // Negative ids take this branch too; the entry lookup answers null for them and the read
    // fails.
    if (id < BUILTIN_VARIABLE_ID_LIMIT) {
        const BuiltinVariableEntry* e = Variable_BuiltIn_GetEntry(id);
        if (!e || !e->getter) return false;
        return e->getter(instance, arrayIndex, value);
    }
    // Ids from 10000 up skip the registry. Those below 100000 give a negative slot, so ReadSlot
    // goes to the variable list for them.
    return Variable_GetOwnValue(instance, id, arrayIndex, value);
}

bool Variable_GetOwnValue(ZUObjectBase* object, int32_t id, int32_t arrayIndex, DynValue* value) {
    if (!object) return false;
    return KW_LOCAL::ReadSlot(object, id - VARIABLE_ID_BASE, arrayIndex, value);
}

void Variable_WriteKeepingAttributes(DynValue* variable, int32_t arrayIndex, const DynValue* value) {
    constexpr uint32_t kAttributes = PROP_ENUMERABLE | PROP_CONFIGURABLE | PROP_WRITABLE;
    // Taken before the write, which may overwrite the flags. An unset variable has no attributes
    // worth keeping and gets all three.
    const uint32_t attributes = variable->Kind() == VALUE_UNSET ? kAttributes : (variable->flags & kAttributes);
    DynValue_WriteElement(variable, value, arrayIndex);
    // Only the three attribute bits are put back; the other flag bits stay as the write left them.
    variable->flags = (variable->flags & ~kAttributes) | attributes;
}

bool Variable_SetValue_Direct(CInstance* instance, int32_t id, int32_t arrayIndex, const DynValue* value) {
    if (id < BUILTIN_VARIABLE_ID_LIMIT) {
        const BuiltinVariableEntry* e = Variable_BuiltIn_GetEntry(id);
        // Answers false for an unknown or read-only variable, with no error raised here.
        if (!e || !e->canSet || !e->setter) return false;
        return e->setter(instance, arrayIndex, value);
    }
    return Variable_SetOwnValue(instance, id, arrayIndex, value);
}

bool Variable_SetOwnValue(ZUObjectBase* object, int32_t id, int32_t arrayIndex, const DynValue* value) {
    if (!object) return false;
    // As a global variable: a store through the object model (instance.name = v) then finds the
    // variable writable, as the game wrote it.
    const int32_t slot = id - VARIABLE_ID_BASE;
    if (object->m_pSlots && slot >= 0 && slot < object->m_SlotCount) {
        Variable_WriteKeepingAttributes(&object->m_pSlots[slot], arrayIndex, value);
        return true;
    }
    // The id is the list key as it stands, the same number ReadSlot rebuilds: id 100012 is slot
    // 12, and 100000 + 12 is 100012 again.
    object->m_pProperties->SetById(id, arrayIndex, value);
    return true;
}

// --- access by target ----------------------------------------------------------------------------

bool g_VariableNotFound = false;

CInstance* Instance_FindNotDestroyed(int32_t instanceId) {
    CInstance* i = InstanceMap_FindQuick(instanceId);
    // The map can still hold an instance already marked destroyed, so the mark is tested here.
    // Deactivated instances do pass.
    return (i && !i->m_MarkedDestroyed) ? i : nullptr;
}

CInstance* Object_FirstLiveInstance(int32_t objectIndex) {
    if (CObjectDef* object = ObjectMap_Find(objectIndex)) {
        for (ObjectInstanceLink* l = object->m_AllInstances.first; l; l = l->next) {
            if (Instance_IsLive(l->instance)) return l->instance;
        }
    }
    // Tried after the object's own list, so an instance there wins over one that has just changed
    // into the object or been reactivated.
    if (CInstance* i = KW_LOCAL::FirstLiveOfIndexIn(g_ChangedObjectList, objectIndex)) return i;
    return KW_LOCAL::FirstLiveOfIndexIn(g_ReactivatedList, objectIndex);
}

bool Instance_GetVariable(int32_t instanceId, int32_t id, int32_t arrayIndex, DynValue* value) {
    CInstance* i = Instance_FindNotDestroyed(instanceId);
    if (!i) {
        // Only set, not cleared, here. Target_GetVariable clears it first; a direct caller that
        // relies on the flag must do so itself.
        g_VariableNotFound = true;
        return false;
    }
    return Variable_GetValue_Direct(i, id, arrayIndex, value);
}

bool Object_GetVariable(int32_t objectIndex, int32_t id, int32_t arrayIndex, DynValue* value) {
    CInstance* i = Object_FirstLiveInstance(objectIndex);
    if (!i) {
        g_VariableNotFound = true;
        return false;
    }
    return Variable_GetValue_Direct(i, id, arrayIndex, value);
}

bool Target_GetVariable(int32_t target, int32_t id, int32_t arrayIndex, DynValue* value) {
    // Cleared at the start so that, after a false answer, the caller can tell a missing instance
    // (true) from a variable that could not be read (false).
    g_VariableNotFound = false;
    if (target == TARGET_ALL) {
        CInstance* i = KW_LOCAL::FirstLiveActive();
        if (!i) {
            g_VariableNotFound = true;
            return false;
        }
        return Variable_GetValue_Direct(i, id, arrayIndex, value);
    }
    // Tested before the object range, because instance ids are non-negative as well: 100005 is an
    // instance, 5 an object index.
    if (target >= TARGET_INSTANCE_ID_BASE) return Instance_GetVariable(target, id, arrayIndex, value);
    if (target >= 0) return Object_GetVariable(target, id, arrayIndex, value);
    // The other negative targets, such as self or global, are not resolved here and count as not
    // found.
    g_VariableNotFound = true;
    return false;
}

bool Instance_GetSlot(int32_t instanceId, int32_t slot, int32_t arrayIndex, DynValue* value) {
    CInstance* i = Instance_FindNotDestroyed(instanceId);
    // The slot reads answer a plain false when no instance matches and leave g_VariableNotFound
    // alone.
    return i ? KW_LOCAL::ReadSlot(i, slot, arrayIndex, value) : false;
}

bool Object_GetSlot(int32_t objectIndex, int32_t slot, int32_t arrayIndex, DynValue* value) {
    CInstance* i = Object_FirstLiveInstance(objectIndex);
    return i ? KW_LOCAL::ReadSlot(i, slot, arrayIndex, value) : false;
}

bool Target_GetSlot(int32_t target, int32_t slot, int32_t arrayIndex, DynValue* value) {
    if (target == TARGET_ALL) {
        CInstance* i = KW_LOCAL::FirstLiveActive();
        return i ? KW_LOCAL::ReadSlot(i, slot, arrayIndex, value) : false;
    }
    if (target >= TARGET_INSTANCE_ID_BASE) return Instance_GetSlot(target, slot, arrayIndex, value);
    if (target >= 0) return Object_GetSlot(target, slot, arrayIndex, value);
    return false;
}

const char* Target_GetObjectName(int32_t target) {
    CInstance* i = nullptr;
    if (target == TARGET_ALL) {
        i = KW_LOCAL::FirstLiveActive();
        if (!i) g_VariableNotFound = true;
    } else if (target >= TARGET_INSTANCE_ID_BASE) {
        i = Instance_FindNotDestroyed(target);
    } else if (target >= 0) {
        CObjectDef* object = ObjectMap_Find(target);
        // An object index needs no live instance: the name comes from the object itself.
        if (object && object->m_pName) return object->m_pName;
        return "<unknown_object>";
    }
    if (i) {
        // Uses the object the instance points at, and looks it up by index only when that pointer
        // is null.
        CObjectDef* object = i->m_pObject ? i->m_pObject : ObjectMap_Find(i->m_ObjectIndex);
        if (object && object->m_pName) return object->m_pName;
    }
    return "<unknown_object>";
}

bool Target_SetVariable(int32_t target, int32_t id, int32_t arrayIndex, const DynValue* value) {
    // Negative targets other than all instances are refused quietly, before the error below can be
    // raised.
    if (target < 0 && target != TARGET_ALL) return false;
    bool answer = false;
    // Each matching instance is written in turn, and the answer kept is that of the last one.
    const bool any = KW_LOCAL::ForEachWriteTarget(
        target, [&](CInstance* i) { answer = Variable_SetValue_Direct(i, id, arrayIndex, value); });
    if (!any) Runtime_Error("Unable to find any instance for object index '%d'", target);
    return answer;
}

bool Target_SetSlot(int32_t target, int32_t slot, int32_t arrayIndex, const DynValue* value) {
    if (target < 0 && target != TARGET_ALL) return false;
    // Having no matching instance is not an error here: the result is true for any target in
    // range, whether or not something was written.
    KW_LOCAL::ForEachWriteTarget(target, [&](CInstance* i) { KW_LOCAL::WriteSlot(i, slot, arrayIndex, value); });
    return true;
}
