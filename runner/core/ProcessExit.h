// The one place the process ends. Tests install an interceptor (which may throw) to observe
// an exit without losing the test process.
#pragma once

[[noreturn]] void Process_Exit(int code);

using ProcessExitInterceptor = void (*)(int code);
// Installs an interceptor and returns the previous one. When the interceptor returns, the
// process ends as usual.
ProcessExitInterceptor Process_SetExitInterceptor(ProcessExitInterceptor interceptor);

// True once the run was started without a display or a user to answer dialogs ("-headless").
extern bool g_RunHeadless;
