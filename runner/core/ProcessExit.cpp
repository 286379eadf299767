/*
 * Ends the process in a fixed order: the interceptor, the registered exit work from newest to
 * oldest, the flush of the output streams, then the exit with the given code.
 */
#include "core/ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

bool g_RunHeadless = false;

namespace {
namespace KW_LOCAL {
ProcessExitInterceptor g_Interceptor = nullptr;

std::vector<ProcessExitWork>& ExitWork() {
    static std::vector<ProcessExitWork> work;
    return work;
}
}  // namespace KW_LOCAL
}  // namespace

void Process_AddExitWork(ProcessExitWork work) {
    for (ProcessExitWork added : KW_LOCAL::ExitWork())
        if (added == work) return;
    KW_LOCAL::ExitWork().push_back(work);
}

bool Process_HasExitWork() { return !KW_LOCAL::ExitWork().empty(); }

ProcessExitInterceptor Process_SetExitInterceptor(ProcessExitInterceptor interceptor) {
    ProcessExitInterceptor previous = KW_LOCAL::g_Interceptor;
    KW_LOCAL::g_Interceptor = interceptor;
    return previous;
}

void Process_Exit(int code) {
    using namespace KW_LOCAL;
    // An interceptor that throws leaves before the flag below is set, so the exit work stays due
    // for a later call.
    if (g_Interceptor) g_Interceptor(code);
    // Work that itself ends the process (memory running out) ends it without running again.
    static bool exiting = false;
    if (!exiting) {
        exiting = true;
        // Walking backwards lets work added later finish before the work it may build on.
        for (auto work = ExitWork().rbegin(); work != ExitWork().rend(); ++work) (*work)();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}
