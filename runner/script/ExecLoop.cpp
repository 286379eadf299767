// The plain dispatch loop. Loads, stores, constants, add, sub, typed comparisons and branches on
// plain numbers and whole locals, "dup" of the top entry, and a method call's loads of objects
// and properties run inline, taking exactly the quick paths their handlers take first; anything
// else goes to the handler. An inline step observes and changes nothing
// but the value stack, the local it stores to and the branch count, so pc, the current
// instruction and the frame's stack pointer are written only before a handler runs and when
// the code ends: wherever a handler, an error report or the debugger could look at them they
// are what the instruction-by-instruction loop leaves.
#include "script/ExecLoop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/DebuggerLink.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/ScriptArguments.h"
#include "core/Variables.h"
#include "script/ArgumentsReach.h"
#include "script/Breakpoints.h"
#include "script/Bytecode.h"
#include "script/CallLevels.h"
#include "script/Exceptions.h"
#include "script/HandlerEntry.h"
#include "script/Interpreter.h"
#include "script/ObjectScopeInstructions.h"
#include "script/QuickObjectSteps.h"
#include "script/QuickLocals.h"
#include "script/QuickNumbers.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace {
namespace KW_LOCAL {

// The bits of a variable operand for a whole local named in the word: 31 (no array index) and 29
// (the scope in the word), not 30 (an instance id).
constexpr uint32_t kScopeInWordNoIndex = 0xA0000000u;

// What the inline steps read of the frame, kept in registers: the current level's top (its
// call record), the lowest stack pointer that needs no growth, and the locals' slots. Loaded
// again after every handler and every growth of the stack.
struct QuickState {
    const uint8_t* top;
    const uint8_t* low;
    DynValue* slots;
    uint32_t slotCount;

