// Reading variables onto the value stack and storing values from it, by scope.
#include <cstdio>
#include <cstring>

#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/Unbuilt.h"
#include "core/VariableList.h"
#include "core/Variables.h"
#include "script/Bytecode.h"
#include "script/Exceptions.h"
#include "script/ObjectScopeInstructions.h"
#include "script/ScriptObject.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kSlotBase = 100000;

// What a computed index of -2147483648 is taken as: an index that no array holds, split into
// the same row and, one further on, column.
constexpr int32_t kRefusedIndex = ARRAY_INDEX_NONE + 1;

struct Target {
    int32_t scope;
    int32_t id = -1;
    int32_t index = ARRAY_INDEX_NONE;
    // A scope of -9 or -10 read off the stack: the object it names the code did not put there.
    bool objectScopePopped = false;
    // The index popped was -2147483648 (kRefusedIndex stands in for it).
    bool refusedIndex = false;
};

// Pops the array index and the scope the operand asks for (the index lies on top).
uint8_t* PopTarget(uint32_t word, uint8_t* sp, const uint8_t* operand, Target* target) {
    target->scope = VM_Immediate(word);
    if (!VM_HasExtraOperand(word)) return sp;
    const VariableRef ref{VM_ReadWord(operand, 0)};
    if (ref.HasArrayIndex()) {
        std::memcpy(&target->index, sp, 4);
        sp += 4;
        // An index the code computed is never the word for "no index", which would read or
        // replace the whole value: that word is what an index outside the 32-bit range converts
        // to, and it is refused as a negative index is.
        if (target->index == ARRAY_INDEX_NONE) {
            target->index = kRefusedIndex;
            target->refusedIndex = true;
        }
    }
    if (!ref.ScopeInImmediate()) {
        std::memcpy(&target->scope, sp, 4);
        sp += 4;
    }
    if (ref.ScopeIsInstanceId()) target->scope += kSlotBase;
    target->objectScopePopped = !ref.ScopeInImmediate() && VM_ObjectOperandSize(target->scope) != 0;
    target->id = ref.Id();
    return sp;
}

const char* Name(VMFrame* frame, const Target& t) { return Code_Variable_GetName(VM_LevelName(frame), t.scope, t.id); }

// The index as the code gave it, for the reports.
int32_t ShownIndex(const Target& t) { return t.refusedIndex ? ARRAY_INDEX_NONE : t.index; }

// Reports an index out of range ("Push" or "Pop") with the row and column asked for and the
// array's bounds; a refused -2147483648 is named with its own row and column.
void ReportIndexOutOfRange(VMFrame* frame, const char* what, const Target& t) {
    const int32_t column = ArrayBoundsError.column - (t.refusedIndex ? 1 : 0);
    VM_Error(frame, "%s :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)", what,
             ArrayBoundsError.row, column, ArrayBoundsError.rowCount, ArrayBoundsError.rowLength, t.scope,
             Name(frame, t), t.id, ShownIndex(t));
}

// The object (and key) values a scope of -9 (-10) named in the code takes off the stack.
int32_t ObjectOperandSize(const Target& t) { return t.objectScopePopped ? 0 : VM_ObjectOperandSize(t.scope); }

// A local read: the slot of the locals object when it lies inside its slot array, else the
// entry of its property list (where stores past the slots go); a name in neither is unset.
bool ReadLocal(ZUObjectBase* locals, const Target& t, DynValue* entry) {
    if (!locals) return false;
    const int32_t slot = t.id - kSlotBase;
    if (locals->m_pSlots && slot >= 0 && slot < locals->m_SlotCount)
        return DynValue_ReadElement(entry, &locals->m_pSlots[slot], t.index);
    if (!locals->m_pSlots) return locals->m_pProperties && locals->m_pProperties->GetById(t.id, t.index, entry);
    VariableListEntry* e = locals->m_pProperties ? locals->m_pProperties->FindById(t.id) : nullptr;
    return !e || DynValue_ReadElement(entry, &e->value, t.index);
}

