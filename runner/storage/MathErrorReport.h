// The non-fatal run-time errors of the maths family (sqrt of a negative number, arcsin out of
// range, a byte store beyond the end of a text). They go to the runner's error report as
// non-fatal errors; tests may install their own reporter. The script goes on after the report.
#pragma once

using MathErrorReporter = void (*)(const char* message);

// Installs the reporter and returns the previous one; null restores the runner's error report.
MathErrorReporter Math_SetErrorReporter(MathErrorReporter reporter);
void Math_ReportError(const char* message);
