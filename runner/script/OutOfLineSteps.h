// The dispatch loop's steps that run out of the loop, so that the loop gains only their call and
// the layout of its other steps moves as little as possible. A built-in call step: "push.v" of
// whole locals (and of at most one constant converted to a variable), then the "call.i" of a
// built-in whose last arguments they are, as compilers lay out `ds_map_find_value(m, k)`,
// perhaps with the "popz.v" of a result the code does not use or a constant added to it. An
// element-into-local step: `k = a[i]`, the element of the array a local holds read into a whole
// local. Each is decoded once into the block's table of fused steps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/Variables.h"
#include "core/Profiler.h"
#include "script/BuiltinCalls.h"
#include "script/Bytecode.h"
#include "script/Exceptions.h"
#include "script/FusedSteps.h"
#include "script/InlineVariableSteps.h"
#include "script/Interpreter.h"
#include "script/QuickNumbers.h"
#include "script/QuickState.h"
#include "script/StepLinks.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace exec_loop {

// "popz.v": the word of a discarded whole value.
constexpr uint32_t kPopDiscardValue = static_cast<uint32_t>(VM_OP_POPZ) << 24 | static_cast<uint32_t>(VM_TYPE_VARIABLE) << 16;

// "add.v.v" of two variables, the typed form or the object model's, as the loop's add step
// takes it.
constexpr uint32_t kAddVariablesMask = 0xFFFF0E00u;
constexpr uint32_t kAddVariables = static_cast<uint32_t>(VM_OP_ADD) << 24 |
                                   static_cast<uint32_t>(VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE) << 16;

// The fields every step run out of the loop sets alike: its op, the first push's operand, the
// stack room it takes and the pc after it. It takes no local's value and goes on to whatever is
// at its pc after, so a chain of other steps that reaches it stops there.
inline void SetOutOfLineStep(FusedStep* step, uint8_t op, uint32_t ref, ptrdiff_t room, int32_t after) {
    step->op = op;
    step->localSlot = kNoSlot;
    step->fromArgument = false;
    step->then = StepThen::Dispatch;
    step->ref = ref;
    step->room = room;
    step->target = -1;
    step->after = after;
}

// Decodes the built-in call step starting at pc (a "push.v" of a whole local) from the words:
// two or three pushes, the first a local's, then "call.i" of a built-in (an id below the
// scripts') taking at least as many arguments as were pushed, the others already on the
// stack; then perhaps "popz.v", or (with no constant among the pushes) a constant pushed,
// converted to a variable and added. False when the words make none.
inline bool DecodeBuiltinCallStep(const uint8_t* code, int32_t pc, int32_t length, FusedStep* step) {
    constexpr uint32_t kPushLocal = static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_VARIABLE << 16 | 0xFFF9u;
    CallStep call{};
    bool constant = false;
    int32_t at = pc;
    while (call.pushes < std::size(call.slots) && at + 8 <= length) {
        if ((VM_ReadWord(code, at) & 0xFF0FFFFFu) == kPushLocal) {
            const uint32_t ref = VM_ReadWord(code, at + 4);
            const uint32_t slot = LocalSlot(ref);
            if ((ref & 0xE0000000u) != kScopeInWordNoIndex || slot >= kConstantPush) return false;
            call.slots[call.pushes++] = static_cast<uint16_t>(slot);
            at += 8;
            continue;
        }
        const int32_t next = at > pc && !constant ? ConvertedConstant(code, at, length, &step->constant) : -1;
        if (next < 0) break;
        constant = true;
        call.slots[call.pushes++] = kConstantPush;
        at = next;
    }
    // A call after one push alone goes as the push and the call's handler go: run as a step it
    // took as many instructions, and more time in paired runs of the text functions.
    if (call.pushes < 2 || at + 8 > length) return false;
    const uint32_t word = VM_ReadWord(code, at);
    const int32_t arguments = VM_Immediate(word);
    const auto id = static_cast<int32_t>(VM_ReadWord(code, at + 4));
    if (VM_Opcode(word) != VM_OP_CALL || VM_FirstType(word) != VM_TYPE_INT || id < 0 || id >= FUNCTION_ID_SCRIPT_BASE ||
        arguments < call.pushes || arguments > 0xFF)
        return false;
    call.arguments = static_cast<uint8_t>(arguments);
    call.beneath = static_cast<uint16_t>((arguments - call.pushes) * static_cast<int32_t>(sizeof(DynValue)));
    call.id = id;
    const int32_t callAt = at;
    at += 8;
    if (at + 4 <= length && VM_ReadWord(code, at) == kPopDiscardValue) {
        call.discard = true;
        at += 4;
    } else if (int32_t add; !constant && (add = ConvertedConstant(code, at, length, &step->constant)) >= 0 &&
                            add + 4 <= length && (VM_ReadWord(code, add) & kAddVariablesMask) == kAddVariables) {
        call.addsConstant = true;
        at = add + 4;
    }
    call.callFromEnd = static_cast<uint8_t>(at - callAt);
    // What the pushes take, with the added constant's.
    SetOutOfLineStep(step, kCallStep, VM_ReadWord(code, pc + 4),
                     static_cast<ptrdiff_t>(call.pushes + (call.addsConstant ? 1 : 0)) *
                         static_cast<ptrdiff_t>(sizeof(DynValue)),
                     at);
    step->call = call;
    return true;
}

