// The fuzz build leaves the storage library, the error report, the step and start-up out; the
// loader never saves values into a buffer, so the two buffer calls the core's value saving
// names only need to exist, the error form's show flag is a plain flag here, and the rooms'
// ties to the step and to start-up are never reached while a file loads.
#include "core/IBuffer.h"
#include "game/ErrorReport.h"
#include "game/Startup.h"
#include "game/Step.h"

bool g_ShowErrors = true;
ErrorReportHooks g_ErrorReportHooks;
bool g_ActivationChanged = false;

int Startup_HeadlessExitCode() { return 0; }

int IBuffer::WriteString(const char*) { return 0; }
char* IBuffer::ReadString() { return nullptr; }
