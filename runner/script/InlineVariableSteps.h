// The dispatch loop's inline steps on variables: pushes and stores of locals, of self's and
// another instance's own variables and of their arrays' elements, and the typed conversions
// between number entries and variables. Each takes exactly the quick path its instruction's
// handler takes first and answers the stack pointer it leaves, or null with nothing done (the
// handler then runs).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/DynValue.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/ScriptArguments.h"
#include "core/Variables.h"
#include "script/Bytecode.h"
#include "script/BuiltinVariableSteps.h"
#include "script/QuickLocals.h"
#include "script/QuickNumbers.h"
#include "script/QuickState.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace exec_loop {

// "pop" of a value into a whole local (scope -7 in the word, no array index) holding nothing
// that needs freeing: a variable holding a real, bool or int64, a real entry, or an int32 entry
// (stored as a real). The configurable flag goes when the operand asks. Null otherwise.
inline uint8_t* StoreLocal(uint32_t word, uint8_t* sp, const uint8_t* at, const QuickState& q) {
    if ((word & 0x000FFFFFu) != (static_cast<uint32_t>(VM_TYPE_VARIABLE) << 16 | 0xFFF9u)) return nullptr;
    // Only a variable operand follows the word (other types carry another or none).
    const uint32_t ref = VM_ReadWord(at, 4);
    if ((ref & 0xE0000000u) != kScopeInWordNoIndex) return nullptr;
    DynValue* local = q.Slot(ref);
    if (!local || local->Kind() - 1u < 3u) return nullptr;
    uint64_t payload, tail;
    const int32_t size = VM_QuickStoredValue(word, sp, q.top, &payload, &tail);
    if (size == 0) return nullptr;
    if (VariableRef{ref}.DropsConfigurable()) tail &= ~uint64_t{2};
    ArrayBoundsError.failed = false;
    std::memcpy(local, &payload, 8);
    std::memcpy(reinterpret_cast<uint8_t*>(local) + 8, &tail, 8);
    return sp + size;
}


// "pop" of a variable entry holding a text into a whole local (scope -7 in the word, no array
// index): the entry's reference moves into the local, whose old value is let go of (a text
// shared with others only loses the reference). Null otherwise.
inline uint8_t* StoreLocalText(uint32_t word, uint8_t* sp, const uint8_t* at, const QuickState& q) {
    if ((word & 0x000FFFFFu) != (static_cast<uint32_t>(VM_TYPE_VARIABLE) << 16 | 0xFFF9u)) return nullptr;
    const uint32_t ref = VM_ReadWord(at, 4);
    if ((ref & 0xE0000000u) != kScopeInWordNoIndex) return nullptr;
    uint64_t payload, tail;
    if (VM_QuickStoredText(word, sp, q.top, &payload, &tail) == 0) return nullptr;
    DynValue* local = q.Slot(ref);
    if (!local) return nullptr;
    if (VariableRef{ref}.DropsConfigurable()) tail &= ~uint64_t{2};
    ArrayBoundsError.failed = false;
    VM_FreeValue(local);
    std::memcpy(local, &payload, 8);
    std::memcpy(reinterpret_cast<uint8_t*>(local) + 8, &tail, 8);
    return sp + sizeof(DynValue);
}

// Self's own slot of an instance variable (no built-in) the operand names; null when self is
// missing or the variable lies outside its slots (its property list then holds it).
inline DynValue* SelfSlot(const VMFrame* frame, uint32_t ref) {
    auto* self = static_cast<ZUObjectBase*>(frame->self);
    const int32_t id = VariableRef{ref}.Id();
    if (!self || id < BUILTIN_VARIABLE_ID_LIMIT || !self->m_pSlots) return nullptr;
    const auto slot = static_cast<uint32_t>(id - VARIABLE_ID_BASE);
    return slot < static_cast<uint32_t>(self->m_SlotCount) ? &self->m_pSlots[slot] : nullptr;
}

