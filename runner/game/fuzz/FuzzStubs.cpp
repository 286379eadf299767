// The fuzz build leaves the spine's window, dialog and start-up sources out. The names of theirs
// that the rest refers to are given here: the error form answers Abort without showing itself,
// the pointer stands at (0, 0), and nothing else of them is reached while a target parses input.
#include "core/ProcessExit.h"
#include "game/ErrorReport.h"
#include "game/Startup.h"
#include "game/WindowProc.h"
#include "platform/window/OSWindow.h"

int Startup_HeadlessExitCode() { return 0; }

void Startup_EndHeadlessRun() { Process_Exit(Startup_HeadlessExitCode()); }

bool FormatErrorText(const char*, bool) { return true; }

ErrorFormRecord* ErrorForm_Get() {
    static ErrorFormRecord record;
    return &record;
}

void Window_PostQuit() {}

void OSWindow_GetGlobalMouse(int32_t* x, int32_t* y) {
    *x = 0;
    *y = 0;
}
