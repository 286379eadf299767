// Section 30: the selection menu's choice is consumed, whether or not a command acted on it;
// while a grab runs it waits for section 29 of a frame after the left button's release.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"

void Section30_MenuReset(DrawFrame& f) {
    using namespace app;
    const Input in{f.self, f.other, &f.call};
    f.trace.line = 1209;
    if (GrabInProgress(f.self, in)) return;
    Set(f.self, ctl::select_menu, -1);
}