// The variable a "push" or "pop" of a variable names with its scope in the word: a local's
// slot (scope -7) or self's own slot (scope -1). Null for any other and outside the slots.
[[gnu::always_inline]] inline DynValue* ScopeVariable(uint32_t word, uint32_t ref, const QuickState& q, const VMFrame* frame) {
    if ((ref & 0x60000000u) != 0x20000000u) return nullptr;
    const int32_t scope = VM_Immediate(word);
    if (scope == -7) return q.Slot(ref);
    if (scope == -1) return SelfSlot(frame, ref);
    return nullptr;
}

// The own slot of a variable (no built-in) in the instance whose id a scope read off the stack
// names; null when no such instance lives or the variable lies outside its slots. Reads and
// stores of an instance id find the instance the same way.
inline DynValue* InstanceSlot(int32_t scope, uint32_t ref) {
    const int32_t id = VariableRef{ref}.Id();
    if (scope < TARGET_INSTANCE_ID_BASE || id < BUILTIN_VARIABLE_ID_LIMIT) return nullptr;
    ZUObjectBase* instance = Instance_FindNotDestroyed(scope);
    if (!instance || !instance->m_pSlots) return nullptr;
    const auto slot = static_cast<uint32_t>(id - VARIABLE_ID_BASE);
    return slot < static_cast<uint32_t>(instance->m_SlotCount) ? &instance->m_pSlots[slot] : nullptr;
}

// The variable of a "push" or "pop" whose scope lies on top of the stack as an int32 (no array
// index): the instance's own slot when the scope is an instance id; null otherwise.
inline DynValue* StackScopeVariable(uint32_t ref, const uint8_t* sp, const uint8_t* top) {
    if ((ref & 0xE0000000u) != 0x80000000u || top - sp < 4) return nullptr;
    int32_t scope;
    std::memcpy(&scope, sp, 4);
    return InstanceSlot(scope, ref);
}

// The element at the index of the array a variable holds, when the index lies inside its
// rows; null otherwise (the handler reports or grows).
[[gnu::always_inline]] inline DynValue* ArrayElement(DynValue* variable, int32_t index) {
    if (variable->Kind() != VALUE_ARRAY || !variable->arr || index < 0) return nullptr;
    const SharedArray* record = variable->arr;
    const int32_t row = index / ARRAY_ROW_STRIDE;
    const int32_t column = index % ARRAY_ROW_STRIDE;
    if (row >= record->rowCount || column >= record->rows[row].length) return nullptr;
    return &record->rows[row].items[column];
}

// The local a "push.v" of a whole local (scope -7) reads, when it lies inside the slots; else null.
inline const DynValue* PushedLocal(uint32_t word, const uint8_t* at, const QuickState& q) {
    const uint32_t ref = VM_ReadWord(at, 4);
    if ((ref & 0xE0000000u) != kScopeInWordNoIndex || VM_Immediate(word) != -7) return nullptr;
    return q.Slot(ref);
}

// "push" of a whole local holding a script object, as a method call's receiver is: its 16 bytes
// (an object value keeps no count). Null otherwise.
inline uint8_t* PushLocalObject(uint32_t word, uint8_t* sp, const uint8_t* at, const QuickState& q) {
    const DynValue* local = PushedLocal(word, at, q);
    if (!local || local->Kind() != VALUE_OBJECT) return nullptr;
    ArrayBoundsError.failed = false;
    sp -= sizeof(DynValue);
    VM_StoreEntry(sp, VM_LoadEntry(local));
    return sp;
}

// A value a push copies inline: a plain number, or a text (not a marked one), whose copy takes
// a reference as DynValue_Assign's does.
inline bool PushesInline(const DynValue& value) {
    return VM_IsPlainNumber(value) || (value.kind == VALUE_STRING && value.str);
}

// Writes such a value's copy to a stack entry holding nothing.
[[gnu::always_inline]] inline void PushInline(uint8_t* entry, const DynValue* value) {
    if (value->kind == VALUE_STRING) ++value->str->refCount;
    VM_StoreEntry(entry, VM_LoadEntry(value));
}

