// The gradient's press, inside the dome point's hit branch: with "gradient", the pointer off the
// toolbar and the left (or the right) button pressed while the other is not held, this frame's
// dome point becomes the gradient's start.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"

void Section6_GradientPress(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 84;
    if (!(EditModeIs(self, "gradient") &&
          ((in.ButtonPressed(mb_left) && !in.Button(mb_right)) ||
           (in.ButtonPressed(mb_right) && !in.Button(mb_left))) &&
          !IsTrue(Get(self, mouse_over_tools)))) {
        return;
    }
    f.trace.line = 85;
    Set(self, gradient_startx, Get(self, mouse_x3d));
    f.trace.line = 86;
    Set(self, gradient_starty, Get(self, mouse_y3d));
    f.trace.line = 87;
    Set(self, gradient_startz, Get(self, mouse_z3d));
}
