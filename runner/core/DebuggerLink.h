// What the execution core needs of the remote-debugger link. The link installs its
// functions here when it starts; until then (and while the link is not built) nothing is
// connected, which is what the null entries answer.
#pragma once

class IBuffer;

extern bool g_DebuggerEvaluating;       // set while the debugger evaluates an expression
extern bool g_DebuggerErrorOccurred;    // set by Runtime_Error during such an evaluation

struct DebuggerLinkHooks {
    bool (*isConnected)() = nullptr;
    void (*appendOutput)(const char* text) = nullptr;
    void (*writeString)(IBuffer* buffer, const char* text) = nullptr;
};
extern DebuggerLinkHooks g_DebuggerHooks;

bool Debugger_IsConnected();
void Debugger_AppendOutput(const char* text);
void Debug_WriteString(IBuffer* buffer, const char* text);
