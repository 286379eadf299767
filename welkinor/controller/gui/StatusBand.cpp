// Step 1 of the GUI layer: the black band 15 pixels high along the bottom of the view, one
// triangle fan whose corners carry alpha 0.8 at the bottom edge and 0.4 at the top, so the
// band fades upwards.
#include "welkinor/controller/gui/GuiDrawing.h"

namespace {
namespace KW_LOCAL {
using namespace app;
constexpr double pr_trianglefan = 6;
}  // namespace KW_LOCAL
}  // namespace

void GuiStep1_StatusBand(GuiFrame& g) {
    using namespace app;
    CInstance* self = g.self;
    const double W = BuiltinAt(self, bv::view_wview, 0);
    const double H = BuiltinAt(self, bv::view_hview, 0);
    g.trace.line = 3;
    Call(self, g.other, &g.call, guifn::draw_primitive_begin, KW_LOCAL::pr_trianglefan);
    const double corners[4][3] = {{0, H, 0.8}, {0, H - 15, 0.4}, {W, H - 15, 0.4}, {W, H, 0.8}};
    for (int i = 0; i < 4; ++i) {
        g.trace.line = 4 + i;
        Call(self, g.other, &g.call, guifn::draw_vertex_colour, corners[i][0], corners[i][1], gui::c_black,
             corners[i][2]);
    }
    g.trace.line = 8;
    Call(self, g.other, &g.call, guifn::draw_primitive_end);
}
