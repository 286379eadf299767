// The dispatch loop's fused steps: a local's or an argument's push with the few instructions
// that follow it as compilers lay out loops, conditions and returns (a constant push, then a
// comparison and branch, or an add, sub, mul or mod stored into a local or left on the stack,
// or the "ret" of the value), decoded once from the words and run as one step when every one
// of its instructions would take its quick path. The table that finds a block's steps by pc and
// links each to the next is in StepLinks.h.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/DynValue.h"
#include "core/InstanceIds.h"
#include "core/ScriptArguments.h"
#include "core/Variables.h"
#include "script/Bytecode.h"
#include "script/InlineVariableSteps.h"
#include "script/QuickNumbers.h"
#include "script/QuickState.h"
#include "script/VMValues.h"

namespace exec_loop {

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
// What an element step alone needs (see kElementStep): the row's and the column's slots
// (kNoSlot for a 1-D index), the 2-D index's row stride, and the array local's slot.
struct ElementStep {
    uint32_t rowSlot;
    uint32_t columnSlot;
    int32_t stride;
    uint32_t arraySlot;
};

// What a step on an instance's variable through an id alone needs (decoded in
// InstanceVariableSteps.cpp, run by RunInstanceVariableStep below): the
// slot of the local holding the id, and the variable's slot in the instance. Its first word, where
// an element step has its row's slot, is kNoSlot: the element step's first test fails on it and
// hands the step on, so that element steps pay nothing for it.
struct InstanceVariableStep {
    uint32_t noRow;
    uint32_t idSlot;
    uint32_t variableSlot;
};

// What a built-in call step alone needs (see kCallStep): the pushes' locals' slots in push
// order (kConstantPush for the constant's, whose real is the step's constant), how many, the
// built-in's id and argument count, the stack bytes of the arguments already pushed, the bytes
// from the call's word to the step's end, and what the step does with the result: a "popz.v"
// of it, or the step's constant added to it.
struct CallStep {
    uint16_t slots[3];
    uint8_t pushes;
    uint8_t arguments;
    int32_t id;
    uint16_t beneath;
    uint8_t callFromEnd;
    bool discard : 1;
    bool addsConstant : 1;
};
static_assert(sizeof(CallStep) <= 16, "a call step's part fits in the room of the fields it has no use for");
constexpr uint16_t kConstantPush = 0xFFFF;

// What an element-into-local step alone needs (see kElementIntoLocalStep): the array local's
// slot, the stored local's, and whether the store drops the configurable flag.
struct ElementIntoLocal {
    uint32_t arraySlot;
    uint32_t storeSlot;
    bool dropsConfigurable;
};

struct FusedStep {
    uint32_t localSlot;  // the pushed local's slot; kNoSlot for "push.b"
    uint32_t ref;        // the pushed variable's operand
    double constant;
    ptrdiff_t room;      // the stack bytes the pushes take
    int32_t target;      // the taken branch's target; -1 when an add or sub has no closing "b"
    int32_t after;       // the pc after the step when no branch is taken
    union {
        struct {
            uint32_t storeSlot;  // the add's or sub's store: the local's slot; kPushResult when none (and for "ret")
            int32_t callArguments;  // a call that follows: its argument count
            int32_t kind;        // the comparison's kind
        };
        // An element step's own part, in the room of the fields it has no use for.
        ElementStep element;
        InstanceVariableStep instance;
        // A built-in call step's own part, and an element-into-local step's, the same way.
        CallStep call;
        ElementIntoLocal into;
    };
    uint16_t site;       // a call that follows: its place among the block's call sites
    // The places of the steps at the target and at the pc after (0 for none): the next step
    // comes from the one before it, not from a look-up by its pc.
    uint16_t targetPlace;
    uint16_t afterPlace;
    bool fromArgument;   // pushed by "push.b" of a plain argument read
    int8_t argument;     // then the argument it reads (the registry's mark when decoded)
    uint8_t op;          // VM_OP_SET, VM_OP_ADD, VM_OP_SUB or VM_OP_RET
    StepThen then;       // what follows at the pc after
    bool onTrue;         // the comparison's branch is "bt"
    StepLink targetLink;
    StepLink afterLink;
    // An element step's 2-D index layout, and its add or sub of the constant.
    bool wide;
    uint8_t elementOp;
    // An element step that is a step on an instance's variable (its `instance` part) instead.
    bool throughId;
};
// 64 bytes, so that a step's place finds it with a shift. The table is not aligned to cache
// lines: so aligned, the two steps of a counting loop ran a third slower in paired runs.
static_assert(sizeof(FusedStep) == 64, "a fused step is 64 bytes");
constexpr uint32_t kPushResult = 0xFFFFFFFFu;
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

// The slot of a local's operand (as QuickState::Slot finds it).
constexpr uint32_t LocalSlot(uint32_t ref) { return (ref & 0x0FFFFFFFu) - 100000u; }

// The op of an element step: `a[i] = a[i] + c` or `g[i, j] = g[i, j] + c` (or "-") on an array
// a local holds, i and j whole locals, laid out as compilers lay it out: the index, "push.v" of
// the element, the constant pushed and converted to a variable, "add.v.v" or "sub.v.v", the same
// index again and "pop.v.v" of the element. It runs alone, not in a chain of steps (its
// localSlot is kNoSlot, so that a chain reaching it stops there), and goes on to the step after it.
constexpr uint8_t kElementStep = VM_OP_POP;

// Decodes the element steps' kin on an instance's variable through an id (InstanceVariableSteps.cpp).
bool DecodeInstanceVariableStep(const uint8_t* code, int32_t pc, int32_t length, FusedStep* step);
// The ops of the steps that run out of the loop (see OutOfLineSteps.h), which no instruction
// has: from kOutOfLineSteps on. A built-in call step: pushes of whole locals (and of at most one
// constant) then the "call.i" of a built-in they give the last arguments of, perhaps with what
// follows it done with its result; an element-into-local step: "push.v" of an element of the
// array a local holds, the index on top, then "pop.v.v" of it into a whole local. Each runs
// alone too (no chain takes them), and goes on to the step after it.
constexpr uint8_t kOutOfLineSteps = 0xF0;
constexpr uint8_t kCallStep = 0xF0;
constexpr uint8_t kElementIntoLocalStep = 0xF1;

// Decodes the fused step starting at pc (a "push.l" or "push.b" of a variable) from the words;
// false when the words make none.
bool DecodeFusedStep(const uint8_t* code, int32_t pc, int32_t length, FusedStep* step);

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

// The value when it holds a bool, else null: out of line, so that the test for a real, which
// loops' counters hold, stays one branch wherever the compiler lays the steps out.
[[gnu::cold, gnu::noinline]] inline const DynValue* FusedStepBool(const DynValue* value) {
    return value->Kind() == VALUE_BOOL ? value : nullptr;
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
    if (value->Kind() == VALUE_REAL) [[likely]]
        return value;
    return FusedStepBool(value);
}

// Where a fused step goes on: the instruction after it, or its branch's target, with the place
// and link of each.
[[gnu::always_inline]] inline int32_t FusedStepAfter(const FusedStep& step, uint32_t& next, StepLink& link) {
    next = step.afterPlace;
    link = step.afterLink;
    return step.after;
}

[[gnu::always_inline]] inline int32_t FusedStepTarget(const FusedStep& step, uint32_t& next, StepLink& link) {
    next = step.targetPlace;
    link = step.targetLink;
    return step.target;
}

// Runs the step when each of its instructions would take its quick path: the local holds a real
// or a bool that converts to an instance's id inline, an instance of that id lives (marked
// destroyed it does not), the variable lies in its slots and holds a real. The store keeps the
// variable's attributes, as a store of a real into an instance's own variable does. Answers the
// pc after it, else -1 with nothing changed (the instructions then run one by one and report
// what they report). Inlined into the element step's run, which then keeps the form the compiler
// gives it when it calls nothing.
inline int32_t RunInstanceVariableStep(const FusedStep& step, const QuickState& q, uint32_t& next, StepLink& link) {
    const InstanceVariableStep& through = step.instance;
    int32_t id;
    if (through.idSlot >= q.slotCount || !QuickVariableToInt32(q.slots[through.idSlot], &id) ||
        id < TARGET_INSTANCE_ID_BASE)
        return -1;
    CInstance* instance = InstanceMap_FindQuick(id);
    if (!instance || instance->m_MarkedDestroyed || !instance->m_pSlots ||
        through.variableSlot >= static_cast<uint32_t>(instance->m_SlotCount))
        return -1;
    DynValue* variable = &instance->m_pSlots[through.variableSlot];
    if (variable->Kind() != VALUE_REAL) return -1;
    const double result = step.elementOp == VM_OP_ADD ? VM_QuickRealAdd(variable->real, step.constant)
                                                      : VM_QuickRealSub(variable->real, step.constant);
    constexpr uint32_t kAttributes = PROP_ENUMERABLE | PROP_CONFIGURABLE | PROP_WRITABLE;
    DynValue stored = DynValue_Real(result);
    stored.flags = variable->flags & kAttributes;
    g_VariableNotFound = false;
    ArrayBoundsError.failed = false;
    *variable = stored;
    return FusedStepAfter(step, next, link);
}

// Runs the element step when each of its instructions would take its quick path: the row's and
// column's locals hold reals or bools that convert to int32 inline, the element lies
// inside the array's rows and holds a real, and the array is the local's own to write (the read
// makes the local the owner of an array that has none, as the element's push does). Answers the
// pc after it, else -1 with nothing changed (the instructions then run one by one, and report
// what they report). Kept out of line, so that the chains of the other steps keep their registers.
[[gnu::noinline]] inline int32_t RunElementStep(const FusedStep& step, const QuickState& q, uint32_t& next,
                                                StepLink& link) {
    const ElementStep& element = step.element;
    int32_t index;
    if (element.rowSlot >= q.slotCount || !QuickVariableToInt32(q.slots[element.rowSlot], &index)) [[unlikely]]
        return step.throughId ? RunInstanceVariableStep(step, q, next, link) : -1;
    if (element.columnSlot != kNoSlot) {
        int32_t column;
        if (element.columnSlot >= q.slotCount || !QuickVariableToInt32(q.slots[element.columnSlot], &column)) return -1;
        index = PackedIndex(index, column, element.stride, step.wide);
    }
    if (element.arraySlot >= q.slotCount) return -1;
    DynValue* variable = &q.slots[element.arraySlot];
    DynValue* value = ArrayElement(variable, index);
    if (!value || value->Kind() != VALUE_REAL) return -1;
    SharedArray* record = variable->arr;
    if (!record->owner) {
        record->owner = variable;
    } else if (record->owner != variable && record->refCount > 1) {
        // Shared with another holder: the store's handler copies it first.
        return -1;
    }
    const double result = step.elementOp == VM_OP_ADD ? VM_QuickRealAdd(value->real, step.constant)
                                                      : VM_QuickRealSub(value->real, step.constant);
    ArrayBoundsError.failed = false;
    *value = DynValue_Real(result);
    return FusedStepAfter(step, next, link);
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
        // "<", the loops' comparison, without the look-up of the kind. The object model's kinds
        // take reals only (a bool goes to the whole comparison).
        bool holds;
        if (step.kind == 1) [[likely]] {
            holds = left - step.constant < -g_MathEpsilon;
        } else if (step.kind < 7) {
            holds = VM_SetKindHolds(step.kind, left - step.constant);
        } else {
            if (value->Kind() != VALUE_REAL) return -1;
            holds = VM_ModelKindHolds(step.kind, left, step.constant);
        }
        if (!CountQuickBranch(branches)) return -1;
        if (holds == step.onTrue) {
            return FusedStepTarget(step, next, link);
        }
        return FusedStepAfter(step, next, link);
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
            return FusedStepAfter(step, next, link);
        }
        // As the add or sub leaves it: a variable holding the real (the room was tested above).
        sp = VM_QuickResult(sp, false, result, 0, true);
        return FusedStepAfter(step, next, link);
    }
    DynValue* store = &q.slots[step.storeSlot];
    if (store->Kind() - 1u < 3u) return -1;
    ArrayBoundsError.failed = false;
    *store = DynValue_Real(result);
    if (step.target >= 0 && CountQuickBranch(branches)) return FusedStepTarget(step, next, link);
    return FusedStepAfter(step, next, link);
}