// A local store: a slot inside the slot array, else the property list (which also takes
// what lies past the slots).
void WriteLocal(ZUObjectBase* locals, const Target& t, const DynValue* value) {
    const int32_t slot = t.id - kSlotBase;
    if (locals->m_pSlots && slot >= 0 && slot < locals->m_SlotCount) {
        DynValue_WriteElement(&locals->m_pSlots[slot], value, t.index);
    } else if (locals->m_pProperties) {
        locals->m_pProperties->SetById(t.id, t.index, value);
    }
}

CInstance* InstanceOf(void* object) { return static_cast<CInstance*>(static_cast<ZUObjectBase*>(object)); }

// What a built-in variable's routine gets through self or other (scopes -1 and -2): the
// instance, or none when self or other is missing or is a script object that is no instance (the
// variables of the game as a whole, the arguments among them, need none; the others answer that
// they failed). Any other variable lives in the target's own slots, whatever kind it is.
CInstance* BuiltinTarget(void* target) {
    const auto* object = static_cast<const ZUObjectBase*>(target);
    return object && object->m_ObjectKind == OBJECT_KIND_INSTANCE ? InstanceOf(target) : nullptr;
}

bool ReadThrough(void* target, const Target& t, DynValue* value) {
    if (t.id >= BUILTIN_VARIABLE_ID_LIMIT)
        return Variable_GetOwnValue(static_cast<ZUObjectBase*>(target), t.id, t.index, value);
    return Variable_GetValue_Direct(BuiltinTarget(target), t.id, t.index, value);
}

bool WriteThrough(void* target, const Target& t, const DynValue* value) {
    if (t.id >= BUILTIN_VARIABLE_ID_LIMIT)
        return Variable_SetOwnValue(static_cast<ZUObjectBase*>(target), t.id, t.index, value);
    return Variable_SetValue_Direct(BuiltinTarget(target), t.id, t.index, value);
}

// The environment along the locals' link words that holds the variable: a set slot (the id
// minus the slot base, inside its slots), else an entry of its property list.
DynValue* FindInEnvironments(ZUObjectBase* environment, int32_t id) {
    const int32_t slot = id - kSlotBase;
    for (; environment; environment = static_cast<ZUObjectBase*>(environment->m_pLink)) {
        if (environment->m_pSlots && slot >= 0 && slot < environment->m_SlotCount &&
            environment->m_pSlots[slot].Kind() != VALUE_UNSET)
            return &environment->m_pSlots[slot];
        if (VariableListEntry* e = environment->m_pProperties ? environment->m_pProperties->FindById(id) : nullptr)
            if (e->value.Kind() != VALUE_UNSET) return &e->value;
    }
    return nullptr;
}

// Scopes at or beyond 0 name an object or instance; -3 all instances; -15 and below are
// special targets the core resolves.
bool IsTarget(int32_t scope) { return scope >= 0 || scope == -3 || scope <= -15; }

uint8_t* ScopeNotBuilt(const char* what, int32_t scope, uint8_t* sp, VMFrame* frame) {
    char name[64];
    std::snprintf(name, sizeof name, "%s of scope %d", what, scope);
    return VM_NotBuilt(name, sp, frame);
}

