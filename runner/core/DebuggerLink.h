// What the execution core needs of the remote-debugger link. The link installs its
// functions here when it starts; until then (and while the link is not built) nothing is
// connected, which is what the null entries answer.
#pragma once

#include <cstdint>
#include "core/Unbuilt.h"

class IBuffer;

extern bool g_DebuggerEvaluating;       // set while the debugger evaluates an expression
extern bool g_DebuggerErrorOccurred;    // set by Runtime_Error during such an evaluation

// Single-stepping as the debugger link sets it and the interpreter's debugging loop reads it:
// the step request (stop before the next instruction), the step mode (-1 none, 0 into, 1 over,
// 2 out) and where stepping began (source text, line, call depth). `socketPresent` is true
// while a debugger server exists: bytecode then runs through the debugging loop, which calls
// `tick` when `lastTick` (microseconds) is more than half a second old.
struct DebuggerStepState {
    bool request = false;
    int32_t mode = -1;
    const char* source = nullptr;
    int32_t line = -1;
    int32_t depth = 0;
    bool socketPresent = false;
    uint64_t lastTick = 0;
};
extern DebuggerStepState g_DebuggerStep;

struct DebuggerLinkHooks {
    bool (*isConnected)() = nullptr;
    void (*appendOutput)(const char* text) = nullptr;
    void (*writeString)(IBuffer* buffer, const char* text) = nullptr;
    // The keep-alive thread that services the link while the main thread blocks in a dialog:
    // started (nothing when it runs already) and stopped (waiting for it to end).
    void (*startThread)() = nullptr;
    void (*stopThread)() = nullptr;
    // Holds the game at a breakpoint or step until the debugger resumes it (only called
    // while a debugger is connected).
    void (*pauseLoop)() = Unbuilt<"g_DebuggerHooks.pauseLoop">{};
    // The link's per-frame service, called by the debugging loop during long runs of bytecode
    // (only while a debugger server exists).
    void (*tick)() = Unbuilt<"g_DebuggerHooks.tick">{};
    // The runner's clock in microseconds, which `g_DebuggerStep.lastTick` is read from.
    uint64_t (*clock)() = Unbuilt<"g_DebuggerHooks.clock">{};
};
extern DebuggerLinkHooks g_DebuggerHooks;

bool Debugger_IsConnected();
void Debugger_AppendOutput(const char* text);
void Debug_WriteString(IBuffer* buffer, const char* text);
// Only called while a debugger is connected; a link that connects without installing them is
// reported as a run-time error naming the missing entry.
void Debugger_StartThread();
void Debugger_StopThread();