// A constant pushed at pc and converted to a variable ("push.i.e", "push.i" or "push.d", then its
// "conv" to a variable), as compilers lay out a switch's case or the number added to an element:
// its real, and the pc after the conversion; -1 for anything else.
[[gnu::always_inline]] inline int32_t ConvertedConstant(const uint8_t* code, int32_t pc, int32_t length, double* constant) {
    if (pc + 4 > length) return -1;
    const uint32_t push = VM_ReadWord(code, pc);
    uint32_t entryType;
    if (VM_Opcode(push) == VM_OP_PUSH_I) {
        *constant = VM_Immediate(push);
        entryType = VM_TYPE_INT;
        pc += 4;
    } else if ((push & 0xFF0F0000u) == (static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_INT << 16) && pc + 8 <= length) {
        int32_t value;
        std::memcpy(&value, code + pc + 4, 4);
        *constant = value;
        entryType = VM_TYPE_INT;
        pc += 8;
    } else if ((push & 0xFF0F0000u) == (static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_DOUBLE << 16) &&
               pc + 12 <= length) {
        std::memcpy(constant, code + pc + 4, 8);
        entryType = VM_TYPE_DOUBLE;
        pc += 12;
    } else {
        return -1;
    }
    if (pc + 4 > length) return -1;
    const uint32_t conv = VM_ReadWord(code, pc);
    if (VM_Opcode(conv) != VM_OP_CONV || VM_Mode(conv) != 0 ||
        ((conv >> 16) & 0xFF) != (VM_TYPE_VARIABLE << 4 | entryType))
        return -1;
    return pc + 4;
}