// What a step run out of the loop did: the stack pointer it leaves, and the pc to go on at with
// the place of the step there (0 for none); or in pc, kStepNotRun (nothing done: the
// instructions run one by one) or kStepRanCall (a built-in ran, and the loop goes on as after
// any handler, from the frame).
struct StepRun {
    uint8_t* sp;
    int32_t pc;
    uint32_t next;
};
constexpr int32_t kStepNotRun = -1;
constexpr int32_t kStepRanCall = -2;

// The kinds a push of a local copies whole: numbers and script objects (no count kept); a text
// (not a marked one) takes a reference.
constexpr uint32_t kPushedWhole = 1u << VALUE_REAL | 1u << VALUE_BOOL | 1u << VALUE_INT64 | 1u << VALUE_OBJECT;
[[gnu::always_inline]] inline bool PushedWhole(const DynValue& value) {
    const uint32_t kind = value.kind & KIND_MASK;
    return kind < 32 && (kPushedWhole >> kind & 1) != 0;
}
[[gnu::always_inline]] inline bool PushedAsText(const DynValue& value) {
    return value.kind == VALUE_STRING && value.str;
}

// Gives back the references the pushes from `from` up to `top` took: a step that could not
// push every argument leaves nothing changed.
[[gnu::cold, gnu::noinline]] inline void TakeBackPushes(uint8_t* from, const uint8_t* top) {
    for (; from < top; from += sizeof(DynValue)) {
        const DynValue value = VM_LoadEntry(from);
        if (value.kind == VALUE_STRING) --value.str->refCount;
    }
}

// The level's locals' slots as the loop keeps them (QuickState::LoadLevel), read from the frame:
// none while they wait to be made.
struct StepLocals {
    DynValue* slots;
    uint32_t count;

    explicit StepLocals(const VMFrame* frame) {
        const ZUObjectBase* locals = frame->locals;
        slots = locals ? locals->m_pSlots : nullptr;
        count = slots && locals->m_SlotCount > 0 ? static_cast<uint32_t>(locals->m_SlotCount) : 0;
    }
    // The local at the slot, or null outside the slots.
    DynValue* At(uint32_t slot) const { return slot < count ? &slots[slot] : nullptr; }
    bool operator==(const StepLocals&) const = default;
};

// Pushes the call step's N arguments as their pushes would, when each takes its quick path;
// else pushes nothing, changes nothing and answers null.
template <uint32_t N>
[[gnu::always_inline]] inline uint8_t* PushCallArguments(const FusedStep& step, const StepLocals& locals, uint8_t* sp) {
    uint8_t* const from = sp;
    for (uint32_t i = 0; i < N; ++i) {
        sp -= sizeof(DynValue);
        const uint32_t slot = step.call.slots[i];
        if (slot == kConstantPush) [[unlikely]] {
            VM_StoreEntry(sp, DynValue_Real(step.constant));
            continue;
        }
        if (slot >= locals.count) [[unlikely]] {
            TakeBackPushes(sp + sizeof(DynValue), from);
            return nullptr;
        }
        const DynValue* value = &locals.slots[slot];
        if (!PushedWhole(*value)) {
            // A text (not a marked one) takes a reference; nothing else is pushed here.
            if (!PushedAsText(*value)) [[unlikely]] {
                TakeBackPushes(sp + sizeof(DynValue), from);
                return nullptr;
            }
            ++value->str->refCount;
        }
        VM_StoreEntry(sp, VM_LoadEntry(value));
    }
    return sp;
}

// The most arguments a built-in's quick form is given by a call step.
constexpr uint32_t kQuickArguments = 4;