// "pop" with value type 8 deletes the variable and pushes whether it went (a bool value); with
// type 9 it declares a local of the environment (sets it undefined). Neither pops a value.
uint8_t* DeleteOrDeclare(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const bool declare = VM_SecondType(word) == 9;
    Target t;
    sp = PopTarget(word, sp, operand, &t);
    if (t.objectScopePopped) {
        VM_Error(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", t.scope, Name(frame, t));
        return sp;
    }
    if (t.scope == -9 || t.scope == -10) return VM_DeleteObjectScope({t.scope, t.id, t.index}, declare, sp, frame);
    const DynValue undefined = DynValue_Undefined();
    if (declare) {
        if (t.scope == -12 && t.id != kSlotBase && VM_FrameLocals(frame)) WriteLocal(VM_FrameLocals(frame), Target{-12, t.id}, &undefined);
        return sp;
    }
    bool deleted = false;
    switch (t.scope) {
    case -7: {
        DynValue value = JS_Unset();
        deleted = ReadLocal(VM_FrameLocals(frame), t, &value) && value.Kind() == VALUE_UNDEFINED;
        DynValue_Free(&value);
        break;
    }
    case -11:
        deleted = ScopeChain_DeleteVariable(t.id, t.index);
        break;
    case -12: {
        // Only a configurable slot goes; a property-list entry counts as gone when undefined.
        const int32_t slot = t.id - kSlotBase;
        for (auto* e = VM_FrameLocals(frame); e; e = static_cast<ZUObjectBase*>(e->m_pLink)) {
            if (e->m_pSlots && slot >= 0 && slot < e->m_SlotCount && e->m_pSlots[slot].Kind() != VALUE_UNSET) {
                deleted = (e->m_pSlots[slot].flags & 2u) != 0;
                if (deleted) {
                    DynValue_Free(&e->m_pSlots[slot]);
                    e->m_pSlots[slot] = undefined;
                }
                break;
            }
            if (VariableListEntry* entry = e->m_pProperties ? e->m_pProperties->FindById(t.id) : nullptr) {
                deleted = entry->value.Kind() == VALUE_UNDEFINED;
                break;
            }
        }
        break;
    }
    default:
        break;
    }
    DynValue result = DynValue_Real(deleted ? 1 : 0);
    result.kind = VALUE_BOOL;
    sp -= sizeof result;
    std::memcpy(sp, &result, sizeof result);
    return VM_GrowStack(sp, frame);
}

}  // namespace KW_LOCAL
}  // namespace

uint8_t* VM_NotBuilt(const char* name, uint8_t* sp, VMFrame* frame) {
    Unbuilt_Raise(name);
    VM_StopRun(frame);
    return sp;
}

namespace {
namespace KW_LOCAL {

// The object the unset-variable message names: self's object for a read of self's variable,
// else the target's.
const char* UnsetTargetName(const Target& t, const VMFrame* frame) {
    const auto* self = static_cast<const ZUObjectBase*>(frame->self);
    if (t.scope == -1 && self != nullptr && self->m_ObjectKind == OBJECT_KIND_INSTANCE)
        return Target_GetObjectName(InstanceOf(frame->self)->m_ID);
    return Target_GetObjectName(t.scope);
}

}  // namespace KW_LOCAL
}  // namespace