// At pc a "dup.v 0" of the real `value` on top that starts a switch's tests of its cases as
// compilers lay them out: for each case "dup.v 0", the case's number pushed and converted to a
// variable, "set.v.v" of kind 3 ("==") and "bt" to the case. Runs the tests one after another
// while they are such tests of numbers and the stack has the room their pushes take, each
// counting its branch: answers the pc of the case whose test holds, else the pc after the last
// test run (where the instructions go on one by one), or -1 when none ran. The value stays on
// top, as the tests leave it.
inline int32_t RunSwitchTests(const uint8_t* code, int32_t pc, int32_t length, double value, uint8_t* sp,
                              const QuickState& q) {
    constexpr uint32_t kDup = static_cast<uint32_t>(VM_OP_DUP) << 24 | static_cast<uint32_t>(VM_TYPE_VARIABLE) << 16;
    constexpr uint32_t kEqual = static_cast<uint32_t>(VM_OP_SET) << 24 |
                                static_cast<uint32_t>(VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE) << 16 | 3u << 8;
    if (sp - q.low < static_cast<ptrdiff_t>(2 * sizeof(DynValue))) return -1;
    int32_t ran = -1;
    while (pc + 4 <= length && VM_ReadWord(code, pc) == kDup) {
        double constant;
        const int32_t set = ConvertedConstant(code, pc + 4, length, &constant);
        if (set < 0 || set + 8 > length || VM_ReadWord(code, set) != kEqual) break;
        const uint32_t branch = VM_ReadWord(code, set + 4);
        if (VM_Opcode(branch) != VM_OP_BT) break;
        const int32_t target = BranchTarget(branch, set + 4, length);
        if (target < 0 || !CountQuickBranch()) break;
        if (VM_SetKindHolds(3, value - constant)) return target;
        pc = set + 8;
        ran = pc;
    }
    return ran;
}

