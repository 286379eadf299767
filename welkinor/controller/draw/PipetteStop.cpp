// Section 20: in "pipette" the frame ends after the 3-D drawing and the switch to 2-D; no
// overlay, screen tool or command runs, and culling stays as it was.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"

bool Section20_PipetteStop(DrawFrame& f) {
    using namespace app;
    f.trace.line = 627;
    if (!EditModeIs(f.self, "pipette")) return false;
    f.trace.line = 628;
    return true;
}
