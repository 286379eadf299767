#include "script/DebugLoop.h"

#include "core/DebuggerLink.h"
#include "core/ObjectBase.h"
#include "script/Bytecode.h"
#include "script/Exceptions.h"
#include "script/HandlerEntry.h"
#include "script/Interpreter.h"
#include "script/SourceLines.h"
#include "script/VMFrame.h"

uint32_t g_VMInstructionCount = 0;
uint64_t g_VMWatchSteps = 0;

namespace {
namespace KW_LOCAL {

// Every 20000 instructions the clock is read; the link is serviced when its last service is
// more than half a second old, so a long loop in bytecode keeps the debugger answered. Not
// while the link evaluates a watch: that runs inside the service of a request, whose reply a
// nested service would overwrite.
void CountInstruction() {
    if (++g_VMInstructionCount <= VM_TICK_INSTRUCTIONS) return;
    g_VMInstructionCount = 0;
    if (!g_DebuggerEvaluating && g_DebuggerHooks.clock() - g_DebuggerStep.lastTick > VM_TICK_INTERVAL)
        g_DebuggerHooks.tick();
}

// The word to run in place of the fetched one: the step's break word when the debugger wants
// a stop here. The step then ends, and the break instruction stops before the real
// instruction, which it reads again from the code.
uint32_t StepWord(VMFrame* frame, uint32_t word) {
    if (!VM_StepStopWanted(frame, frame->currentInstruction)) return word;
    g_DebuggerStep.request = false;
    g_DebuggerStep.mode = -1;
    // The break instruction steps back one word onto the stopped instruction.
    frame->pc = frame->currentInstruction + 4;
    return VM_STEP_BREAK_WORD;
}

// Counts one step of a watch; past its budget the run stops with the watch's error, before the
// current instruction runs.
bool WatchStep(VMFrame* frame) {
    if (++g_VMWatchSteps <= VM_WATCH_INSTRUCTION_BUDGET) return true;
    VM_Error(frame, "Watch ran past its instruction budget");
    frame->stoppedBeforeInstruction = true;
    return false;
}

// A watch whose instruction reported an error that did not stop the run (a built-in's, a dup
// that cannot swap its type) stops once the instruction is done, before the next one runs: what
// the stack then holds is let go of when the watch ends.
void StopWatchAfterError(VMFrame* frame) {
    frame->currentInstruction = frame->pc;
    VM_StopRun(frame);
    frame->stoppedBeforeInstruction = true;
}

}  // namespace KW_LOCAL
}  // namespace

bool VM_StepStopWanted(const VMFrame* frame, int32_t offset) {
    const DebuggerStepState& step = g_DebuggerStep;
    if (step.request) return true;
    const char* source = VM_LevelSourceText(frame);
    if (step.mode < 0 || !source || !source[0]) return false;
    const bool otherSource = source != step.source;
    if (!otherSource) {
        const int32_t line =
            Debug_MapLineDirective(Debug_FindLineEntry(VM_LevelLineTable(frame), offset), source, nullptr);
        if (line == step.line) return false;
    }
    const bool notDeeper = frame->callDepth <= step.depth;
    switch (step.mode) {
    case 0: return true;               // step into: any other line
    case 2: return notDeeper && otherSource;  // step out: back in another code
    default: return notDeeper;         // step over: another line, not in a call made meanwhile
    }
}

void VM_ExecLoopDebug(VMFrame* frame, DynValue* result, bool releaseLocals) {
    using namespace KW_LOCAL;
    g_pVMCurrentFrame = frame;
    uint8_t* sp = reinterpret_cast<uint8_t*>(frame->callRecord);
    frame->sp = sp;
    for (;;) {
        while (frame->pc < frame->codeLength) {
            frame->currentInstruction = frame->pc;
            if (g_DebuggerEvaluating && !WatchStep(frame)) continue;
            uint32_t word = VM_ReadWord(frame->bytecode, frame->pc);
            frame->pc += VM_InstructionSize(word);
            if (g_DebuggerStep.socketPresent) {
                CountInstruction();
                word = StepWord(frame, word);
            }
            g_pVMCurrentFrame = frame;
            sp = g_VMHandlers[VM_HandlerSlot(word)](word, sp, frame->bytecode + frame->currentInstruction + 4, frame);
            g_pVMCurrentFrame = frame;
            if (sp > reinterpret_cast<uint8_t*>(frame->callRecord)) sp = VM_StackUnderflow(sp, frame);
            frame->sp = sp;
            if (g_JSException.pendingFlag) {
                if (g_JSException.handlerFrame != frame) break;
                sp = VM_EnterHandler(frame);
            }
            if (g_DebuggerEvaluating && g_DebuggerErrorOccurred && !frame->stopped) StopWatchAfterError(frame);
        }
        if (!VM_ResumeCaller(frame, &sp)) break;
    }
    VM_TakeResult(frame, sp, result);
    if (releaseLocals && frame->localsKept == 0 && frame->locals) {
        ZUObjectBase_Release(frame->locals);
        frame->locals = nullptr;
    }
}
