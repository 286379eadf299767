/*
 * Forwards maths errors to the run-time report, flagged as non-fatal.
 */
#include "storage/MathErrorReport.h"

#include "core/RuntimeError.h"

void Math_ReportError(const char* message) { ReportRuntimeError(message, false); }
