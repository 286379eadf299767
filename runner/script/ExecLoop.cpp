// The plain dispatch loop. Loads, stores, constants, add, sub, typed comparisons and branches on
// plain numbers and whole locals, "dup" of the top entry, and a method call's loads of objects
// and properties run inline, taking exactly the quick paths their handlers take first; anything
// else goes to the handler. An inline step observes and changes nothing
// but the value stack, the local it stores to and the branch count, so pc, the current
// instruction and the frame's stack pointer are written only before a handler runs and when
// the code ends: wherever a handler, an error report or the debugger could look at them they
// are what the instruction-by-instruction loop leaves.
//
// The loop's parts each have a file of their own: what the steps keep in registers
// (QuickState.h), the inline steps on variables (InlineVariableSteps.h), the fused steps
// (FusedSteps.h), the table that links each fused step to the next (StepLinks.h), and the call
// sites that link a call to the level it starts (CallSites.h). A call of a script whose code starts
// with fused steps on its arguments runs them before it makes the level, and makes none when
// they end in the script's return of a number.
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
#include "core/Profiler.h"
#include "core/ScriptArguments.h"
#include "core/Variables.h"
#include "script/ArgumentsReach.h"
#include "script/Breakpoints.h"
#include "script/Bytecode.h"
#include "script/CallLevels.h"
#include "script/CallSites.h"
#include "script/Exceptions.h"
#include "script/FusedSteps.h"
#include "script/HandlerEntry.h"
#include "script/InlineVariableSteps.h"
#include "script/Interpreter.h"
#include "script/ObjectCreation.h"
#include "script/ObjectScopeInstructions.h"
#include "script/OutOfLineSteps.h"
#include "script/QuickLocals.h"
#include "script/QuickNumbers.h"
#include "script/QuickObjectSteps.h"
#include "script/QuickState.h"
#include "script/ScriptObject.h"
#include "script/StepLinks.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace {
namespace KW_LOCAL {

using namespace exec_loop;

// The method call sites, by the address of their "dup.v 0".
MethodCallSite g_MethodCallSites[128];
inline MethodCallSite& MethodCallSiteAt(const uint8_t* at) {
    return g_MethodCallSites[(reinterpret_cast<uintptr_t>(at) >> 2) & (std::size(g_MethodCallSites) - 1)];
}

// The property read sites, by the address of their "push.v".
PropertyReadSite g_PropertyReadSites[256];
inline PropertyReadSite& PropertyReadSiteAt(const uint8_t* at) {
    return g_PropertyReadSites[(reinterpret_cast<uintptr_t>(at) >> 2) & (std::size(g_PropertyReadSites) - 1)];
}

// The opcodes the loop may run inline, by opcode: a dense index into the loop's table of steps
// (the opcodes themselves are too sparse for one).
enum class InlineStep : uint8_t {
    None, PushLocal, Push, PushImmediate, PushBuiltin, Pop, Convert, Add, Sub, Mul, Mod, Compare, Branch, BranchIf, Call, Return,
    Dup, CallValue, PopDiscard
};
constexpr auto kInlineSteps = [] {
    using enum InlineStep;
    constexpr std::pair<uint8_t, InlineStep> kOpcodes[] = {
        {VM_OP_PUSH_L, PushLocal}, {VM_OP_PUSH, Push},   {VM_OP_PUSH_I, PushImmediate}, {VM_OP_PUSH_B, PushBuiltin},
        {VM_OP_POP, Pop},          {VM_OP_CONV, Convert},   {VM_OP_ADD, Add},     {VM_OP_MUL, Mul},   {VM_OP_MOD, Mod},     {VM_OP_SUB, Sub},              {VM_OP_SET, Compare},
        {VM_OP_B, Branch},         {VM_OP_BT, BranchIf}, {VM_OP_BF, BranchIf},          {VM_OP_CALL, Call},
        {VM_OP_RET, Return},       {VM_OP_DUP, Dup},     {VM_OP_CALLV, CallValue}, {VM_OP_POPZ, PopDiscard}};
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
    using namespace exec_loop;
    // By InlineStep.
    static const void* const kStepLabels[] = {&&handler, &&pushLocal, &&push,    &&pushImmediate, &&pushBuiltin,
                                              &&pop,     &&conv,      &&add,       &&sub,     &&mul,    &&mod,     &&compare,       &&branch,
                                              &&branchIf, &&call,     &&ret,       &&dup,     &&callValue, &&popDiscard};
    static_assert(std::size(kStepLabels) == static_cast<size_t>(InlineStep::PopDiscard) + 1);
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
// A script level just entered, its call record at sp, which starts as calleeStart says: the
// caller's table (when it had one in hand) waits in the record for the return, and the callee's
// level is loaded as levelResume would load it (its locals wait to be made), but its pc.
#define VM_CALLEE_TABLES()                                             \
    do {                                                               \
        if (steps) {                                                   \
            auto* record_ = reinterpret_cast<CallRecord*>(sp);         \
            record_->levelSteps = steps;                               \
            record_->levelStepsChanges = steps->changes;               \
        }                                                              \
        steps = calleeStart->steps;                                    \
    } while (false)
#define VM_CALLEE_LEVEL()                                              \
    do {                                                               \
        VM_CALLEE_TABLES();                                            \
        code = calleeStart->buffer->m_pData;                           \
        length = calleeStart->buffer->m_Length;                        \
        q.top = sp;                                                    \
        q.slots = nullptr;                                             \
        q.slotCount = 0;                                               \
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
        if (VM_Immediate(word) == VM_SCOPE_PROPERTY) {
            // A property of the object on top, found where this site found it last (none of the
            // steps below reads one).
            if (uint8_t* next = PropertyReadSiteAt(at).Push(word, sp, at, q.top, frame)) VM_NEXT(next, false, 8);
            goto handler;
        }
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
        // A local converted to an int32 (an index), perhaps a 2-D one; an array element.
        if (pc + 12 <= length && (VM_ReadWord(at, 8) & kConvToInt32Mask) == kConvToInt32) {
            if (int32_t size; uint8_t* next = PushTwoDimensionalIndex(word, sp, at, pc, length, q, &size)) {
                // The index leaves room on the stack for what follows it, which runs at once when
                // it is what usually follows a 2-D index: the element's read with a number added
                // and the same index again for its store, or the element's store. Each runs as
                // its own step would (no fused step starts at any of them), and where one cannot
                // the instructions go on from there.
                sp = next;
                pc += size;
                goto twoDimensionalIndexDone;
            }
            if (uint8_t* next = PushLocalAsInt32(word, sp, at, pc, length, q)) VM_NEXT(next, true, 12);
        } else if ((VM_ReadWord(at, 4) & 0x80000000u) == 0) {
            if (int32_t after; uint8_t* next = PushElementWithConstant(word, sp, code, pc, length, q, frame, &after)) {
                sp = next;
                pc = after;
                VM_DISPATCH();
            }
        }
        if (uint8_t* next = PushVariable(word, sp, at, q, frame)) VM_NEXT(next, true, 8);
        if (uint8_t* next = PushLocalObject(word, sp, at, q)) VM_NEXT(next, true, 8);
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

twoDimensionalIndexDone:
    if (pc + 8 <= length) {
        // The index on top and the instructions that made it, which end at pc.
        const uint8_t* indexAt = at;
        const auto indexSize = static_cast<size_t>(code + pc - at);
        int32_t index;
        std::memcpy(&index, sp, 4);
        at = code + pc;
        word = VM_ReadWord(at, 0);
        if ((word & 0xFF0F0000u) == (static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_VARIABLE << 16)) {
            int32_t after;
            uint8_t* next = PushElementWithConstant(word, sp, code, pc, length, q, frame, &after);
            if (!next) VM_DISPATCH();
            sp = next;
            pc = after;
            if (pc + 12 > length) VM_DISPATCH();
            at = code + pc;
            word = VM_ReadWord(at, 0);
            if ((word & 0xFF0F0000u) != (static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_VARIABLE << 16) ||
                (VM_ReadWord(at, 8) & kConvToInt32Mask) != kConvToInt32)
                VM_DISPATCH();
            if (pc + static_cast<int32_t>(indexSize) <= length && sp - q.low >= 8 &&
                std::memcmp(at, indexAt, indexSize) == 0) {
                // The same instructions over the same locals, which the element's read and the
                // add left as they were: the same index.
                ArrayBoundsError.failed = false;
                sp -= 4;
                std::memcpy(sp, &index, 4);
                pc += static_cast<int32_t>(indexSize);
            } else {
                int32_t size;
                next = PushTwoDimensionalIndex(word, sp, at, pc, length, q, &size);
                if (!next) VM_DISPATCH();
                sp = next;
                pc += size;
            }
            if (pc + 8 > length) VM_DISPATCH();
            at = code + pc;
            word = VM_ReadWord(at, 0);
        }
        if (VM_Opcode(word) == VM_OP_POP) {
            if (uint8_t* next = StoreVariable(word, sp, at, q, frame)) VM_NEXT(next, false, 8);
        }
    }
    VM_DISPATCH();

fusedStep: {
    // The fused step at pc, whose place in the level's table is stepPlace: a "push.v" reached it,
    // or a call whose callee starts with it.
    const FusedStep& step = steps->steps[stepPlace];
    if (step.op == kElementStep) {
        // An element added to in place (a step that pushes no value, so no chain runs it), then
        // the step after it, if any.
        uint32_t next;
        StepLink link;
        if (sp - q.low >= step.room) {
            if (const int32_t after = RunElementStep(step, q, next, link); after >= 0) {
                pc = after;
                if (next != 0) {
                    stepPlace = static_cast<uint16_t>(next);
                    goto fusedStep;
                }
                VM_DISPATCH();
            }
        }
    } else if (step.op >= kOutOfLineSteps) [[unlikely]] {
        goto outOfLineStep;
    }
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
    // A property of an object on the stack (scope -9) first: none of the other stores takes one.
    if (VM_Immediate(word) == VM_SCOPE_PROPERTY) {
        if (uint8_t* next = VM_QuickPopProperty(word, sp, at + 4, frame)) VM_NEXT(next, false, 8);
    }
    if (uint8_t* next = StoreLocal(word, sp, at, q)) VM_NEXT(next, false, 8);
    if (uint8_t* next = StoreLocalText(word, sp, at, q)) VM_NEXT(next, false, 8);
    if (uint8_t* next = StoreVariable(word, sp, at, q, frame)) VM_NEXT(next, false, 8);
    if (uint8_t* next = StoreQuickBuiltin(word, sp, at, q, frame)) VM_NEXT(next, false, 8);
    goto handler;

popDiscard:
    // "popz.v" of a plain number, as a switch leaves its value: nothing to free.
    if (word == kPopDiscardValue && q.top - sp >= static_cast<ptrdiff_t>(sizeof(DynValue)) &&
        VM_IsPlainNumber(VM_LoadEntry(sp)))
        VM_NEXT(sp + sizeof(DynValue), false, 4);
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
    if (uint8_t* next = VM_QuickModelArithmeticAt(word, sp, q.top)) VM_NEXT(next, true, 4);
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
    // The object model's form on plain numbers, as its handler takes it first.
    if (uint8_t* next = VM_QuickModelArithmeticAt(word, sp, q.top)) VM_NEXT(next, true, 4);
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
        // "@@This@@" (the object model's `this`): self as an object value, as its routine
        // answers.
        if (n == 0 && id >= 0 && id < FUNCTION_ID_SCRIPT_BASE && !g_ProfilerSampling) {
            if (BuiltinFunctionEntry* entry = Function_GetEntry(id);
                entry && entry->handler == reinterpret_cast<BuiltinHandler>(&JS_This)) {
                Function_SetCurrent(entry);
                const DynValue self = JS_ObjectValue(static_cast<ZUObjectBase*>(frame->self));
                uint8_t* next = sp - sizeof(DynValue);
                VM_StoreEntry(next, self);
                // `this.p`, or `this.p op= v` ("dup.v 0" first, no method call after the read): the
                // property's read that follows runs at once, as the steps one by one would run it.
                if (next - sizeof(DynValue) >= q.low && pc + 16 <= length) {
                    const uint8_t* readAt = at + 8;
                    uint8_t* object = next;
                    uint32_t read = VM_ReadWord(readAt, 0);
                    if (read == kDupTop && pc + 8 + kMethodCallBytes <= length &&
                        (VM_ReadWord(readAt, 4) & kPushPropertyMask) == kPushProperty &&
                        (VM_ReadWord(readAt, kMethodCallBytes - 4) & kCallValueMask) != kCallValue) {
                        object -= sizeof(DynValue);
                        VM_StoreEntry(object, self);
                        readAt += 4;
                        read = VM_ReadWord(readAt, 0);
                    }
                    if ((read & kPushPropertyMask) == kPushProperty) {
                        if (uint8_t* after = PropertyReadSiteAt(readAt).Push(read, object, readAt, q.top, frame)) {
                            sp = after;
                            pc = static_cast<int32_t>(readAt - code) + 8;
                            VM_DISPATCH();
                        }
                    }
                }
                VM_NEXT(next, true, 8);
            }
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
        calleeStart = &site.start;
        // A callee whose code starts with fused steps on its arguments runs them first, its level
        // not made yet (nothing the steps do looks at it). When they end in its "ret" of a
        // number, the level would have held nothing else: the call ends there, as its return
        // would end it, and no level is made at all. Otherwise the level is made now, just as
        // it would have been, and the steps' stack and pc carry on in it.
        if (const uint16_t place = calleeStart->entryPlace;
            place != 0 && reinterpret_cast<uintptr_t>(sp) % alignof(DynValue) == 0 && !g_ProfilerSampling &&
            !g_VMTraceScripts) {
            // The callee's arguments as its steps read them; its stack starts below its record.
            DynValue* const callerArguments = g_pScriptArguments;
            const int32_t callerArgumentCount = g_ScriptArgumentCount;
            g_pScriptArguments = reinterpret_cast<DynValue*>(sp);
            g_ScriptArgumentCount = callArguments;
            uint8_t* const calleeTop = sp - sizeof(CallRecord);
            const QuickState calleeState{calleeTop, q.low, nullptr, 0};
            // The first step's argument, read as its push would read it (here rather than through
            // FusedStepValue, which the compiler then lays out worse for the loops' steps).
            const FusedStep& entryStep = calleeStart->steps->steps[place];
            const DynValue* value = nullptr;
            if (entryStep.fromArgument && entryStep.argument >= 0 && entryStep.argument < callArguments) {
                value = reinterpret_cast<const DynValue*>(sp) + entryStep.argument;
                if (value->Kind() != VALUE_REAL && value->Kind() != VALUE_BOOL) value = nullptr;
            }
            if (value) {
                uint8_t* calleeSp = calleeTop;
                if (const int32_t after =
                        RunFusedSteps<true>(*calleeStart->steps, place, value, calleeSp, calleeState, fused);
                    after >= 0) {
                    if (fused && fused->then == StepThen::Return &&
                        calleeTop - calleeSp == static_cast<ptrdiff_t>(sizeof(DynValue))) {
                        returned = VM_LoadEntry(calleeSp);
                        g_pScriptArguments = callerArguments;
                        g_ScriptArgumentCount = callerArgumentCount;
                        VM_ReleaseEntries(sp, callArguments);
                        sp = VM_PlaceResult(sp, callArguments, returned);
                        pc += 8;
                        VM_DISPATCH();
                    }
                    sp = VM_EnterLevelAt(callee, calleeStart->buffer, calleeStart->entry, VM_LevelLocalSlots(callee),
                                         callArguments, sp, frame, nullptr, nullptr, pc, pc + 8);
                    VM_CALLEE_LEVEL();
                    sp = calleeSp;
                    pc = after;
                    VM_AFTER_FUSED();
                }
            }
            g_pScriptArguments = callerArguments;
            g_ScriptArgumentCount = callerArgumentCount;
        }
        sp = VM_EnterLevelAt(callee, site.start.buffer, site.start.entry, VM_LevelLocalSlots(callee), callArguments,
                             sp, frame, nullptr, nullptr, pc, pc + 8);
        goto levelEntered;
    }
    LeaveForHandler(frame, pc, 8, sp);
    sp = VM_CallScriptIndexInline(site.index, callArguments, sp, frame);
    handlerAfter = -1;
    goto ran;
}

levelEntered: {
    // A script level just entered, its call record at sp, which starts as calleeStart says.
    if (sp < q.low) [[unlikely]] {
        VM_CALLEE_TABLES();
        sp = VM_GrowStackBlock(sp, frame);
        goto levelResume;
    }
    VM_CALLEE_LEVEL();
    // When its code starts with a fused step, the step runs at once.
    pc = calleeStart->entry;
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
    if (word == kDupTop && q.top - sp >= static_cast<ptrdiff_t>(sizeof(DynValue))) {
        // A switch's tests of its cases, on a real.
        if (const DynValue top = VM_LoadEntry(sp); top.Kind() == VALUE_REAL) {
            if (const int32_t after = RunSwitchTests(code, pc, length, top.real, sp, q); after >= 0) {
                pc = after;
                VM_DISPATCH();
            }
        }
    }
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

outOfLineStep: {
    // A built-in call, or an element read into a local, at pc: the step at stepPlace, run out of
    // the loop. When it cannot run, the instruction at pc runs alone.
    const StepRun run = RunOutOfLineStep(*steps, stepPlace, sp, frame);
    sp = run.sp;
    if (run.pc >= 0) {
        pc = run.pc;
        if (run.next != 0) {
            stepPlace = static_cast<uint16_t>(run.next);
            goto fusedStep;
        }
        VM_DISPATCH();
    }
    if (run.pc == kStepRanCall) {
        handlerAfter = -1;
        goto ran;
    }
    at = code + pc;
    word = VM_ReadWord(at, 0);
    goto pushVariable;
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
#undef VM_CALLEE_LEVEL
#undef VM_CALLEE_TABLES
#undef VM_AFTER_FUSED
#undef VM_DISPATCH
}
