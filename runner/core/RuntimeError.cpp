/*
 * Formats run-time errors and passes them to a replaceable reporter. Non-fatal errors return to
 * the caller. Fatal ones either request the game's end through the room-change code or end the
 * process.
 */
#include "core/RuntimeError.h"

#include <cstdarg>
#include <cstdio>

#include "core/Console.h"
#include "core/DebuggerLink.h"
#include "core/ProcessExit.h"

StackTraceEntry* g_pStackTraceHead = nullptr;
const char* g_CurrentFunctionName = "";
int RoomChangeCode = -1;
bool g_GameExitPathSet = false;

namespace {
namespace KW_LOCAL {
RuntimeErrorReporter g_Reporter = Runtime_DefaultReport;
constexpr int RUNTIME_ERROR_SIZE = 1024;
}  // namespace KW_LOCAL
}

// Null brings back the default reporter, so the pointer is never null; the previous one is
// returned for restoring.
RuntimeErrorReporter Runtime_SetErrorReporter(RuntimeErrorReporter reporter) {
    RuntimeErrorReporter previous = KW_LOCAL::g_Reporter;
    KW_LOCAL::g_Reporter = reporter ? reporter : Runtime_DefaultReport;
    return previous;
}

void Runtime_DefaultReport(const char* message, bool fatal) {
    g_pMainConsole->Output("ERROR!!! :: %sERROR\n%s\n", fatal ? "FATAL " : "", message);
    // Walks from the innermost entry outwards.
    for (StackTraceEntry* e = g_pStackTraceHead; e; e = e->next) {
        g_pMainConsole->Output("called from - %s (line %d)\n", e->name ? e->name : "<unknown>", e->line);
    }
}

void ReportRuntimeError(const char* message, bool fatal) { KW_LOCAL::g_Reporter(message, fatal); }

void Runtime_NonFatalError(const char* format, ...) {
    char message[KW_LOCAL::RUNTIME_ERROR_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    ReportRuntimeError(message, false);
}

void Runtime_Error(const char* format, ...) {
    // While the debugger evaluates, the error is only flagged, without a report or an exit.
    if (g_DebuggerEvaluating) {
        g_DebuggerErrorOccurred = true;
        return;
    }
    char message[KW_LOCAL::RUNTIME_ERROR_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (g_DebuggerEvaluating) return;
    ReportRuntimeError(message, true);
    // Here the call returns, so the caller must cope with running on after a fatal error.
    if (g_GameExitPathSet) {
        RoomChangeCode = -100;
        return;
    }
    Process_Exit(1);
}