// "push" of a local, of self's own variable, or of an element of an array either holds, whose
// value is a real, bool or int64: the value's copy in place of the index (when there is one).
// Null otherwise.
[[gnu::always_inline]] inline uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* at, const QuickState& q,
                             const VMFrame* frame) {
    const uint32_t ref = VM_ReadWord(at, 4);
    if ((ref & 0x20000000u) == 0) {
        // An instance's variable, the instance's id on top.
        const DynValue* variable = StackScopeVariable(ref, sp, q.top);
        if (!variable || !PushesInline(*variable)) return nullptr;
        g_VariableNotFound = false;
        ArrayBoundsError.failed = false;
        sp += 4 - static_cast<ptrdiff_t>(sizeof(DynValue));
        PushInline(sp, variable);
        return sp;
    }
    if (VariableRef{ref}.Id() < BUILTIN_VARIABLE_ID_LIMIT) {
        const BuiltinVariableEntry* entry = Variable_BuiltIn_GetEntry(VariableRef{ref}.Id());
        if ((ref & 0xE0000000u) != kScopeInWordNoIndex || VM_Immediate(word) != -1 || !entry) return nullptr;
        // A variable whose getter the registry marks quick (x, y, speed ...).
        if (entry->quick & BUILTIN_QUICK_READ) return PushQuickBuiltin(entry, sp, frame);
        // argument0 .. argument15 read through self: the running call's argument.
        if (entry->argumentRead < 0 || entry->argumentRead >= g_ScriptArgumentCount || !g_pScriptArguments)
            return nullptr;
        const DynValue* argument = &g_pScriptArguments[entry->argumentRead];
        if (!VM_IsPlainNumber(*argument)) return nullptr;
        ArrayBoundsError.failed = false;
        sp -= sizeof(DynValue);
        VM_StoreEntry(sp, VM_LoadEntry(argument));
        return sp;
    }
    DynValue* variable = ScopeVariable(word, ref, q, frame);
    if (!variable) return nullptr;
    if ((ref & 0x80000000u) == 0) {
        if (q.top - sp < 4) return nullptr;
        int32_t index;
        std::memcpy(&index, sp, 4);
        DynValue* element = ArrayElement(variable, index);
        if (!element || !PushesInline(*element)) return nullptr;
        // A read makes the variable the owner of an array that has none.
        if (!variable->arr->owner) variable->arr->owner = variable;
        sp += 4;
        variable = element;
    } else if (!PushesInline(*variable)) {
        return nullptr;
    }
    ArrayBoundsError.failed = false;
    sp -= sizeof(DynValue);
    PushInline(sp, variable);
    return sp;
}

// "pop" of a real, int32 or number value into an element of the array a local or self's own
// variable holds (the index on top of the value), or into self's own variable whole, when
// what it replaces needs no freeing and the array is the variable's own to write. A variable
// of self keeps its attributes (enumerable, configurable, writable); unset, it gets them all.
// Null otherwise.
[[gnu::always_inline]] inline uint8_t* StoreVariable(uint32_t word, uint8_t* sp, const uint8_t* at, const QuickState& q,
                              const VMFrame* frame) {
    if (VM_FirstType(word) != VM_TYPE_VARIABLE) return nullptr;
    const uint32_t ref = VM_ReadWord(at, 4);
    // An instance's variable (the instance's id on top) or one in the word's scope.
    const bool stackScope = (ref & 0x20000000u) == 0;
    DynValue* variable = stackScope ? StackScopeVariable(ref, sp, q.top) : ScopeVariable(word, ref, q, frame);
    if (!variable) return nullptr;
    const bool indexed = (ref & 0x80000000u) == 0;
    uint8_t* valueAt = sp + (indexed || stackScope ? 4 : 0);
    uint64_t payload, tail;
    const int32_t size = VM_QuickStoredValue(word, valueAt, q.top, &payload, &tail);
    if (size == 0) return nullptr;
    if (VariableRef{ref}.DropsConfigurable()) tail &= ~uint64_t{PROP_CONFIGURABLE};
    DynValue* store;
    if (indexed) {
        int32_t index;
        std::memcpy(&index, sp, 4);
        store = ArrayElement(variable, index);
        if (!store || store->Kind() - 1u < 3u) return nullptr;
        SharedArray* record = variable->arr;
        if (record->owner != variable && record->refCount > 1) return nullptr;
        if (!record->owner) record->owner = variable;
    } else {
        // Locals whole go by StoreLocal.
        if ((!stackScope && VM_Immediate(word) != -1) || variable->Kind() - 1u < 3u) return nullptr;
        constexpr uint64_t kAttributes = PROP_ENUMERABLE | PROP_CONFIGURABLE | PROP_WRITABLE;
        const uint64_t attributes = variable->Kind() == VALUE_UNSET ? kAttributes : variable->flags & kAttributes;
        tail = (tail & ~kAttributes) | attributes;
        store = variable;
    }
    ArrayBoundsError.failed = false;
    std::memcpy(store, &payload, 8);
    std::memcpy(reinterpret_cast<uint8_t*>(store) + 8, &tail, 8);
    return valueAt + size;
}