// "push.v" of an element of the array a local or self's own variable holds (the index on top),
// the element a real, followed by a constant converted to a variable and "add.v.v" or "sub.v.v"
// (the typed form or the object model's): the real variable of the sum or difference in place
// of the index, as the instructions leave it, with the pc after them in *after. Null for
// anything else.
[[gnu::always_inline]] inline uint8_t* PushElementWithConstant(uint32_t word, uint8_t* sp, const uint8_t* code, int32_t pc,
                                                             int32_t length, const QuickState& q, const VMFrame* frame,
                                                             int32_t* after) {
    constexpr uint32_t kPair = static_cast<uint32_t>(VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE) << 16;
    const uint8_t* at = code + pc;
    // A constant's push next, the first thing told apart.
    if (pc + 12 > length) return nullptr;
    if (const uint8_t next = VM_Opcode(VM_ReadWord(at, 8)); next != VM_OP_PUSH_I && next != VM_OP_PUSH) return nullptr;
    const uint32_t ref = VM_ReadWord(at, 4);
    if ((ref & 0x80000000u) != 0 || q.top - sp < 4 || sp - q.low < static_cast<ptrdiff_t>(2 * sizeof(DynValue)))
        return nullptr;
    double constant;
    const int32_t opAt = ConvertedConstant(code, pc + 8, length, &constant);
    if (opAt < 0 || opAt + 4 > length) return nullptr;
    const uint32_t op = VM_ReadWord(code, opAt);
    if ((VM_Opcode(op) != VM_OP_ADD && VM_Opcode(op) != VM_OP_SUB) || (op & 0x00FF0E00u) != kPair) return nullptr;
    DynValue* variable = ScopeVariable(word, ref, q, frame);
    if (!variable) return nullptr;
    int32_t index;
    std::memcpy(&index, sp, 4);
    const DynValue* element = ArrayElement(variable, index);
    if (!element || element->Kind() != VALUE_REAL) return nullptr;
    // A read makes the variable the owner of an array that has none.
    if (!variable->arr->owner) variable->arr->owner = variable;
    const double result = VM_Opcode(op) == VM_OP_ADD ? VM_QuickRealAdd(element->real, constant)
                                                     : VM_QuickRealSub(element->real, constant);
    ArrayBoundsError.failed = false;
    *after = opAt + 4;
    return VM_QuickResult(sp + 4, false, result, 0, true);
}

// False when no fused step can start at pc: every one has a constant push, a "ret" or (an
// element step) the index's "conv.v.i" as its second instruction. Spares the table's look-up
// for the pushes that start none.
inline bool MayStartFusedStep(const uint8_t* at, int32_t pc, int32_t length) {
    if (pc + 12 > length) return false;
    const uint32_t second = VM_ReadWord(at, 8);
    const uint8_t opcode = VM_Opcode(second);
    return opcode == VM_OP_PUSH_I || opcode == VM_OP_PUSH || opcode == VM_OP_RET ||
           (second & kConvToInt32Mask) == kConvToInt32;
}

}  // namespace exec_loop
