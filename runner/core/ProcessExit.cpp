#include "core/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

bool g_RunHeadless = false;

namespace {
ProcessExitInterceptor g_Interceptor = nullptr;
}

ProcessExitInterceptor Process_SetExitInterceptor(ProcessExitInterceptor interceptor) {
    ProcessExitInterceptor previous = g_Interceptor;
    g_Interceptor = interceptor;
    return previous;
}

void Process_Exit(int code) {
    if (g_Interceptor) g_Interceptor(code);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}