// A real that truncates to an int32 as a variable's conversion does, or false for one it
// does not take inline (not finite, or outside the int32 range).
[[gnu::always_inline]] inline bool QuickInt32(double d, int32_t* out) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
    *out = static_cast<int32_t>(d);
    return true;
}

// The int32 "conv" of a variable to an int32 entry leaves, for a variable holding a real or a
// bool: the value truncated, 0 for one not finite. False for any other value and outside the
// int32 range (the handler converts or reports).
[[gnu::always_inline]] inline bool QuickVariableToInt32(const DynValue& v, int32_t* out) {
    const uint32_t kind = v.Kind();
    if (kind != VALUE_REAL && kind != VALUE_BOOL) return false;
    if (!std::isfinite(v.real)) {
        *out = 0;
        return true;
    }
    return QuickInt32(v.real, out);
}

// "conv" of the typed form (mode 0) between number entries and variables holding a real or a
// bool: int32, real and bool entries to a variable, a variable to an int32 or bool entry, an
// int32 entry to a real or bool entry. Null for anything else (the handler converts or reports).
[[gnu::always_inline]] inline uint8_t* QuickConvert(uint32_t word, uint8_t* sp, const uint8_t* top) {
    if ((VM_Mode(word) & 3) != 0) return nullptr;
    constexpr uint32_t D = VM_TYPE_DOUBLE, I = VM_TYPE_INT, B = VM_TYPE_BOOL, V = VM_TYPE_VARIABLE;
    const uint32_t types = (word >> 16) & 0xFF;  // the target's type, then the source's
    const auto pushValue = [](uint8_t* at, double real, uint32_t kind) {
        DynValue v = DynValue_Real(real);
        v.kind = kind;
        at -= sizeof(DynValue);
        VM_StoreEntry(at, v);
        return at;
    };
    switch (types) {
    case V << 4 | I:
    case V << 4 | B: {
        if (top - sp < 4) return nullptr;
        int32_t i;
        std::memcpy(&i, sp, 4);
        if (types == (V << 4 | B)) return pushValue(sp + 4, i != 0 ? 1 : 0, VALUE_BOOL);
        return pushValue(sp + 4, i, VALUE_REAL);
    }
    case V << 4 | D: {
        if (top - sp < 8) return nullptr;
        double d;
        std::memcpy(&d, sp, 8);
        return pushValue(sp + 8, d, VALUE_REAL);
    }
    case I << 4 | V:
    case B << 4 | V: {
        if (top - sp < 16) return nullptr;
        const DynValue v = VM_LoadEntry(sp);
        int32_t result;
        if (types == (B << 4 | V)) {
            const uint32_t kind = v.Kind();
            if (kind != VALUE_REAL && kind != VALUE_BOOL) return nullptr;
            result = kind == VALUE_REAL ? v.real > 0.5 : v.real != 0.0;
        } else if (!QuickVariableToInt32(v, &result)) {
            return nullptr;
        }
        sp += sizeof(DynValue) - 4;
        std::memcpy(sp, &result, 4);
        return sp;
    }
    case D << 4 | I: {
        if (top - sp < 4) return nullptr;
        int32_t i;
        std::memcpy(&i, sp, 4);
        const double d = i;
        sp -= 4;
        std::memcpy(sp, &d, 8);
        return sp;
    }
    case B << 4 | I: {
        if (top - sp < 4) return nullptr;
        int32_t i;
        std::memcpy(&i, sp, 4);
        i = i > 0 ? 1 : 0;
        std::memcpy(sp, &i, 4);
        return sp;
    }
    default:
        return nullptr;
    }
}

