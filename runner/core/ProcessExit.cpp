#include "core/ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

bool g_RunHeadless = false;

namespace {
ProcessExitInterceptor g_Interceptor = nullptr;

std::vector<ProcessExitWork>& ExitWork() {
    static std::vector<ProcessExitWork> work;
    return work;
}
}  // namespace

void Process_AddExitWork(ProcessExitWork work) {
    for (ProcessExitWork added : ExitWork())
        if (added == work) return;
    ExitWork().push_back(work);
}

bool Process_HasExitWork() { return !ExitWork().empty(); }

ProcessExitInterceptor Process_SetExitInterceptor(ProcessExitInterceptor interceptor) {
    ProcessExitInterceptor previous = g_Interceptor;
    g_Interceptor = interceptor;
    return previous;
}

void Process_Exit(int code) {
    if (g_Interceptor) g_Interceptor(code);
    // Work that itself ends the process (memory running out) ends it without running again.
    static bool exiting = false;
    if (!exiting) {
        exiting = true;
        for (auto work = ExitWork().rbegin(); work != ExitWork().rend(); ++work) (*work)();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}