uint8_t* VM_PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    using namespace KW_LOCAL;
    Target t;
    uint8_t* const start = sp;
    sp = PopTarget(word, sp, operand, &t);
    if (t.objectScopePopped) {
        const DynValue unset = JS_Unset();
        sp -= sizeof(DynValue);
        std::memcpy(sp, &unset, sizeof unset);
        VM_Error(frame, "Push :: Execution Error - Variable references invalid object (%d).%s", t.scope, Name(frame, t));
        return sp;
    }
    bool found = false;
    bool noInstance = false;
    ArrayBoundsError.failed = false;
    DynValue entry = JS_Unset();
    int32_t scope = t.scope;
    if (scope == -6) scope = InstanceVariable_GetFlag(t.id) == 1 ? -5 : -1;
    if (scope == -8) {
        if (t.id >= kSlotBase && VM_FrameLocals(frame)) found = ReadLocal(VM_FrameLocals(frame), t, &entry);
        scope = found ? -7 : -1;
    }
    switch (scope) {
    case -1:
    case -2: {
        void* target = scope == -1 ? frame->self : frame->other;
        if (target || t.id < BUILTIN_VARIABLE_ID_LIMIT)
            found = found || ReadThrough(target, t, &entry);
        break;
    }
    case -4:
        noInstance = true;
        break;
    case -5:
        found = Global_GetVariable(t.id, t.index, &entry);
        break;
    case -7:
        found = found || ReadLocal(VM_FrameLocals(frame), t, &entry);
        break;
    case -11:
        found = ScopeChain_GetVariable(t.id, t.index, &entry);
        break;
    case -12:
        if (const DynValue* value = FindInEnvironments(VM_FrameLocals(frame), t.id)) DynValue_Assign(&entry, value);
        found = true;
        break;
    case -14:
        found = true;
        break;
    case -9:
    case -10:
        sp = VM_ReadObjectScope({t.scope, t.id, t.index}, sp, &entry, frame);
        found = true;
        break;
    case -13:
        found = VM_ReadEnclosingArgument({t.scope, t.id, t.index}, frame, &entry);
        break;
    default:
        if (!IsTarget(scope)) return ScopeNotBuilt("push", t.scope, start, frame);
        found = Target_GetVariable(scope, t.id, t.index, &entry);
        noInstance = !found && !ArrayBoundsError.failed;
        break;
    }
    sp -= sizeof(DynValue);
    std::memcpy(sp, &entry, sizeof entry);
    if (entry.Kind() == VALUE_UNSET && !g_ObjectModelEnabled) {
        VM_Error(frame, "Variable %s.%s(%d, %d) not set before reading it.", UnsetTargetName(t, frame),
                 Name(frame, t), t.id, ShownIndex(t));
    } else if (!found && ArrayBoundsError.failed) {
        ReportIndexOutOfRange(frame, "Push", t);
    } else if (!found && noInstance) {
        VM_Error(frame, "Unable to find any instance for object index '%d' name '%s'", t.scope,
                 Target_GetObjectName(t.scope));
    } else if (!found) {
        VM_Error(frame, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", t.scope, Name(frame, t), t.id, ShownIndex(t));
    }
    return sp;
}

