// Step 3 of the GUI layer: text aligned left and the draw colour black, the state the pointer,
// the pivot guides and the tooltip start from and the event leaves behind.
#include "welkinor/controller/gui/GuiDrawing.h"

using namespace app;

namespace {
constexpr double fa_left = 0;
}  // namespace

void GuiStep3_TextDefaults(GuiFrame& g) {
    g.trace.line = 15;
    Call(g.self, g.other, &g.call, guifn::draw_set_halign, fa_left);
    g.trace.line = 16;
    gui::SetColour(g, gui::c_black);
}
