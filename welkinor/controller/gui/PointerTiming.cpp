// Step 5 of the GUI layer: mouse_still counts the frames the pointer has rested (0 in the
// frame of a move), and mouse_xprevious, mouse_yprevious keep this frame's pointer, which the
// next frame's orbit and vertex pass read as the previous one.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/gui/GuiFrame.h"

void GuiStep5_PointerTiming(GuiFrame& g) {
    using namespace app;
    using namespace ctl;
    CInstance* self = g.self;
    g.trace.line = 78;
    if (Eq(BuiltinReal(self, bv::mouse_x), Get(self, mouse_xprevious)) &&
        Eq(BuiltinReal(self, bv::mouse_y), Get(self, mouse_yprevious))) {
        g.trace.line = 79;
        Set(self, mouse_still, Get(self, mouse_still) + 1);
    } else {
        g.trace.line = 80;
        Set(self, mouse_still, 0);
    }
    g.trace.line = 82;
    Set(self, mouse_xprevious, BuiltinReal(self, bv::mouse_x));
    g.trace.line = 83;
    Set(self, mouse_yprevious, BuiltinReal(self, bv::mouse_y));
}
