// The fuzz build leaves the storage library and the error report out; the loader never saves
// values into a buffer, so the two buffer calls the core's value saving names only need to
// exist, and the error form's show flag is a plain flag here.
#include "core/IBuffer.h"
#include "game/ErrorReport.h"

bool g_ShowErrors = true;
ErrorReportHooks g_ErrorReportHooks;

int IBuffer::WriteString(const char*) { return 0; }
char* IBuffer::ReadString() { return nullptr; }
