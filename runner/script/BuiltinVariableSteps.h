// The dispatch loop's inline steps on the built-in variables whose routines the registry marks
// quick (x, y, speed, direction, depth, room_width ...): a read through self calls the getter
// and a store of a number through self calls the setter, as the instructions' handlers would,
// without their look-ups of the target, the scope and the routine. Each answers the stack
// pointer it leaves, or null with nothing done (the handler then runs, and reports what it
// reports).
#pragma once
#include <cstdint>
#include <cstring>

#include "core/DynValue.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"
#include "script/Bytecode.h"
#include "script/QuickLocals.h"
#include "script/QuickState.h"
#include "script/ScriptObject.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace exec_loop {

// What a built-in variable's routine gets through self: the instance, or none when self is
// missing or is a script object that is no instance.
inline CInstance* BuiltinSelf(const VMFrame* frame) {
    auto* self = static_cast<ZUObjectBase*>(frame->self);
    return self && self->m_ObjectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

// "push.v" of the built-in variable `entry` through self (scope -1 in the word, no array index;
// the caller has checked both) when its reads are quick: the real or bool its getter answers.
// Null when the getter fails (the handler then reads it again and reports).
[[gnu::always_inline]] inline uint8_t* PushQuickBuiltin(const BuiltinVariableEntry* entry, uint8_t* sp,
                                                        const VMFrame* frame) {
    DynValue value = JS_Unset();
    if (!entry->getter(BuiltinSelf(frame), ARRAY_INDEX_NONE, &value)) return nullptr;
    if (const uint32_t kind = value.Kind(); kind != VALUE_REAL && kind != VALUE_BOOL) return nullptr;
    ArrayBoundsError.failed = false;
    sp -= sizeof(DynValue);
    VM_StoreEntry(sp, value);
    return sp;
}

// "pop" of a real, an int32 entry or a variable holding a number into a built-in variable
// through self (scope -1 in the word, no array index) whose stores are quick, self an
// instance: its setter takes the value. Null otherwise.
[[gnu::always_inline]] inline uint8_t* StoreQuickBuiltin(uint32_t word, uint8_t* sp, const uint8_t* at,
                                                         const QuickState& q, const VMFrame* frame) {
    if (VM_FirstType(word) != VM_TYPE_VARIABLE || VM_Immediate(word) != -1) return nullptr;
    const uint32_t ref = VM_ReadWord(at, 4);
    const int32_t id = VariableRef{ref}.Id();
    if ((ref & 0xE0000000u) != kScopeInWordNoIndex || id >= BUILTIN_VARIABLE_ID_LIMIT) return nullptr;
    const BuiltinVariableEntry* entry = Variable_BuiltIn_GetEntry(id);
    if (!entry || (entry->quick & BUILTIN_QUICK_STORE) == 0) return nullptr;
    CInstance* self = BuiltinSelf(frame);
    if (!self) return nullptr;
    uint64_t payload, tail;
    const int32_t size = VM_QuickStoredValue(word, sp, q.top, &payload, &tail);
    if (size == 0) return nullptr;
    if (VariableRef{ref}.DropsConfigurable()) tail &= ~uint64_t{PROP_CONFIGURABLE};
    DynValue value;
    std::memcpy(&value, &payload, 8);
    std::memcpy(reinterpret_cast<uint8_t*>(&value) + 8, &tail, 8);
    ArrayBoundsError.failed = false;
    entry->setter(self, ARRAY_INDEX_NONE, &value);
    return sp + size;
}

}  // namespace exec_loop