    void Load(const VMFrame* frame) {
        low = frame->stack + VM_STACK_MARGIN;
        LoadLevel(frame);
    }
    // The same for another level on a stack that did not move.
    void LoadLevel(const VMFrame* frame) {
        top = reinterpret_cast<const uint8_t*>(frame->callRecord);
        const ZUObjectBase* locals = frame->locals;
        slots = locals ? locals->m_pSlots : nullptr;
        slotCount = slots && locals->m_SlotCount > 0 ? static_cast<uint32_t>(locals->m_SlotCount) : 0;
    }
    // The slot of the operand's id - 100000; null outside the slots.
    DynValue* Slot(uint32_t ref) const {
        const uint32_t slot = (ref & 0x0FFFFFFFu) - 100000u;
        return slot < slotCount ? &slots[slot] : nullptr;
    }
};

// The target of a taken branch at pc, or -1 when it lies outside the code (the handler then
// reports it).
inline int32_t BranchTarget(uint32_t word, int32_t pc, int32_t length) {
    const int64_t target = static_cast<int64_t>(pc) + 4 * static_cast<int64_t>(VM_BranchOffset(word));
    return static_cast<uint64_t>(target) <= static_cast<uint64_t>(length) ? static_cast<int32_t>(target) : -1;
}

// Counts the branch about to run inline; false, counting nothing, for the one that pumps the
// window's messages, which its handler runs.
inline bool CountQuickBranch(uint32_t& count = g_VMBranchCount) {
    if (((count + 1) & 0xFFFu) == 0) return false;
    ++count;
    return true;
}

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
inline DynValue* ScopeVariable(uint32_t word, uint32_t ref, const QuickState& q, const VMFrame* frame) {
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
inline DynValue* ArrayElement(DynValue* variable, int32_t index) {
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

// "push" of a local, of self's own variable, or of an element of an array either holds, whose
// value is a real, bool or int64: the value's copy in place of the index (when there is one).
// Null otherwise.
[[gnu::always_inline]] inline uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* at, const QuickState& q,
                             const VMFrame* frame) {
    const uint32_t ref = VM_ReadWord(at, 4);
    if ((ref & 0x20000000u) == 0) {
        // An instance's variable, the instance's id on top.
        const DynValue* variable = StackScopeVariable(ref, sp, q.top);
        if (!variable || !VM_IsPlainNumber(*variable)) return nullptr;
        g_VariableNotFound = false;
        ArrayBoundsError.failed = false;
        sp += 4 - static_cast<ptrdiff_t>(sizeof(DynValue));
        VM_StoreEntry(sp, VM_LoadEntry(variable));
        return sp;
    }
    if (VariableRef{ref}.Id() < BUILTIN_VARIABLE_ID_LIMIT) {
        // argument0 .. argument15 read through self: the running call's argument.
        const BuiltinVariableEntry* entry = Variable_BuiltIn_GetEntry(VariableRef{ref}.Id());
        if ((ref & 0xE0000000u) != kScopeInWordNoIndex || VM_Immediate(word) != -1 || !entry ||
            entry->argumentRead < 0 || entry->argumentRead >= g_ScriptArgumentCount || !g_pScriptArguments)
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
        if (!element || !VM_IsPlainNumber(*element)) return nullptr;
        // A read makes the variable the owner of an array that has none.
        if (!variable->arr->owner) variable->arr->owner = variable;
        sp += 4;
        variable = element;
    } else if (!VM_IsPlainNumber(*variable)) {
        return nullptr;
    }
    ArrayBoundsError.failed = false;
    sp -= sizeof(DynValue);
    VM_StoreEntry(sp, VM_LoadEntry(variable));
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
inline bool QuickInt32(double d, int32_t* out) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
    *out = static_cast<int32_t>(d);
    return true;
}

// The int32 "conv" of a variable to an int32 entry leaves, for a variable holding a real or a
// bool: the value truncated, 0 for one not finite. False for any other value and outside the
// int32 range (the handler converts or reports).
inline bool QuickVariableToInt32(const DynValue& v, int32_t* out) {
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

// "push.v" of a whole local (scope -7) holding a real or a bool whose next instruction is a
// "conv.v.i" of it, as an array index or an instance id is laid out: the int32 the conversion
// leaves, in place of both. Null for anything else (the two then run one by one).
[[gnu::always_inline]] inline uint8_t* PushLocalAsInt32(uint32_t word, uint8_t* sp, const uint8_t* at, int32_t pc,
                                                      int32_t length, const QuickState& q) {
    constexpr uint32_t kConvToInt32 = static_cast<uint32_t>(VM_OP_CONV) << 24 |
                                      static_cast<uint32_t>(VM_TYPE_INT << 4 | VM_TYPE_VARIABLE) << 16;
    if (pc + 12 > length || (VM_ReadWord(at, 8) & 0xFFFF0300u) != kConvToInt32 || VM_Immediate(word) != -7)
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

// What follows a fused step that ends a chain of them, at its pc after.
enum class StepThen : uint8_t {
    Dispatch,  // whatever instruction is there
    Call,      // a call of a script (not through script_execute), the step's result its last argument
    Return,    // "ret" of the whole value the step pushed
};

// Where the step that follows a fused step lies in the table: none, the next place, the place
// before (a loop's test, for its closing step), or another, read from the step. A chain of steps
// tests which, so that for the first two it can go on before the place is read.
enum class StepLink : uint8_t { None, Next, Previous, Other };

// A fused step: at its offset a "push.l" of a local or a "push.b" of a built-in variable (which
// runs fused only when it is a plain argument read), whose next instructions are a constant push
// ("push.i", or "push.d") and either a typed comparison with a conditional branch, or an add or
// sub whose result is stored into a whole local (perhaps with a loop's closing "b") or left on
// the stack; or whose next instruction is a "ret" of the whole value pushed. Only what the words
// say is decoded; what depends on the run (the pushed value, the stack's room, the store's slot,
// the branch count) is checked when the step runs.
struct FusedStep {
    uint32_t localSlot;  // the pushed local's slot; kNoSlot for "push.b"
    uint32_t ref;        // the pushed variable's operand
    bool fromArgument;   // pushed by "push.b" of a plain argument read
    int8_t argument;     // then the argument it reads (the registry's mark when decoded)
    double constant;
    ptrdiff_t room;      // the stack bytes the pushes take
    uint8_t op;          // VM_OP_SET, VM_OP_ADD, VM_OP_SUB or VM_OP_RET
    StepThen then;       // what follows at the pc after
    uint16_t site;       // a call that follows: its place among the block's call sites
    int32_t callArguments;  // and its argument count
    bool onTrue;         // the comparison's branch is "bt"
    int32_t kind;        // the comparison's kind
    int32_t target;      // the taken branch's target; -1 when an add or sub has no closing "b"
    int32_t after;       // the pc after the step when no branch is taken
    // The places of the steps at the target and at the pc after (0 for none): the next step
    // comes from the one before it, not from a look-up by its pc.
    uint16_t targetPlace;
    uint16_t afterPlace;
    StepLink targetLink;
    StepLink afterLink;
    uint32_t storeSlot;  // the add's or sub's store: the local's slot; kPushResult when none (and for "ret")
};
constexpr uint32_t kPushResult = 0xFFFFFFFFu;
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

// Decodes the fused step starting at pc (a "push.l" or "push.b" of a variable) from the words;
// false when the words make none.
bool DecodeFusedStep(const uint8_t* code, int32_t pc, int32_t length, FusedStep* step) {
    if (pc + 12 > length) return false;
    const uint32_t first = VM_ReadWord(code, pc);
    if (VM_FirstType(first) != VM_TYPE_VARIABLE || VM_InstructionSize(first) != 8) return false;
    step->fromArgument = VM_Opcode(first) == VM_OP_PUSH_B;
    step->ref = VM_ReadWord(code, pc + 4);
    if (VM_Opcode(first) == VM_OP_PUSH) {
        // "push.v" with its scope in the word and no index: of a local (-7), or of an argument
        // read through self (-1).
        if ((step->ref & 0xE0000000u) != kScopeInWordNoIndex) return false;
        const int32_t scope = VM_Immediate(first);
        step->fromArgument = scope == -1 && VariableRef{step->ref}.Id() < BUILTIN_VARIABLE_ID_LIMIT;
        if (!step->fromArgument && scope != -7) return false;
    }
    if (step->fromArgument) {
        const BuiltinVariableEntry* variable = Variable_BuiltIn_GetEntry(VariableRef{step->ref}.Id());
        if (!variable || variable->argumentRead < 0) return false;
        step->argument = variable->argumentRead;
    }
    step->localSlot = step->fromArgument ? kNoSlot : (step->ref & 0x0FFFFFFFu) - 100000u;
    step->then = StepThen::Dispatch;
    const uint32_t push = VM_ReadWord(code, pc + 8);
    if (VM_Opcode(push) == VM_OP_RET && ((push >> 16) & 0xFF) == VM_TYPE_VARIABLE) {
        // The pushed value is the level's result.
        step->op = VM_OP_RET;
        step->constant = 0;
        step->storeSlot = kPushResult;
        step->room = sizeof(DynValue);
        step->after = pc + 8;
        step->target = -1;
        step->then = StepThen::Return;
        return true;
    }
    if (pc + 20 > length) return false;
    int32_t third;      // the operator's offset
    uint32_t entry;     // the constant's stack entry size
    if (VM_Opcode(push) == VM_OP_PUSH_I) {
        step->constant = VM_Immediate(push);
        third = pc + 12;
        entry = 4;
    } else if ((push & 0xFF0F0000u) == (static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_DOUBLE << 16)) {
        std::memcpy(&step->constant, code + pc + 12, 8);
        third = pc + 20;
        entry = 8;
    } else if ((push & 0xFF0F0000u) == (static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_INT << 16)) {
        int32_t value;
        std::memcpy(&value, code + pc + 12, 4);
        step->constant = value;
        third = pc + 16;
        entry = 4;
    } else {
        return false;
    }
    if (third + 8 > length) return false;
    constexpr uint32_t V = VM_TYPE_VARIABLE << 4;
    // The constant converted to a variable, as compilers lay constants out.
    if (const uint32_t conv = VM_ReadWord(code, third);
        VM_Opcode(conv) == VM_OP_CONV && VM_Mode(conv) == 0 &&
        ((conv >> 16) & 0xFF) == (V | (entry == 8 ? VM_TYPE_DOUBLE : VM_TYPE_INT))) {
        third += 4;
        entry = sizeof(DynValue);
        if (third + 8 > length) return false;
    }
    step->room = static_cast<ptrdiff_t>(16 + std::max<uint32_t>(entry, sizeof(DynValue)));
    // The operator must read a variable (left) and the constant's entry (right; the immediate
    // type reads an int32 entry).
    const uint32_t op = VM_ReadWord(code, third);
    const uint32_t types = (op >> 16) & 0xFF;
    if (entry == 16 ? types != (V | VM_TYPE_VARIABLE)
                    : entry == 4 ? types != (V | VM_TYPE_INT) && types != (V | VM_TYPE_IMMEDIATE)
                                 : types != (V | VM_TYPE_DOUBLE))
        return false;
    step->op = VM_Opcode(op);
    switch (step->op) {
    case VM_OP_SET: {
        step->kind = VM_Mode(op);
        if (step->kind >= 7) return false;
        const uint32_t branch = VM_ReadWord(code, third + 4);
        const uint8_t branchOp = VM_Opcode(branch);
        if (branchOp != VM_OP_BT && branchOp != VM_OP_BF) return false;
        step->onTrue = branchOp == VM_OP_BT;
        step->target = BranchTarget(branch, third + 4, length);
        step->after = third + 8;
        return step->target >= 0;
    }
    case VM_OP_MUL:
    case VM_OP_MOD:
        // Of a constant converted to a variable (the instructions' quick paths take two
        // variables); a divisor "mod" reports stays with the handler.
        if (entry != sizeof(DynValue) || (step->op == VM_OP_MOD && !(std::fabs(step->constant) >= VM_MOD_EPSILON)))
            return false;
        [[fallthrough]];
    case VM_OP_ADD:
    case VM_OP_SUB: {
        // The result is a variable holding a real, which "pop.v.v" of scope -7 stores whole, or
        // which stays on the stack for what follows.
        if (VM_Mode(op) != 0) return false;
        if (third + 12 > length ||
            VM_ReadWord(code, third + 4) != (static_cast<uint32_t>(VM_OP_POP) << 24 | V << 16 | VM_TYPE_VARIABLE << 16 | 0xFFF9u)) {
            step->storeSlot = kPushResult;
            step->after = third + 4;
            step->target = -1;
            return true;
        }
        const uint32_t ref = VM_ReadWord(code, third + 8);
        if ((ref & 0xE0000000u) != kScopeInWordNoIndex) return false;
        step->storeSlot = (ref & 0x0FFFFFFFu) - 100000u;
        step->after = third + 12;
        step->target = -1;
        // A loop's closing "b" runs with the step.
        if (third + 16 <= length) {
            const uint32_t next = VM_ReadWord(code, third + 12);
            if (VM_Opcode(next) == VM_OP_B) step->target = BranchTarget(next, third + 12, length);
        }
        return true;
    }
    default:
        return false;
    }
}

struct FusedSteps;

// Where a called script's level starts: its bytecode block and entry offset, its table of fused
// steps when current, and the place in it of a fused step at the entry offset (0 for none).
struct CalleeStart {
    VMBuffer* buffer = nullptr;
    int32_t entry = 0;
    const FusedSteps* steps = nullptr;
    uint16_t entryPlace = 0;

    // Finds them for the code, which has bytecode to run. The table is made now when the block
    // has none, but a stale one is left for the callee's level to make again (it may be the
    // table the asking site lies in).
    void Find(CCode* code);
};

// What a "call" of a script remembers of the script table's answer for its index: the callee's
// code with the bytecode block, entry offset and table of fused steps it had then, or no code
// (the call then asks the table again and answers as a call of a missing script or one without
// code). Good while nothing that code runs from changed (g_CodeChanges) and the table's hooks
// are the same.
struct ScriptCallSite {
    int32_t index = 0;  // the script's index in the script table
    uint32_t changes = 0;  // g_CodeChanges when filled
    decltype(JSScriptTableHooks::record) record = nullptr;  // null until filled
    decltype(JSScriptTableHooks::code) codeOf = nullptr;
    CCode* code = nullptr;
    CalleeStart start;

    bool Current() const {
        return changes == g_CodeChanges && record == g_JSScriptTableHooks.record &&
               codeOf == g_JSScriptTableHooks.code;
    }
    void Fill();
};

// The fused steps of a block at the offsets of one remainder by 4 (every pc of a stretch run
// inline has the same: sizes and branches move by whole words), by pc / 4: 0 for none, else
// the step's place (place 0 is unused); and the block's calls of scripts. Made from the words
// as they were when it was made: stale when the block's data or length changed or anything
// code runs from changed since (g_CodeChanges, which moves too when a table is replaced, so
// that a table remembered with the count it was current at is not used after it is freed).
struct FusedSteps final : VMBufferTable {
    const uint8_t* data;
    int32_t length;
    int32_t remainder;
    uint32_t changes;
    std::vector<uint16_t> byWord;
    std::vector<FusedStep> steps;
    // The same for the calls of scripts: by pc / 4, 0 or the site's place in sites.
    std::vector<uint16_t> siteByWord;
    mutable std::vector<ScriptCallSite> sites;
};

// The script index a "call" word and its operand call directly (not through script_execute),
// or -1.
inline int32_t DirectScriptIndex(uint32_t word, uint32_t operand) {
    if (VM_Opcode(word) != VM_OP_CALL || VM_FirstType(word) != VM_TYPE_INT) return -1;
    const auto id = static_cast<int32_t>(operand);
    return id >= FUNCTION_ID_SCRIPT_BASE && id < FUNCTION_ID_SCRIPT_EXECUTE ? id - FUNCTION_ID_SCRIPT_BASE : -1;
}

// Makes the block's fused steps at the offsets of pc's remainder.
[[gnu::noinline]] const FusedSteps* MakeFusedSteps(VMBuffer* buffer, const uint8_t* code, int32_t length, int32_t pc) {
    auto made = std::make_unique<FusedSteps>();
    made->data = code;
    made->length = length;
    made->remainder = pc & 3;
    // One more than the words: a step may end at the code's end.
    made->byWord.assign(static_cast<size_t>(length) / 4 + 1, 0);
    made->siteByWord.assign(made->byWord.size(), 0);
    made->steps.emplace_back();
    made->sites.emplace_back();
    FusedStep step{};
    for (int32_t at = made->remainder; at + 4 <= length; at += 4) {
        const uint32_t word = VM_ReadWord(code, at);
        const uint8_t opcode = VM_Opcode(word);
        if (opcode == VM_OP_CALL) {
            const int32_t index = at + 8 <= length ? DirectScriptIndex(word, VM_ReadWord(code, at + 4)) : -1;
            if (index < 0 || made->sites.size() > 0xFFFF) continue;
            made->siteByWord[static_cast<size_t>(at) / 4] = static_cast<uint16_t>(made->sites.size());
            made->sites.emplace_back().index = index;
            continue;
        }
        if ((opcode != VM_OP_PUSH_L && opcode != VM_OP_PUSH_B && opcode != VM_OP_PUSH) || made->steps.size() > 0xFFFF ||
            !DecodeFusedStep(code, at, length, &step))
            continue;
        made->byWord[static_cast<size_t>(at) / 4] = static_cast<uint16_t>(made->steps.size());
        made->steps.push_back(step);
    }
    const auto placeAt = [&](int32_t pc) -> uint16_t {
        return pc >= 0 && pc % 4 == made->remainder ? made->byWord[static_cast<size_t>(pc) / 4] : 0;
    };
    const auto linkOf = [](uint16_t place, size_t from) {
        if (place == 0) return StepLink::None;
        if (place == from + 1) return StepLink::Next;
        return place + size_t{1} == from ? StepLink::Previous : StepLink::Other;
    };
    for (size_t place = 1; place < made->steps.size(); ++place) {
        FusedStep& fused = made->steps[place];
        fused.targetPlace = placeAt(fused.target);
        fused.afterPlace = placeAt(fused.after);
        fused.targetLink = linkOf(fused.targetPlace, place);
        fused.afterLink = linkOf(fused.afterPlace, place);
    }
    // A step that leaves its result on the stack for a call of a script goes on to the call.
    for (FusedStep& fused : made->steps) {
        if ((fused.op != VM_OP_ADD && fused.op != VM_OP_SUB) || fused.storeSlot != kPushResult ||
            fused.after + 8 > length)
            continue;
        if (const uint16_t site = made->siteByWord[static_cast<size_t>(fused.after) / 4];
            site != 0 && VM_Immediate(VM_ReadWord(code, fused.after)) >= 1) {
            fused.then = StepThen::Call;
            fused.site = site;
            fused.callArguments = VM_Immediate(VM_ReadWord(code, fused.after));
        }
    }
    // The table it replaces (if any) is freed: whatever remembered it is stale from now on.
    if (buffer->m_pStepTable) Code_Changed();
    made->changes = g_CodeChanges;
    buffer->m_pStepTable = std::move(made);
    return static_cast<const FusedSteps*>(buffer->m_pStepTable.get());
}

// True when the table was made from the block's words as they are now, for pc's remainder.
inline bool Fresh(const FusedSteps* table, const uint8_t* code, int32_t length, int32_t pc) {
    return table->data == code && table->length == length && table->remainder == (pc & 3) &&
           table->changes == g_CodeChanges;
}

// The block's fused steps at the offsets of pc's remainder, made now when missing or stale.
inline const FusedSteps* FusedStepsOf(VMBuffer* buffer, const uint8_t* code, int32_t length, int32_t pc) {
    const auto* table = static_cast<const FusedSteps*>(buffer->m_pStepTable.get());
    if (table && Fresh(table, code, length, pc)) [[likely]]
        return table;
    return MakeFusedSteps(buffer, code, length, pc);
}

void CalleeStart::Find(CCode* code) {
    buffer = code->m_pBytecode;
    entry = VM_EntryOffset(code);
    steps = nullptr;
    if (!buffer->m_pStepTable) {
        steps = MakeFusedSteps(buffer, buffer->m_pData, buffer->m_Length, entry);
    } else if (const auto* table = static_cast<const FusedSteps*>(buffer->m_pStepTable.get());
               Fresh(table, buffer->m_pData, buffer->m_Length, entry)) {
        steps = table;
    }
    entryPlace = steps && entry < steps->length ? steps->byWord[static_cast<uint32_t>(entry) / 4] : 0;
}

// Asks the script table (through its hooks) for the callee, and makes its table current.
[[gnu::noinline]] void ScriptCallSite::Fill() {
    record = g_JSScriptTableHooks.record;
    codeOf = g_JSScriptTableHooks.code;
    void* script = record(index);
    code = script ? codeOf(script) : nullptr;
    if (!VM_CodeToRun(code)) code = nullptr;
    if (code) start.Find(code);
    // Asking may itself have changed something (an unbuilt hook reports itself): the count now
    // is the one the answer holds for.
    changes = g_CodeChanges;
}

// The words of a method call `o.m(...)` after the push of o: "dup.v 0", "push.v $m$ [-9]" (its
// operand word follows) and "call.v n".
constexpr uint32_t kDupTop = static_cast<uint32_t>(VM_OP_DUP) << 24 | static_cast<uint32_t>(VM_TYPE_VARIABLE) << 16;
constexpr uint32_t kPushPropertyMask = 0xFF0FFFFFu;
constexpr uint32_t kPushProperty = static_cast<uint32_t>(VM_OP_PUSH) << 24 |
                                   static_cast<uint32_t>(VM_TYPE_VARIABLE) << 16 |
                                   static_cast<uint16_t>(VM_SCOPE_PROPERTY);
constexpr uint32_t kCallValueMask = 0xFF0F0000u;
constexpr uint32_t kCallValue = static_cast<uint32_t>(VM_OP_CALLV) << 24 | static_cast<uint32_t>(VM_TYPE_VARIABLE) << 16;
// The bytes from the "dup.v 0" to the instruction after the "call.v".
constexpr int32_t kMethodCallBytes = 16;
static_assert(VM_EXTRA_OPERAND_BIT & kPushProperty, "the property's push carries its operand");

// What a method call site (by its "dup.v 0") remembers of its last call: the property's lookup
// in the struct's property list, the function's script body, and the script's code with where
// its level starts. The lookup holds while the struct's list is the same in the same shape and
// the name tables stay as they were; the body while the function's list is the same in the same
// shape and holds the same script; the code while nothing code runs from changed
// (g_CodeChanges) and the script table's hooks are the same.
struct MethodCallSite {
    const uint8_t* at = nullptr;  // the "dup.v 0" served
    uint32_t ref = 0;             // the property's operand
    const CVariableList* list = nullptr;
    uint64_t shape = 0;
    uint32_t nameChanges = 0;
    bool declared = false;
    const VariableListEntry* entry = nullptr;
    const CVariableList* bodyList = nullptr;  // null until the rest is filled
    uint64_t bodyShape = 0;
    const DynValue* body = nullptr;
    void* script = nullptr;
    uint32_t changes = 0;
    decltype(JSScriptTableHooks::code) codeOf = nullptr;
    CCode* code = nullptr;
    CalleeStart start;

    // The code a call of the property the struct holds would run as a plain script call does (see
    // VM_PlainMethodCode), or null when the property is no such function.
    [[gnu::always_inline]] CCode* Callee(const ZUObjectBase* object, VMFrame* frame) {
        const CVariableList* properties = object->m_pProperties;
        if (properties && (properties != list || properties->m_Shape != shape || nameChanges != g_VariableNameChanges ||
                           declared != g_VariablesDeclared)) [[unlikely]]
            return Fill(object, frame);
        const DynValue* value = VM_OwnPropertyValue(object, properties ? entry : nullptr, VariableRef{ref}.Id());
        if (!value || value->Kind() != VALUE_OBJECT || !value->obj) return nullptr;
        const ZUObjectBase* function = value->obj;
        const CVariableList* functionList = function->m_pProperties;
        if (functionList != bodyList || !functionList || functionList->m_Shape != bodyShape ||
            body->Kind() != VALUE_PTR || body->ptr != script || changes != g_CodeChanges ||
            codeOf != g_JSScriptTableHooks.code || g_DebuggerStep.socketPresent) [[unlikely]]
            return Fill(object, frame);
        return code;
    }
    CCode* Fill(const ZUObjectBase* object, VMFrame* frame);
};

// The method call sites, by the address of their "dup.v 0".
MethodCallSite g_MethodCallSites[128];
inline MethodCallSite& MethodCallSiteAt(const uint8_t* at) {
    return g_MethodCallSites[(reinterpret_cast<uintptr_t>(at) >> 2) & (std::size(g_MethodCallSites) - 1)];
}

// Looks the property and the function's body up, keeps what it finds, and answers the callee
// as Callee does.
[[gnu::noinline]] CCode* MethodCallSite::Fill(const ZUObjectBase* object, VMFrame* frame) {
    const int32_t id = VariableRef{ref}.Id();
    bodyList = nullptr;
    list = object->m_pProperties;
    if (list) {
        shape = list->m_Shape;
        entry = VM_OwnPropertyEntry(list, id, frame);
        // The lookup may have declared the name: the tables as they are after it.
        nameChanges = g_VariableNameChanges;
        declared = g_VariablesDeclared;
    }
    const DynValue* value = VM_OwnPropertyValue(object, list ? entry : nullptr, id);
    if (!value || value->Kind() != VALUE_OBJECT || !value->obj || !VM_QuickPropertyValue(*value)) return nullptr;
    ZUObjectBase* function = value->obj;
    const DynValue* found = VM_ScriptBodyValue(function);
    CCode* callee = VM_PlainBodyCode(found);
    code = callee;
    // Where its level starts, as a script call's site finds it.
    if (callee) start.Find(callee);
    // The answer is kept only when the flags alone decide it, as they do for every call once the
    // code's reach is known and while no debugger is present.
    if (!found || found->Kind() != VALUE_PTR || g_DebuggerStep.socketPresent) return callee;
    if (const CCode* any = g_JSScriptTableHooks.code(found->ptr); VM_CodeToRun(any) && !(any->m_VMFlags & VM_REACH_KNOWN))
        return callee;
    body = found;
    script = found->ptr;
    codeOf = g_JSScriptTableHooks.code;
    bodyList = function->m_pProperties;
    bodyShape = bodyList ? bodyList->m_Shape : 0;
    // Making the callee's table may have replaced one: the count the answer holds for.
    changes = g_CodeChanges;
    return callee;
}

// A number that push.b of a plain argument read (argument0..argument15) would push: the
// running call's argument when it has it and it holds a real, bool or int64 (its getter would
// answer a copy; a marked variable has one). Null otherwise: the handler reads it.
inline const DynValue* QuickArgument(uint32_t ref) {
    const BuiltinVariableEntry* variable = Variable_BuiltIn_GetEntry(VariableRef{ref}.Id());
    if (!variable || variable->argumentRead < 0 || variable->argumentRead >= g_ScriptArgumentCount ||
        !g_pScriptArguments)
        return nullptr;
    const DynValue* argument = &g_pScriptArguments[variable->argumentRead];
    return VM_IsPlainNumber(*argument) ? argument : nullptr;
}

// The value a fused step's push would push, when it holds a real or a bool (the only values a
// fused step takes): the local's, or the running call's argument. Null otherwise.
inline const DynValue* FusedStepValue(const FusedStep& step, const QuickState& q) {
    const DynValue* value;
    if (step.localSlot < q.slotCount) [[likely]] {
        value = &q.slots[step.localSlot];
    } else {
        // The running call's argument, when it has it.
        if (!step.fromArgument || step.argument >= g_ScriptArgumentCount || !g_pScriptArguments) return nullptr;
        value = &g_pScriptArguments[step.argument];
    }
    return value->Kind() == VALUE_REAL || value->Kind() == VALUE_BOOL ? value : nullptr;
}

// Runs the fused step with the pushed value `value` (holding a real or a bool, the real `left`)
// when each of its instructions would take its quick path and no push needs the stack to grow; answers the pc
// after it, else -1. The stack is left as the instructions leave it (each takes again the
// entries pushed before it); a result left on the stack is pushed at sp, and so is the value a
// "ret" returns.
[[gnu::always_inline]] inline int32_t RunFusedStep(const FusedStep& step, double left, const DynValue* value,
                                                   uint8_t*& sp, const QuickState& q, uint32_t& branches,
                                                   uint32_t& next, StepLink& link) {
    if (sp - q.low < step.room) return -1;
    if (step.op == VM_OP_SET) {
        if (!CountQuickBranch(branches)) return -1;
        // "<", the loops' comparison, without the look-up of the kind.
        const double d = left - step.constant;
        const bool holds = step.kind == 1 ? d < -g_MathEpsilon : VM_SetKindHolds(step.kind, d);
        if (holds == step.onTrue) {
            next = step.targetPlace;
            link = step.targetLink;
            return step.target;
        }
        next = step.afterPlace;
        link = step.afterLink;
        return step.after;
    }
    double result;
    switch (step.op) {
    case VM_OP_ADD: result = left + step.constant; break;
    case VM_OP_SUB: result = left - step.constant; break;
    case VM_OP_MUL: result = left * step.constant; break;
    case VM_OP_MOD:
        // "mod" takes reals only, no bools.
        if (value->Kind() != VALUE_REAL) return -1;
        result = VM_QuickRemainder(left, step.constant);
        break;
    default: result = 0; break;
    }
    if (step.storeSlot >= q.slotCount) [[unlikely]] {
        if (step.storeSlot != kPushResult) return -1;
        if (step.op == VM_OP_RET) {
            // The push copies the whole value (its flags with it).
            sp -= sizeof(DynValue);
            VM_StoreEntry(sp, VM_LoadEntry(value));
            next = step.afterPlace;
            link = step.afterLink;
            return step.after;
        }
        // As the add or sub leaves it: a variable holding the real (the room was tested above).
        sp = VM_QuickResult(sp, false, result, 0, true);
        next = step.afterPlace;
        link = step.afterLink;
        return step.after;
    }
    DynValue* store = &q.slots[step.storeSlot];
    if (store->Kind() - 1u < 3u) return -1;
    ArrayBoundsError.failed = false;
    *store = DynValue_Real(result);
    if (step.target >= 0 && CountQuickBranch(branches)) {
        next = step.targetPlace;
        link = step.targetLink;
        return step.target;
    }
    next = step.afterPlace;
    link = step.afterLink;
    return step.after;
}

// At pc a "push.l" or "push.b" of `value`, which holds a real or a bool, that starts the fused
// step at place n of the table. Runs that step, and the ones each lands on for as long as the next one's value holds a
// real or a bool; answers the pc after the last one run (where one could not run its
// instructions go one by one), or -1 when none ran, and leaves sp where the steps left the
// stack. The branch count is kept in a register meanwhile (the steps call nothing). `table`
// is the block's table as the level looked it up. Inlined into the push steps, which spares a call on every script
// call; each step ends with its own jump, so the chain's registers are its own.
// FromArgument: the first step reads an argument, whose value a later step of the chain reading
// the same argument takes again. `last` is the last step run when what follows it is no step
// (a call or "ret" that follows always is none), else null.
template <bool FromArgument>
[[gnu::always_inline]] inline int32_t RunFusedSteps(const FusedSteps& table, uint32_t n, const DynValue* value,
                                                    uint8_t*& stack, const QuickState& state, const FusedStep*& last) {
    // Copies the stores cannot reach, so they stay in registers.
    const QuickState q = state;
    uint8_t* sp = stack;
    uint32_t branches = g_VMBranchCount;
    int32_t ran = -1;
    last = nullptr;
    // The last argument read and its value: the steps change no argument, so a step reading the
    // same one again takes the value found before.
    // The steps' array in a register: the stores the steps make could otherwise be the vector's.
    const FusedStep* const all = table.steps.data();
    uint32_t argumentRef = FromArgument ? all[n].ref : 0;
    const DynValue* argument = value;
    double left = value->real, argumentReal = left;
    const FusedStep* current = &all[n];
    for (;;) {
        StepLink link;
        const int32_t after = RunFusedStep(*current, left, value, sp, q, branches, n, link);
        if (after < 0) break;
        ran = after;
        // The next step's address from this one's where it can be: the test of the link is
        // foreseen, so the next step starts without waiting for its place to be read.
        if (link == StepLink::Next) {
            ++current;
        } else if (link == StepLink::Previous) {
            --current;
        } else if (n != 0) {
            current = &all[n];
        } else {
            last = current;
            break;
        }
        const FusedStep& step = *current;
        if (FromArgument && step.fromArgument && step.ref == argumentRef) {
            value = argument;
            left = argumentReal;
            continue;
        }
        value = FusedStepValue(step, q);
        if (!value) break;
        left = value->real;
        if (FromArgument && step.fromArgument) {
            argumentRef = step.ref;
            argument = value;
            argumentReal = left;
        }
    }
    g_VMBranchCount = branches;
    stack = sp;
    return ran;
}

// False when no fused step can start at pc: every one has a constant push or a "ret" as its
// second instruction. Spares the table's look-up for the pushes that start none.
inline bool MayStartFusedStep(const uint8_t* at, int32_t pc, int32_t length) {
    if (pc + 12 > length) return false;
    const uint8_t second = VM_Opcode(VM_ReadWord(at, 8));
    return second == VM_OP_PUSH_I || second == VM_OP_PUSH || second == VM_OP_RET;
}

// The opcodes the loop may run inline, by opcode: a dense index into the loop's table of steps
// (the opcodes themselves are too sparse for one).
enum class InlineStep : uint8_t {
    None, PushLocal, Push, PushImmediate, PushBuiltin, Pop, Convert, Add, Sub, Mul, Mod, Compare, Branch, BranchIf, Call, Return,
    Dup, CallValue
};
constexpr auto kInlineSteps = [] {
    using enum InlineStep;
    constexpr std::pair<uint8_t, InlineStep> kOpcodes[] = {
        {VM_OP_PUSH_L, PushLocal}, {VM_OP_PUSH, Push},   {VM_OP_PUSH_I, PushImmediate}, {VM_OP_PUSH_B, PushBuiltin},
        {VM_OP_POP, Pop},          {VM_OP_CONV, Convert},   {VM_OP_ADD, Add},     {VM_OP_MUL, Mul},   {VM_OP_MOD, Mod},     {VM_OP_SUB, Sub},              {VM_OP_SET, Compare},
        {VM_OP_B, Branch},         {VM_OP_BT, BranchIf}, {VM_OP_BF, BranchIf},          {VM_OP_CALL, Call},
        {VM_OP_RET, Return},       {VM_OP_DUP, Dup},     {VM_OP_CALLV, CallValue}};
    std::array<InlineStep, 256> steps{};
    for (const auto& [opcode, step] : kOpcodes) steps[opcode] = step;
    return steps;
}();

// Leaves the frame as the instruction-by-instruction loop has it before the instruction at pc,
// whose size is `size`, runs through a routine.
inline void LeaveForHandler(VMFrame* frame, int32_t pc, int32_t size, uint8_t* sp) {
    frame->currentInstruction = pc;
    frame->pc = pc + size;
    frame->sp = sp;
}

}  // namespace KW_LOCAL
}  // namespace

// Each inline step ends by jumping straight to the next instruction's step through the table,
// rather than looping back to one shared jump: every step's jump then learns what usually
// follows it.
void VM_ExecLoop(VMFrame* frame, DynValue* result) {
    using namespace KW_LOCAL;
    // By InlineStep.
    static const void* const kStepLabels[] = {&&handler, &&pushLocal, &&push,    &&pushImmediate, &&pushBuiltin,
                                              &&pop,     &&conv,      &&add,       &&sub,     &&mul,    &&mod,     &&compare,       &&branch,
                                              &&branchIf, &&call,     &&ret,       &&dup,     &&callValue};
    static_assert(std::size(kStepLabels) == static_cast<size_t>(InlineStep::CallValue) + 1);
    // The same by opcode, so that a dispatch is one look-up.
    static const auto kByOpcode = [](const void* const* labels) {
        std::array<const void*, 256> byOpcode{};
        for (size_t opcode = 0; opcode < byOpcode.size(); ++opcode)
            byOpcode[opcode] = labels[static_cast<uint8_t>(kInlineSteps[opcode])];
        return byOpcode;
    }(kStepLabels);
    g_pVMCurrentFrame = frame;
    uint8_t* sp = reinterpret_cast<uint8_t*>(frame->callRecord);
    frame->sp = sp;
    QuickState q;
    const uint8_t* code;
    int32_t length;
    int32_t pc;
    const uint8_t* at;
    uint32_t word;
    // The last fused step run, and the call of a script about to run: its argument count and
    // its place among the block's call sites.
    const FusedStep* fused = nullptr;
    int32_t callArguments;
    // The value a "ret" to the caller hands back, when the step before has it in hand (reading
    // back what was just written to the stack would stall).
    DynValue returned;
    // Where a script level just entered starts.
    const CalleeStart* calleeStart;
    // A method call about to start: where its "dup.v 0" lies, the self value and the arguments.
    const uint8_t* methodAt;
    DynValue methodSelf;
    uint8_t* methodArgs;
    // The place of a fused step about to run at pc in the level's table.
    uint16_t stepPlace;
    uint16_t callSite;
    // The pc after the instruction a handler ran (-1 when a call went to it), and the count of
    // code changes before it: a handler that left the level, its code and its stack as they
    // were, pc after its instruction, needs no reload but the locals'.
    int32_t handlerAfter = -1;
    uint32_t handlerChanges = 0;
    // The level's table of fused steps and call sites, looked up when first needed: its words
    // change only while a handler runs, after which the level starts over.
    const FusedSteps* steps;
    const auto LevelSteps = [&]() -> const FusedSteps& {
        if (!steps) steps = FusedStepsOf(frame->code, code, length, pc);
        return *steps;
    };

// Runs the instruction at pc, or ends the level at the code's end.
#define VM_DISPATCH()                                                                \
    do {                                                                             \
        if (pc >= length) goto levelEnd;                                             \
        at = code + pc;                                                              \
        word = VM_ReadWord(at, 0);                                                   \
        goto* kByOpcode[VM_Opcode(word)];                                            \
    } while (false)
// After a chain of fused steps that ended at pc: a call or "ret" that the last step's result
// goes to runs at once, without a look at what instruction is there.
#define VM_AFTER_FUSED()                                                                          \
    do {                                                                                          \
        if (!fused) VM_DISPATCH();                                                                \
        if (fused->then == StepThen::Call) {                                                      \
            callArguments = fused->callArguments;                                                 \
            callSite = fused->site;                                                               \
            /* The step's result, just pushed on the level's stack, is one argument. */           \
            if (callArguments == 1 ||                                                             \
                q.top - sp >= static_cast<ptrdiff_t>(callArguments) * static_cast<ptrdiff_t>(sizeof(DynValue))) \
                goto callScript;                                                                  \
        } else if (fused->then == StepThen::Return) {                                             \
            if (frame->callDepth > 0) goto retToCaller;                                           \
            at = code + pc;                                                                       \
            word = VM_ReadWord(at, 0);                                                            \
            goto handler;                                                                         \
        }                                                                                         \
        VM_DISPATCH();                                                                            \
    } while (false)
// An inline step's end: the stack pointer it leaves (grown first when a push reaches the
// margin) and its instruction's size.
#define VM_NEXT(newSp, isPush, bytes)                                  \
    do {                                                               \
        uint8_t* next_ = (newSp);                                      \
        if ((isPush) && next_ < q.low) [[unlikely]] {                  \
            next_ = VM_GrowStackBlock(next_, frame);                   \
            q.Load(frame);                                             \
        }                                                              \
        sp = next_;                                                    \
        pc += (bytes);                                                 \
        VM_DISPATCH();                                                 \
    } while (false)

levelStart:
    steps = nullptr;
levelResume:
    code = frame->bytecode;
    length = frame->codeLength;
    pc = frame->pc;
    q.Load(frame);
    VM_DISPATCH();

pushLocal: {
    // A local slot holding a number (the handler looks at the operand's id only).
    if (VM_FirstType(word) != VM_TYPE_VARIABLE) goto handler;
    const DynValue* local = q.Slot(VM_ReadWord(at, 4));
    if (!local) goto handler;
    const uint32_t kind = local->Kind();
    if (kind == VALUE_REAL || kind == VALUE_BOOL) {
        // push.l starts the steps of loops and conditions. With the level's table in hand its
        // look-up is as cheap as the test for a step.
        if (steps || MayStartFusedStep(at, pc, length)) {
            if (const uint16_t place = LevelSteps().byWord[static_cast<uint32_t>(pc) / 4]) {
                if (const int32_t after = RunFusedSteps<false>(*steps, place, local, sp, q, fused); after >= 0) {
                    pc = after;
                    VM_AFTER_FUSED();
                }
            }
        }
    } else if (kind != VALUE_INT64) {
        goto handler;
    }
    uint8_t* next = sp - sizeof(DynValue);
    VM_StoreEntry(next, VM_LoadEntry(local));
    VM_NEXT(next, true, 8);
}

push:
    if (VM_FirstType(word) == VM_TYPE_VARIABLE) {
        // "push.v" of a local or of an argument starts the steps of loops, conditions and calls
        // as compilers lay them out.
        if (steps || MayStartFusedStep(at, pc, length)) {
            if (const uint16_t place = LevelSteps().byWord[static_cast<uint32_t>(pc) / 4]) {
                stepPlace = place;
                goto fusedStep;
            }
        }
    pushVariable:
        // A local holding an object, which a method call follows.
        if (pc + 8 + kMethodCallBytes <= length && VM_ReadWord(at, 8) == kDupTop) {
            if (const DynValue* local = PushedLocal(word, at, q)) {
                methodAt = at + 8;
                methodArgs = sp;
                methodSelf = *local;
                goto methodCall;
            }
        }
    pushVariableOne:
        if (uint8_t* next = PushLocalAsInt32(word, sp, at, pc, length, q)) VM_NEXT(next, true, 12);
        if (uint8_t* next = PushVariable(word, sp, at, q, frame)) VM_NEXT(next, true, 8);
        if (uint8_t* next = PushLocalObject(word, sp, at, q)) VM_NEXT(next, true, 8);
        if (uint8_t* next = VM_QuickPushProperty(word, sp, at + 4, frame)) VM_NEXT(next, false, 8);
        goto handler;
    }
    if (VM_FirstType(word) == VM_TYPE_DOUBLE) {
        std::memcpy(sp - 8, at + 4, 8);
        VM_NEXT(sp - 8, true, 12);
    }
    if (VM_FirstType(word) == VM_TYPE_INT) {
        std::memcpy(sp - 4, at + 4, 4);
        VM_NEXT(sp - 4, true, 8);
    }
    if (VM_FirstType(word) == VM_TYPE_IMMEDIATE) {
        // "push.i.e": the int32 in the word, as pushi has it.
        const int32_t value = VM_Immediate(word);
        std::memcpy(sp - 4, &value, 4);
        VM_NEXT(sp - 4, true, VM_InstructionSize(word));
    }
    goto handler;

fusedStep: {
    // The fused step at pc, whose place in the level's table is stepPlace: a "push.v" reached it,
    // or a call whose callee starts with it.
    const FusedStep& step = steps->steps[stepPlace];
    if (const DynValue* value = FusedStepValue(step, q)) {
        const int32_t after = step.fromArgument ? RunFusedSteps<true>(*steps, stepPlace, value, sp, q, fused)
                                                : RunFusedSteps<false>(*steps, stepPlace, value, sp, q, fused);
        if (after >= 0) {
            pc = after;
            VM_AFTER_FUSED();
        }
    }
    // None ran: the instruction at pc runs alone ("push.v" without a second look at the table).
    at = code + pc;
    word = VM_ReadWord(at, 0);
    if (VM_Opcode(word) == VM_OP_PUSH) goto pushVariable;
    goto* kByOpcode[VM_Opcode(word)];
}

pushImmediate: {
    const int32_t value = VM_Immediate(word);
    std::memcpy(sp - 4, &value, 4);
    VM_NEXT(sp - 4, true, 4);
}

pushBuiltin: {
    // A fused step here knows the argument it reads; any other read looks the variable up.
    const uint16_t place =
        steps || MayStartFusedStep(at, pc, length) ? LevelSteps().byWord[static_cast<uint32_t>(pc) / 4] : 0;
    const DynValue* argument;
    if (place) {
        const FusedStep& step = steps->steps[place];
        if (step.argument >= g_ScriptArgumentCount || !g_pScriptArguments) goto handler;
        argument = &g_pScriptArguments[step.argument];
        if (const uint32_t kind = argument->Kind(); kind == VALUE_REAL || kind == VALUE_BOOL) {
            if (const int32_t after = RunFusedSteps<true>(*steps, place, argument, sp, q, fused); after >= 0) {
                pc = after;
                VM_AFTER_FUSED();
            }
        } else if (kind != VALUE_INT64) {
            goto handler;
        }
    } else {
        argument = QuickArgument(VM_ReadWord(at, 4));
        if (!argument) goto handler;
    }
    uint8_t* next = sp - sizeof(DynValue);
    VM_StoreEntry(next, VM_LoadEntry(argument));
    VM_NEXT(next, true, VM_InstructionSize(word));
}

pop:
    if (uint8_t* next = StoreLocal(word, sp, at, q)) VM_NEXT(next, false, 8);
    if (uint8_t* next = StoreVariable(word, sp, at, q, frame)) VM_NEXT(next, false, 8);
    goto handler;

conv:
    if (uint8_t* next = QuickConvert(word, sp, q.top)) VM_NEXT(next, true, 4);
    goto handler;

add:
    // Two variables holding reals, as two calls' results are: their sum, and a "ret" of it
    // that follows runs at once. The object model's form (mode 1) gives the same sum of reals.
    if ((word & 0x00FF0E00u) == static_cast<uint32_t>(VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE) << 16 &&
        q.top - sp >= static_cast<ptrdiff_t>(2 * sizeof(DynValue))) {
        uint32_t rightKind, leftKind;
        std::memcpy(&rightKind, sp + offsetof(DynValue, kind), 4);
        std::memcpy(&leftKind, sp + sizeof(DynValue) + offsetof(DynValue, kind), 4);
        static_assert(VALUE_REAL == 0);
        if (((rightKind | leftKind) & KIND_MASK) == VALUE_REAL) {
            double right, left;
            std::memcpy(&right, sp, 8);
            std::memcpy(&left, sp + sizeof(DynValue), 8);
            const double sum = VM_QuickRealAdd(left, right);
            sp = VM_QuickResult(sp + 2 * sizeof(DynValue), false, sum, 0, true);
            pc += 4;
            if (pc + 4 <= length && frame->callDepth > 0) {
                if (const uint32_t next = VM_ReadWord(code, pc);
                    VM_Opcode(next) == VM_OP_RET && ((next >> 16) & 0xFF) == VM_TYPE_VARIABLE) {
                    // The value just pushed, as the return would read it back.
                    returned = DynValue_Real(sum);
                    goto retReturned;
                }
            }
            VM_DISPATCH();
        }
    }
    if (VM_Mode(word) == 0) {
        if (uint8_t* next = VM_QuickArithmeticAt(
                word, sp, q.top, [](double a, double b) { return VM_QuickRealAdd(a, b); },
                [](int32_t a, int32_t b) { return VM_QuickIntAdd(a, b); }))
            VM_NEXT(next, true, 4);
    }
    if (uint8_t* next = VM_QuickModelArithmeticAt(word, sp, q.top)) VM_NEXT(next, true, 4);
    goto handler;

mul:
    if (uint8_t* next = VM_QuickMulAt(word, sp, q.top)) VM_NEXT(next, true, 4);
    goto handler;

mod:
    if (uint8_t* next = VM_QuickModAt(word, sp, q.top)) VM_NEXT(next, false, 4);
    goto handler;

sub:
    if (VM_Mode(word) == 0) {
        if (uint8_t* next = VM_QuickArithmeticAt(
                word, sp, q.top, [](double a, double b) { return VM_QuickRealSub(a, b); },
                [](int32_t a, int32_t b) { return VM_QuickIntSub(a, b); }))
            VM_NEXT(next, true, 4);
    }
    goto handler;

compare:
    if (uint8_t* next = VM_QuickCompareAt(word, sp, q.top)) VM_NEXT(next, true, 4);
    goto handler;

branch:
    if (const int32_t target = BranchTarget(word, pc, length); target >= 0 && CountQuickBranch()) {
        pc = target;
        VM_DISPATCH();
    }
    goto handler;

branchIf:
    if (const int32_t target = BranchTarget(word, pc, length); target >= 0 && q.top - sp >= 4 && CountQuickBranch()) {
        int32_t value;
        std::memcpy(&value, sp, 4);
        sp += 4;
        pc = (value != 0) == (VM_Opcode(word) == VM_OP_BT) ? target : pc + 4;
        VM_DISPATCH();
    }
    goto handler;

call:
    // A script (not script_execute) with the arguments on the level's stack: the call goes
    // straight to the script call, as the handler would. Its size is its word and the
    // script's id. The site remembers the script table's answer; a new level changes nothing
    // the steps after "ran" look at, so the callee's first instruction follows at once.
    if (VM_FirstType(word) == VM_TYPE_INT) {
        const auto id = static_cast<int32_t>(VM_ReadWord(at, 4));
        const int32_t n = VM_Immediate(word);
        if (id >= FUNCTION_ID_SCRIPT_BASE && id < FUNCTION_ID_SCRIPT_EXECUTE && n >= 0 &&
            q.top - sp >= static_cast<ptrdiff_t>(n) * static_cast<ptrdiff_t>(sizeof(DynValue))) {
            callArguments = n;
            callSite = LevelSteps().siteByWord[static_cast<uint32_t>(pc) / 4];
            if (callSite != 0) [[likely]]
                goto callScript;
            LeaveForHandler(frame, pc, 8, sp);
            sp = VM_CallScriptIndexInline(id - FUNCTION_ID_SCRIPT_BASE, n, sp, frame);
            handlerAfter = -1;
            goto ran;
        }
    }
    goto handler;

callScript: {
    // The call at pc of the script the level's call site callSite names, with callArguments
    // arguments on the level's stack. The caller's pc and current instruction go straight into
    // the call record: nothing looks at the frame's before the callee's first handler sets them.
    ScriptCallSite& site = steps->sites[callSite];
    if (!site.Current()) [[unlikely]] {
        LeaveForHandler(frame, pc, 8, sp);
        site.Fill();
    }
    if (CCode* callee = site.code) [[likely]] {
        sp = VM_EnterLevelAt(callee, site.start.buffer, site.start.entry, VM_LevelLocalSlots(callee), callArguments,
                             sp, frame, nullptr, nullptr, pc, pc + 8);
        calleeStart = &site.start;
        goto levelEntered;
    }
    LeaveForHandler(frame, pc, 8, sp);
    sp = VM_CallScriptIndexInline(site.index, callArguments, sp, frame);
    handlerAfter = -1;
    goto ran;
}

levelEntered: {
    // A script level just entered, its call record at sp, which starts as calleeStart says. The
    // caller's table (when it had one in hand) waits in the record for the return.
    if (steps) {
        auto* record = reinterpret_cast<CallRecord*>(sp);
        record->levelSteps = steps;
        record->levelStepsChanges = steps->changes;
    }
    steps = calleeStart->steps;
    if (sp < q.low) [[unlikely]] {
        sp = VM_GrowStackBlock(sp, frame);
        goto levelResume;
    }
    // The callee's level as levelResume would load it: its locals wait to be made. When its code
    // starts with a fused step, the step runs at once.
    code = calleeStart->buffer->m_pData;
    length = calleeStart->buffer->m_Length;
    pc = calleeStart->entry;
    q.top = sp;
    q.slots = nullptr;
    q.slotCount = 0;
    if (calleeStart->entryPlace != 0) {
        stepPlace = calleeStart->entryPlace;
        goto fusedStep;
    }
    VM_DISPATCH();
}

methodCall: {
    // A method call `o.m(...)` laid out as "dup.v 0", "push.v $m$ [-9]", "call.v n" at methodAt,
    // with o's value methodSelf on top (or about to be pushed) and the arguments at methodArgs:
    // when o is an object whose own property m is a function value that callValue would start
    // here, the level starts at once, as the instructions up to the call would start it (the
    // property's read, which reports nothing, leaves what a read of a plain value does).
    // Anything else goes on with the instruction at pc.
    const uint32_t ref = VM_ReadWord(methodAt, 8);
    const uint32_t callWord = VM_ReadWord(methodAt, 12);
    const int32_t n = VM_Immediate(callWord);
    if ((VM_ReadWord(methodAt, 4) & kPushPropertyMask) == kPushProperty && (callWord & kCallValueMask) == kCallValue &&
        (ref & 0xE0000000u) == kScopeInWordNoIndex && n >= 0 &&
        q.top - methodArgs >= static_cast<ptrdiff_t>(n) * static_cast<ptrdiff_t>(sizeof(DynValue)) &&
        methodSelf.Kind() == VALUE_OBJECT && methodSelf.obj) {
        MethodCallSite& site = MethodCallSiteAt(methodAt);
        if (site.at != methodAt || site.ref != ref) [[unlikely]] {
            site.at = methodAt;
            site.ref = ref;
            site.list = nullptr;
            site.bodyList = nullptr;
        }
        if (CCode* callee = site.Callee(methodSelf.obj, frame)) {
            ArrayBoundsError.failed = false;
            const int32_t callAt = static_cast<int32_t>(methodAt - code) + kMethodCallBytes - 4;
            sp = VM_EnterLevelAt(callee, site.start.buffer, site.start.entry, VM_LevelLocalSlots(callee), n,
                                 methodArgs, frame, nullptr, nullptr, callAt, callAt + 4);
            frame->self = methodSelf.obj;
            calleeStart = &site.start;
            goto levelEntered;
        }
    }
    if (methodAt == at) goto dupOne;
    goto pushVariableOne;
}

dup:
    if (word == kDupTop && pc + kMethodCallBytes <= length) {
        // A method call `o.m(...)` with o on top and the arguments beneath it.
        methodAt = at;
        methodArgs = sp + sizeof(DynValue);
        if (q.top - sp >= static_cast<ptrdiff_t>(sizeof(DynValue))) {
            methodSelf = VM_LoadEntry(sp);
            goto methodCall;
        }
    }
dupOne:
    if (uint8_t* next = VM_QuickDupAt(word, sp, q.top)) VM_NEXT(next, true, VM_InstructionSize(word));
    goto handler;

callValue: {
    // A function value whose body is a script that needs no call environment, called with an
    // object as self: the level starts here, as a script call's does, with the value as self.
    // Its locals are made when first read, so the level's own steps need nothing but the table.
    if (VM_FirstType(word) == VM_TYPE_VARIABLE) {
        const int32_t n = VM_Immediate(word);
        if (n >= 0 && q.top - sp >= static_cast<ptrdiff_t>(n + 2) * static_cast<ptrdiff_t>(sizeof(DynValue))) {
            const DynValue function = VM_LoadEntry(sp);
            const DynValue selfValue = VM_LoadEntry(sp + sizeof(DynValue));
            CCode* callee = function.Kind() == VALUE_OBJECT && function.obj && selfValue.Kind() == VALUE_OBJECT
                                ? VM_PlainMethodCode(function.obj)
                                : nullptr;
            if (callee) {
                const int32_t size = VM_InstructionSize(word);
                sp = VM_EnterLevelAt(callee, callee->m_pBytecode, VM_EntryOffset(callee), VM_LevelLocalSlots(callee),
                                     n, sp + 2 * sizeof(DynValue), frame, nullptr, nullptr, pc, pc + size);
                frame->self = selfValue.obj;
                auto* record = reinterpret_cast<CallRecord*>(sp);
                if (steps) {
                    record->levelSteps = steps;
                    record->levelStepsChanges = steps->changes;
                }
                steps = nullptr;
                if (sp < q.low) [[unlikely]] {
                    sp = VM_GrowStackBlock(sp, frame);
                    goto levelResume;
                }
                code = frame->bytecode;
                length = frame->codeLength;
                pc = frame->pc;
                q.top = sp;
                q.slots = nullptr;
                q.slotCount = 0;
                // The callee's table when it is current (else its level makes it when first
                // needed); when its code starts with a fused step, the step runs at once.
                if (const auto* table = static_cast<const FusedSteps*>(callee->m_pBytecode->m_pStepTable.get());
                    table && Fresh(table, code, length, pc)) {
                    steps = table;
                    if (pc < table->length) {
                        if (const uint16_t place = table->byWord[static_cast<uint32_t>(pc) / 4]) {
                            stepPlace = place;
                            goto fusedStep;
                        }
                    }
                }
                VM_DISPATCH();
            }
        }
    }
    // Any other function value's call runs through its handler; a script level it enters keeps
    // the caller's table for the return, as a script call's does.
    const FusedSteps* callerSteps = steps;
    const int32_t depth = frame->callDepth;
    handlerAfter = pc + VM_InstructionSize(word);
    handlerChanges = g_CodeChanges;
    LeaveForHandler(frame, pc, VM_InstructionSize(word), sp);
    sp = VM_DoCall(word, sp, at + 4, frame);
    if (callerSteps && frame->callDepth == depth + 1 && !g_JSException.pendingFlag) {
        frame->callRecord->levelSteps = callerSteps;
        frame->callRecord->levelStepsChanges = callerSteps->changes;
    }
    goto ran;
}

ret:
    // "ret" of a whole value from a called script: the caller finds it where the call's
    // arguments were.
    if (((word >> 16) & 0xFF) != VM_TYPE_VARIABLE || frame->callDepth <= 0) goto handler;
retToCaller:
    returned = VM_LoadEntry(sp);
retReturned: {
    // The "ret" at pc of the value at sp (`returned` holds it), from a called script. The
    // caller's pc comes back from its record. A level that holds more than the value goes to
    // the handler, which releases what lies beneath it.
    if (q.top - sp != static_cast<ptrdiff_t>(sizeof(DynValue))) [[unlikely]] {
        at = code + pc;
        word = VM_ReadWord(at, 0);
        goto handler;
    }
    frame->currentInstruction = pc;
    goto returnToCaller;
}

returnToCaller: {
    // A called level ends, handing `returned` to its caller, with nothing else on its stack
    // (sp at its top, or just below with the value "ret" hands back).
    frame->sp = sp;
    // Ending a level throws nothing and leaves the caller's stack in place; the caller's
    // table, when the call left it in the record, serves again while nothing changed.
    const CallRecord* record = frame->callRecord;
    const auto* callerSteps = static_cast<const FusedSteps*>(record->levelSteps);
    const uint32_t callerChanges = record->levelStepsChanges;
    sp = VM_ReturnToCaller(frame, returned);
    steps = callerChanges == g_CodeChanges ? callerSteps : nullptr;
    // The caller's level as levelResume would load it, on the same stack.
    code = frame->bytecode;
    length = frame->codeLength;
    pc = frame->pc;
    q.LoadLevel(frame);
    VM_DISPATCH();
}

handler:
    // The instruction's handler, as the debugging loop runs it.
    handlerAfter = pc + VM_InstructionSize(word);
    handlerChanges = g_CodeChanges;
    LeaveForHandler(frame, pc, VM_InstructionSize(word), sp);
    sp = g_VMHandlers[VM_HandlerSlot(word)](word, sp, at + 4, frame);

ran:
    g_pVMCurrentFrame = frame;
    if (sp > reinterpret_cast<uint8_t*>(frame->callRecord)) [[unlikely]] sp = VM_StackUnderflow(sp, frame);
    frame->sp = sp;
    if (g_JSException.pendingFlag) [[unlikely]] {
        if (g_JSException.handlerFrame != frame) {
            VM_TakeResult(frame, sp, result);
            return;
        }
        sp = VM_EnterHandler(frame);
        goto levelStart;
    }
    if (frame->pc == handlerAfter && frame->bytecode == code && frame->codeLength == length &&
        reinterpret_cast<const uint8_t*>(frame->callRecord) == q.top && frame->stack + VM_STACK_MARGIN == q.low &&
        handlerChanges == g_CodeChanges) {
        pc = handlerAfter;
        q.LoadLevel(frame);
        VM_DISPATCH();
    }
    goto levelStart;

levelEnd:
    frame->pc = pc;
    // A called level that reaches its code's end with nothing left on its stack hands its caller
    // the real 0, as VM_ResumeCaller would, and the caller goes on as after a "ret".
    if (frame->callDepth > 0 && sp == q.top && !g_JSException.pendingFlag) {
        returned = DynValue_Real(0.0);
        goto returnToCaller;
    }
    frame->sp = sp;
    if (VM_ResumeCaller(frame, &sp)) goto levelStart;
    VM_TakeResult(frame, sp, result);

#undef VM_NEXT
#undef VM_AFTER_FUSED
#undef VM_DISPATCH
}