// Runs the built-in's quick form (see BuiltinQuickForm) when the call step's locals hold what
// their pushes would push: it reads copies of them that take no reference, and of the arguments
// already on the stack, which it leaves where they are. When it answers true those are let go of
// and its result takes their place, as the call would leave it: answers the stack pointer then.
// Else (nothing changed) null.
[[gnu::always_inline]] inline uint8_t* RunQuickForm(const FusedStep& step, BuiltinFunctionEntry* entry,
                                                    const StepLocals& locals, uint8_t* sp) {
    const CallStep& call = step.call;
    if (call.arguments > kQuickArguments) return nullptr;
    DynValue args[kQuickArguments];
    // The pushes' arguments come first, the last pushed first.
    for (uint32_t i = 0; i < call.pushes; ++i) {
        const uint32_t slot = call.slots[call.pushes - 1 - i];
        if (slot == kConstantPush) {
            args[i] = DynValue_Real(step.constant);
            continue;
        }
        if (slot >= locals.count) return nullptr;
        const DynValue& value = locals.slots[slot];
        if (!PushedWhole(value) && !PushedAsText(value)) return nullptr;
        args[i] = VM_LoadEntry(&value);
    }
    const uint32_t beneath = call.arguments - call.pushes;
    for (uint32_t i = 0; i < beneath; ++i) args[call.pushes + i] = VM_LoadEntry(sp + i * sizeof(DynValue));
    DynValue result = DynValue_Real(0.0);
    if (!entry->quick(&result, call.arguments, args)) return nullptr;
    Function_SetCurrent(entry);
    VM_ReleaseBuiltinArguments(sp, static_cast<int32_t>(beneath));
    uint8_t* const slot = sp + call.beneath - sizeof(DynValue);
    VM_StoreEntry(slot, result);
    return slot;
}

// Runs the built-in call step when each push would take its quick path (a real, bool, int64,
// text or script object in the local; the stack's room for the pushes, and the other arguments
// on it) and neither the profiler nor script tracing runs. A built-in with a quick form that
// takes the call runs it. Else the pushes copy what they push (a text's reference taken); the
// frame is left as the call's handler would find it, the built-in called as its handler calls
// it, and after it returns the loop goes on at once only where it would after the handler: no
// exception, the level, its code, its stack and its locals as they were. A "popz.v" of a number
// result, or the add of the constant to a real one, runs too.
[[gnu::always_inline]] inline StepRun RunBuiltinCallStep(const FusedSteps& table, const FusedStep& step, uint8_t* sp,
                                                         VMFrame* frame) {
    const CallStep& call = step.call;
    const auto* const top = reinterpret_cast<const uint8_t*>(frame->callRecord);
    const uint8_t* const stack = frame->stack;
    if (sp - (stack + VM_STACK_MARGIN) < step.room || top - sp < call.beneath || g_ProfilerSampling ||
        g_VMTraceScripts)
        return {sp, kStepNotRun, 0};
    const StepLocals locals(frame);
    // The built-in's entry, read each time since the table may grow; the call instruction
    // reports a missing one.
    const auto id = static_cast<unsigned>(call.id);
    BuiltinFunctionEntry* const entry =
        id < static_cast<unsigned>(g_BuiltinFunctions.count) ? &g_BuiltinFunctions.entries[id] : nullptr;
    const int32_t callAt = step.after - call.callFromEnd;
    if (uint8_t* quick; entry && entry->quick && (quick = RunQuickForm(step, entry, locals, sp))) {
        ArrayBoundsError.failed = false;
        sp = quick;
    } else {
        uint8_t* const pushed = call.pushes == 2 ? PushCallArguments<2>(step, locals, sp)
                                                 : PushCallArguments<3>(step, locals, sp);
        if (!pushed) return {sp, kStepNotRun, 0};
        sp = pushed;
        ArrayBoundsError.failed = false;
        const uint32_t changes = g_CodeChanges;
        frame->currentInstruction = callAt;
        frame->pc = callAt + 8;
        frame->sp = sp;
        if (entry && entry->handler && reinterpret_cast<uintptr_t>(sp) % alignof(DynValue) == 0) [[likely]]
            sp = VM_GrowStack(VM_RunBuiltin(entry, call.arguments, sp, frame, true), frame);
        else
            sp = VM_CallBuiltin(call.id, call.arguments, sp, frame);
        // Nothing code runs from changed, so the table and the step are as they were.
        if (g_JSException.pendingFlag || changes != g_CodeChanges || frame->pc != callAt + 8 ||
            frame->bytecode != table.data || frame->codeLength != table.length ||
            reinterpret_cast<const uint8_t*>(frame->callRecord) != top || frame->stack != stack ||
            !(StepLocals(frame) == locals))
            return {sp, kStepRanCall, 0};
    }
    frame->sp = sp;
    if (!call.discard && !call.addsConstant) return {sp, step.after, step.afterPlace};
    // The result: a number "popz.v" drops, or a real the constant is added to. Anything else
    // goes on from the instruction after the call, one by one.
    if (top - sp >= static_cast<ptrdiff_t>(sizeof(DynValue))) {
        const DynValue result = VM_LoadEntry(sp);
        if (call.discard && VM_IsPlainNumber(result)) return {sp + sizeof(DynValue), step.after, step.afterPlace};
        if (call.addsConstant && result.Kind() == VALUE_REAL) {
            const double sum = VM_QuickRealAdd(result.real, step.constant);
            return {VM_QuickResult(sp + sizeof(DynValue), false, sum, 0, true), step.after, step.afterPlace};
        }
    }
    return {sp, callAt + 8, 0};
}