// "conv.v.i" of the typed form (mode 0), under its mask.
constexpr uint32_t kConvToInt32 = static_cast<uint32_t>(VM_OP_CONV) << 24 |
                                  static_cast<uint32_t>(VM_TYPE_INT << 4 | VM_TYPE_VARIABLE) << 16;
constexpr uint32_t kConvToInt32Mask = 0xFFFF0300u;

// "push.v" of a whole local (scope -7) holding a real or a bool whose next instruction is a
// "conv.v.i" of it, as an array index or an instance id is laid out: the int32 the conversion
// leaves, in place of both. Null for anything else (the two then run one by one).
[[gnu::always_inline]] inline uint8_t* PushLocalAsInt32(uint32_t word, uint8_t* sp, const uint8_t* at, int32_t pc,
                                                      int32_t length, const QuickState& q) {
    if (pc + 12 > length || (VM_ReadWord(at, 8) & kConvToInt32Mask) != kConvToInt32 || VM_Immediate(word) != -7)
        return nullptr;
    const uint32_t ref = VM_ReadWord(at, 4);
    if ((ref & 0xE0000000u) != kScopeInWordNoIndex) return nullptr;
    const DynValue* local = q.Slot(ref);
    int32_t result;
    if (!local || !QuickVariableToInt32(*local, &result)) return nullptr;
    ArrayBoundsError.failed = false;
    sp -= 4;
    std::memcpy(sp, &result, 4);
    return sp;
}

// A 2-D index `g[i, j]` as compilers lay it out, i and j whole locals (scope -7), decoded from
// its words: the row's and column's operands, the row stride, the layout and the bytes it takes.
// Two layouts: "push.v i", "conv.v.i", "push.i.e K" (the row stride), "mul.i.i", "push.v j",
// "conv.v.i", "add.i.i", which leave i * K + j wrapping as the int32 forms do; and the wide one,
// "push.v i", "conv.v.i", "conv.i.l", "push.i.e K", "mul.i.l", "push.v j", "conv.v.i", "add.i.l",
// "conv.l.i", which works in 64 bits and leaves -2147483648 (no index) for a sum outside the
// int32 range.
struct TwoDimensionalIndex {
    uint32_t rowRef;
    uint32_t columnRef;
    int32_t stride;
    bool wide;
    int32_t size;
};

