// The non-fatal run-time errors of the maths family (sqrt of a negative number, arcsin out of
// range, a byte store beyond the end of a text). They go to the runner's error report as
// non-fatal errors, and the script goes on after the report.
#pragma once

void Math_ReportError(const char* message);
