#include "core/DebuggerLink.h"

bool g_DebuggerEvaluating = false;
bool g_DebuggerErrorOccurred = false;
DebuggerLinkHooks g_DebuggerHooks;

bool Debugger_IsConnected() { return g_DebuggerHooks.isConnected && g_DebuggerHooks.isConnected(); }

void Debugger_AppendOutput(const char* text) {
    if (g_DebuggerHooks.appendOutput) g_DebuggerHooks.appendOutput(text);
}

void Debug_WriteString(IBuffer* buffer, const char* text) {
    if (g_DebuggerHooks.writeString) g_DebuggerHooks.writeString(buffer, text);
}
