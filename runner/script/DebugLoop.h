// The dispatch loop bytecode runs through while a debugger server exists: during long runs it
// lets the debugger link serve requests, and when the debugger single-steps it stops before
// the first instruction of the next source line.
#pragma once
#include <cstdint>

#include "core/DynValue.h"

struct VMFrame;

// Instructions run by the debugging loop since it last looked at the clock.
extern uint32_t g_VMInstructionCount;
// The loop looks at the clock once this many instructions have run, and calls the link's tick
// when the link was last serviced more than this many microseconds ago.
constexpr uint32_t VM_TICK_INSTRUCTIONS = 20000;
constexpr uint64_t VM_TICK_INTERVAL = 500000;

// The instructions one debugger watch may run, its calls included. A watch still running past
// them would not end by itself (a branch to itself, a loop whose test never fails): it stops
// as a watch whose evaluation failed, and the link answers again.
constexpr uint64_t VM_WATCH_INSTRUCTION_BUDGET = 10000000;
// Instructions the watch being evaluated has run: the debugging loop counts them while the
// debugger evaluates, and each watch starts the count again at 0.
extern uint64_t g_VMWatchSteps;

// Runs the frame's code as the plain loop does, servicing the debugger and stopping for its
// steps while a debugger server exists. The locals object is released at the end only when
// asked and when the run made it (locals kept 0); the stack block stays the frame maker's.
void VM_ExecLoopDebug(VMFrame* frame, DynValue* result, bool releaseLocals);

// True when the debugger wants a stop before the instruction at the offset of the frame's
// current code: the step request, or a step mode whose rule the instruction's source line and
// call depth meet.
bool VM_StepStopWanted(const VMFrame* frame, int32_t offset);
