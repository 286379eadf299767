// Step 3 of the GUI layer: text aligned left and the draw colour black, the state the pointer,
// the pivot guides and the tooltip start from and the event leaves behind.
#include "welkinor/controller/gui/GuiDrawing.h"

namespace {
namespace KW_LOCAL {
using namespace app;
constexpr double fa_left = 0;
}  // namespace KW_LOCAL
}  // namespace

void GuiStep3_TextDefaults(GuiFrame& g) {
    using namespace app;
    g.trace.line = 15;
    Call(g.self, g.other, &g.call, guifn::draw_set_halign, KW_LOCAL::fa_left);
    g.trace.line = 16;
    gui::SetColour(g, gui::c_black);
}
