#include "storage/MathErrorReport.h"

#include "core/RuntimeError.h"

namespace {

void LogReport(const char* message) { ReportRuntimeError(message, false); }

MathErrorReporter g_Reporter = LogReport;

}  // namespace

MathErrorReporter Math_SetErrorReporter(MathErrorReporter reporter) {
    MathErrorReporter previous = g_Reporter;
    g_Reporter = reporter ? reporter : LogReport;
    return previous;
}

void Math_ReportError(const char* message) { g_Reporter(message); }