// Decodes the element-into-local step starting at pc from the words: "push.v" of an element of
// a local's array (scope -7, not a built-in), the index on top, then "pop.v.v" into a whole
// local. False when the words make none.
inline bool DecodeElementIntoLocal(const uint8_t* code, int32_t pc, int32_t length, FusedStep* step) {
    constexpr uint32_t kPushLocalScope = static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_VARIABLE << 16 | 0xFFF9u;
    constexpr uint32_t kPopLocalScope = static_cast<uint32_t>(VM_OP_POP) << 24 |
                                        static_cast<uint32_t>(VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE) << 16 | 0xFFF9u;
    if (pc + 16 > length || (VM_ReadWord(code, pc) & 0xFF0FFFFFu) != kPushLocalScope ||
        VM_ReadWord(code, pc + 8) != kPopLocalScope)
        return false;
    const uint32_t arrayRef = VM_ReadWord(code, pc + 4);
    const uint32_t storeRef = VM_ReadWord(code, pc + 12);
    if ((arrayRef & 0xE0000000u) != 0x20000000u || VariableRef{arrayRef}.Id() < BUILTIN_VARIABLE_ID_LIMIT ||
        (storeRef & 0xE0000000u) != kScopeInWordNoIndex)
        return false;
    SetOutOfLineStep(step, kElementIntoLocalStep, arrayRef, 0, pc + 16);
    step->into = {LocalSlot(arrayRef), LocalSlot(storeRef),
                  VariableRef{storeRef}.DropsConfigurable()};
    return true;
}

// Runs the element-into-local step when the push and the store would each take
// their quick path: the index on top lies inside the rows of the array the local holds, and the
// element is a number or a text (not a marked one). The element's copy (a text's reference
// taken) goes into the local, whose old value is let go of; the read makes the local the owner
// of an array that has none.
[[gnu::always_inline]] inline StepRun RunElementIntoLocal(const FusedStep& step, uint8_t* sp, const VMFrame* frame) {
    const ElementIntoLocal& into = step.into;
    const StepLocals locals(frame);
    DynValue* variable = locals.At(into.arraySlot);
    DynValue* local = locals.At(into.storeSlot);
    if (reinterpret_cast<const uint8_t*>(frame->callRecord) - sp < 4 || !variable || !local) return {sp, kStepNotRun, 0};
    int32_t index;
    std::memcpy(&index, sp, 4);
    const DynValue* element = ArrayElement(variable, index);
    if (!element || !PushesInline(*element)) return {sp, kStepNotRun, 0};
    if (!variable->arr->owner) variable->arr->owner = variable;
    DynValue value = VM_LoadEntry(element);
    if (value.kind == VALUE_STRING) ++value.str->refCount;
    if (into.dropsConfigurable) value.flags &= ~uint32_t{2};
    ArrayBoundsError.failed = false;
    VM_FreeValue(local);
    VM_StoreEntry(local, value);
    return {sp + 4, step.after, step.afterPlace};
}

// Runs the step at place `place`, whose op is from kOutOfLineSteps on. It takes nothing of the
// loop's registers but the stack pointer, so that the loop keeps them where they are: what it
// needs of the level it reads from the frame.
[[gnu::noinline]] inline StepRun RunOutOfLineStep(const FusedSteps& table, uint32_t place, uint8_t* sp, VMFrame* frame) {
    const FusedStep& step = table.steps[place];
    if (step.op == kCallStep) return RunBuiltinCallStep(table, step, sp, frame);
    return RunElementIntoLocal(step, sp, frame);
}

}  // namespace exec_loop