// The 2-D index whose first word `word` is at `at` (offset pc); false for anything else.
[[gnu::always_inline]] inline bool MatchTwoDimensionalIndex(uint32_t word, const uint8_t* at, int32_t pc, int32_t length,
                                                            TwoDimensionalIndex* index) {
    constexpr uint32_t kIntPair = static_cast<uint32_t>(VM_TYPE_INT << 4 | VM_TYPE_INT) << 16;
    constexpr uint32_t kIntLong = static_cast<uint32_t>(VM_TYPE_LONG << 4 | VM_TYPE_INT) << 16;
    constexpr uint32_t kMul = static_cast<uint32_t>(VM_OP_MUL) << 24 | kIntPair;
    constexpr uint32_t kAdd = static_cast<uint32_t>(VM_OP_ADD) << 24 | kIntPair;
    constexpr uint32_t kWiden = static_cast<uint32_t>(VM_OP_CONV) << 24 | kIntLong;
    constexpr uint32_t kWideMul = static_cast<uint32_t>(VM_OP_MUL) << 24 | kIntLong;
    constexpr uint32_t kWideAdd = static_cast<uint32_t>(VM_OP_ADD) << 24 | kIntLong;
    constexpr uint32_t kNarrow = static_cast<uint32_t>(VM_OP_CONV) << 24 |
                                 static_cast<uint32_t>(VM_TYPE_INT << 4 | VM_TYPE_LONG) << 16;
    if (pc + 36 > length || VM_Immediate(word) != -7 || (VM_ReadWord(at, 8) & kConvToInt32Mask) != kConvToInt32)
        return false;
    // The row stride's push after the conversion, the first thing told apart.
    const bool wide = VM_Opcode(VM_ReadWord(at, 12)) != VM_OP_PUSH_I;
    if (!wide) {
        if ((VM_ReadWord(at, 16) & 0xFFFF0F00u) != kMul || VM_ReadWord(at, 20) != word ||
            (VM_ReadWord(at, 28) & kConvToInt32Mask) != kConvToInt32 || (VM_ReadWord(at, 32) & 0xFFFF0F00u) != kAdd)
            return false;
    } else if (pc + 44 > length || (VM_ReadWord(at, 12) & kConvToInt32Mask) != kWiden ||
               VM_Opcode(VM_ReadWord(at, 16)) != VM_OP_PUSH_I || (VM_ReadWord(at, 20) & 0xFFFF0F00u) != kWideMul ||
               VM_ReadWord(at, 24) != word || (VM_ReadWord(at, 32) & kConvToInt32Mask) != kConvToInt32 ||
               (VM_ReadWord(at, 36) & 0xFFFF0F00u) != kWideAdd || (VM_ReadWord(at, 40) & kConvToInt32Mask) != kNarrow) {
        return false;
    }
    const int32_t shift = wide ? 4 : 0;
    index->rowRef = VM_ReadWord(at, 4);
    index->columnRef = VM_ReadWord(at, 24 + shift);
    if ((index->rowRef & 0xE0000000u) != kScopeInWordNoIndex || (index->columnRef & 0xE0000000u) != kScopeInWordNoIndex)
        return false;
    index->stride = VM_Immediate(VM_ReadWord(at, 12 + shift));
    index->wide = wide;
    index->size = wide ? 44 : 36;
    return true;
}

// The int32 a 2-D index leaves for the row i and the column j.
[[gnu::always_inline]] inline int32_t PackedIndex(int32_t i, int32_t j, int32_t stride, bool wide) {
    if (wide) {
        const int64_t sum = static_cast<int64_t>(i) * stride + j;
        return sum >= INT32_MIN && sum <= INT32_MAX ? static_cast<int32_t>(sum) : INT32_MIN;
    }
    const auto scaled = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(i) * static_cast<int64_t>(stride)));
    return VM_QuickIntAdd(scaled, j);
}

// "push.v" of a whole local (scope -7) holding a real or a bool that starts a 2-D index `g[i, j]`
// as compilers lay it out, with j a whole local holding a real or a bool too: the int32 those
// leave, in place of them all, and in *size the bytes they take. Null for anything else (the
// instructions then run one by one).
[[gnu::always_inline]] inline uint8_t* PushTwoDimensionalIndex(uint32_t word, uint8_t* sp, const uint8_t* at, int32_t pc,
                                                             int32_t length, const QuickState& q, int32_t* size) {
    TwoDimensionalIndex layout;
    if (sp - q.low < 8 || !MatchTwoDimensionalIndex(word, at, pc, length, &layout)) return nullptr;
    const DynValue* row = q.Slot(layout.rowRef);
    const DynValue* column = q.Slot(layout.columnRef);
    int32_t i, j;
    if (!row || !column || !QuickVariableToInt32(*row, &i) || !QuickVariableToInt32(*column, &j)) return nullptr;
    const int32_t index = PackedIndex(i, j, layout.stride, layout.wide);
    ArrayBoundsError.failed = false;
    sp -= 4;
    std::memcpy(sp, &index, 4);
    *size = layout.size;
    return sp;
}

}  // namespace exec_loop
