/*
 * Forwards debugger calls to the functions installed in g_DebuggerHooks. Without its hook, the
 * connection query answers false and text is dropped silently, while starting or stopping the
 * thread raises a runtime error.
 */
#include "core/DebuggerLink.h"

#include "core/RuntimeError.h"

bool g_DebuggerEvaluating = false;
bool g_DebuggerErrorOccurred = false;
DebuggerLinkHooks g_DebuggerHooks;
DebuggerStepState g_DebuggerStep;

bool Debugger_IsConnected() { return g_DebuggerHooks.isConnected && g_DebuggerHooks.isConnected(); }

// TConsole::OutputV calls this for each line it formats, so a missing hook must not be an error.
void Debugger_AppendOutput(const char* text) {
    if (g_DebuggerHooks.appendOutput) g_DebuggerHooks.appendOutput(text);
}

void Debug_WriteString(IBuffer* buffer, const char* text) {
    if (g_DebuggerHooks.writeString) g_DebuggerHooks.writeString(buffer, text);
}

void Debugger_StartThread() {
    if (g_DebuggerHooks.startThread == nullptr) {
        Runtime_Error("Debugger_StartThread: not available in this build");
        return;
    }
    g_DebuggerHooks.startThread();
}

void Debugger_StopThread() {
    if (g_DebuggerHooks.stopThread == nullptr) {
        Runtime_Error("Debugger_StopThread: not available in this build");
        return;
    }
    g_DebuggerHooks.stopThread();
}
