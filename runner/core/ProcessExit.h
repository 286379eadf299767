// The one place the process ends. Tests install an interceptor (which may throw) to observe
// an exit without losing the test process.
#pragma once

[[noreturn]] void Process_Exit(int code);

// Work done when the process ends through Process_Exit (after the interceptor, before the exit
// itself), newest first: what the shutdown would have done and must not be lost, such as
// writing the files a game left open. Adding the same work again changes nothing.
using ProcessExitWork = void (*)();
void Process_AddExitWork(ProcessExitWork work);
// Whether any exit work is added (the program's start-up adds it).
bool Process_HasExitWork();

using ProcessExitInterceptor = void (*)(int code);
// Installs an interceptor and returns the previous one. When the interceptor returns, the
// process ends as usual.
ProcessExitInterceptor Process_SetExitInterceptor(ProcessExitInterceptor interceptor);

// True once the run was started without a display or a user to answer dialogs ("-headless").
extern bool g_RunHeadless;