uint8_t* VM_PopVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    using namespace KW_LOCAL;
    const bool valueFirst = VM_FirstType(word) == VM_TYPE_INT;
    const uint8_t type = VM_SecondType(word);
    if ((type == 8 || type == 9) && !valueFirst) return DeleteOrDeclare(word, sp, operand, frame);
    const int32_t size = VM_StackEntrySize(type);
    if (size == 0 || type == VM_TYPE_FLOAT) {
        VM_Error(frame, "Pop :: Execution Engine");
        return sp;
    }
    uint8_t* valueAt = sp;
    Target t;
    uint8_t* objectAt;  // the object (and key) values of scopes -9 and -10
    if (valueFirst) {
        sp = PopTarget(word, sp + size, operand, &t);
        objectAt = sp;
        sp += ObjectOperandSize(t);
    } else {
        sp = PopTarget(word, sp, operand, &t);
        objectAt = sp;
        valueAt = sp + ObjectOperandSize(t);
        sp = valueAt + size;
    }

    if (t.objectScopePopped) {
        if (type == VM_TYPE_STRING) {
            uint32_t handle;
            std::memcpy(&handle, valueAt, 4);
            if (SharedText* record = VM_StringRecord(handle)) SharedText_Release(record);
            VM_ReleaseStringHandle(handle);
        } else if (type == VM_TYPE_VARIABLE) {
            DynValue value;
            std::memcpy(&value, valueAt, sizeof value);
            DynValue_Free(&value);
        }
        VM_Error(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", t.scope, Name(frame, t));
        return sp;
    }
    DynValue value = JS_Unset();
    switch (type) {
    case VM_TYPE_DOUBLE:
        std::memcpy(&value.real, valueAt, 8);
        value.kind = VALUE_REAL;
        value.flags = 0;
        break;
    case VM_TYPE_INT: {
        int32_t i;
        std::memcpy(&i, valueAt, 4);
        value = DynValue_Real(i);
        break;
    }
    case VM_TYPE_LONG: {
        int64_t i;
        std::memcpy(&i, valueAt, 8);
        value = DynValue_Real(static_cast<double>(i));
        break;
    }
    case VM_TYPE_BOOL: {
        int32_t i;
        std::memcpy(&i, valueAt, 4);
        value = DynValue_Real(i != 0 ? 1 : 0);
        value.kind = VALUE_BOOL;
        break;
    }
    case VM_TYPE_STRING: {
        uint32_t handle;
        std::memcpy(&handle, valueAt, 4);
        value.kind = VALUE_STRING;
        value.flags = 0;
        value.str = VM_StringRecord(handle);
        VM_ReleaseStringHandle(handle);
        break;
    }
    default:
        std::memcpy(&value, valueAt, sizeof value);
        break;
    }
    if (VM_HasExtraOperand(word) && VariableRef{VM_ReadWord(operand, 0)}.DropsConfigurable()) value.flags &= ~2u;
    if (value.Kind() == VALUE_UNSET && g_ObjectModelEnabled) {
        char message[512];
        std::snprintf(message, sizeof message, "Attempting to set variable %s to an invalid value", Name(frame, t));
        JS_ThrowReferenceError(message);
        VM_FreeObjectOperand(t.scope, objectAt);
        return sp;
    }
    int32_t scope = t.scope;
    if (scope == -6) scope = InstanceVariable_GetFlag(t.id) == 1 ? -5 : -1;
    if (scope == -8) scope = VM_FrameLocals(frame) ? -7 : -1;
    bool stored = true;
    ArrayBoundsError.failed = false;
    switch (scope) {
    case -1:
    case -2: {
        void* target = scope == -1 ? frame->self : frame->other;
        if (target || t.id < BUILTIN_VARIABLE_ID_LIMIT)
            stored = WriteThrough(target, t, &value);
        break;
    }
    case -5:
        Global_SetVariable(t.id, t.index, &value);
        break;
    case -7:
        if (ZUObjectBase* locals = VM_FrameLocals(frame)) WriteLocal(locals, t, &value);
        break;
    case -11:
        ScopeChain_SetVariable(t.id, t.index, &value);
        break;
    case -9:
    case -10:
        stored = VM_StoreObjectScope({t.scope, t.id, t.index}, objectAt, &value, frame);
        break;
    case -13:
        VM_StoreEnclosingArgument({t.scope, t.id, t.index}, &value, frame);
        break;
    case -12:
        if (DynValue* slot = FindInEnvironments(VM_FrameLocals(frame), t.id)) {
            DynValue_WriteElement(slot, &value, t.index);
        } else {
            stored = false;
        }
        break;
    default:
        if (scope >= 0 || scope <= -15) {
            stored = Target_SetVariable(scope, t.id, t.index, &value);
        } else {
            VM_Error(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", t.scope,
                     Name(frame, t));
        }
        break;
    }
    // An element store refused for its index fails, whatever the place.
    if (ArrayBoundsError.failed) {
        ReportIndexOutOfRange(frame, "Pop", t);
    } else if (!stored) {
        VM_Error(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?", Name(frame, t));
    }
    DynValue_Free(&value);
    return sp;
}

namespace {
namespace KW_LOCAL {

// "push.b" of an id without a getter: reported, and the real 0 pushed.
[[gnu::noinline]] uint8_t* PushMissingBuiltin(int32_t id, uint8_t* sp, VMFrame* frame) {
    VM_Error(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", id, Variable_BuiltIn_Count());
    sp -= sizeof(DynValue);
    VM_StoreEntry(sp, DynValue_Real(0.0));
    return VM_GrowStack(sp, frame);
}

}  // namespace KW_LOCAL
}  // namespace

// "push.b": a built-in variable read with no instance and no array index.
uint8_t* VM_DoPushBuiltin(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const int32_t id = VariableRef{VM_ReadWord(operand, 0)}.Id();
    const BuiltinVariableEntry* variable = Variable_BuiltIn_GetEntry(id);
    if (!variable || !variable->getter) [[unlikely]] return KW_LOCAL::PushMissingBuiltin(id, sp, frame);
    DynValue entry = DynValue_Real(0.0);
    variable->getter(nullptr, ARRAY_INDEX_NONE, &entry);
    sp -= sizeof entry;
    VM_StoreEntry(sp, entry);
    return VM_GrowStack(sp, frame);
}
