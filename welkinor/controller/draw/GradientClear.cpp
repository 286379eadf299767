// Section 7: in "gradient" the release of either button clears the gradient's start point
// ((0, 0, 0) is none), whether or not the pointer is on the dome, so that a later press off the
// dome cannot blend from an old start.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"

void Section7_GradientClear(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 152;
    if (!(EditModeIs(self, "gradient") && (in.ButtonReleased(mb_left) || in.ButtonReleased(mb_right)))) return;
    f.trace.line = 153;
    Set(self, gradient_startx, 0);
    f.trace.line = 154;
    Set(self, gradient_starty, 0);
    f.trace.line = 155;
    Set(self, gradient_startz, 0);
}
