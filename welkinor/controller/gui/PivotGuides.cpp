// Step 7 of the GUI layer: the pivot of the rotate and scale tools at the view's centre, from
// which their drags measure angle and distance: a ring (rotate) or a square (scale), black
// just inside white. While a drag is under way off the toolbar, guide lines run from the pivot
// to the pointer and to where the grab began (scale: to the grab's start only; Shift without
// the button: to the pointer). Every guide is a black line over a white one 3 pixels wide.
#include <array>
#include <initializer_list>

#include "welkinor/controller/gui/GuiDrawing.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

using Point = std::array<double, 2>;

// The guides from the pivot c to the points: draw colour white, a line 3 pixels wide to each
// point, draw colour black, a thin line to each point. `lines` holds the statements' lines in
// that order.
void Guides(GuiFrame& g, const Point& c, std::initializer_list<Point> to, std::initializer_list<int32_t> lines) {
    const int32_t* line = lines.begin();
    g.trace.line = *line++;
    gui::SetColour(g, gui::c_white);
    for (const Point& p : to) {
        g.trace.line = *line++;
        Call(g.self, g.other, &g.call, guifn::draw_line_width, c[0], c[1], p[0], p[1], 3);
    }
    g.trace.line = *line++;
    gui::SetColour(g, gui::c_black);
    for (const Point& p : to) {
        g.trace.line = *line++;
        Call(g.self, g.other, &g.call, guifn::draw_line, c[0], c[1], p[0], p[1]);
    }
}

// mouse_check_button(mb_left) && !mouse_over_tools
bool DraggingOnTheDome(GuiFrame& g, const Input& in) {
    return in.Button(mb_left) && !IsTrue(Get(g.self, mouse_over_tools));
}

}  // namespace KW_LOCAL
}  // namespace

void GuiStep7_PivotGuides(GuiFrame& g) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = g.self;
    const Input in{self, g.other, &g.call};
    const Point c{BuiltinAt(self, bv::view_wview, 0) * 0.5, BuiltinAt(self, bv::view_hview, 0) * 0.5};
    const Point pointer{BuiltinReal(self, bv::mouse_x), BuiltinReal(self, bv::mouse_y)};
    const Point start{Get(self, move_start_mouse_x2d), Get(self, move_start_mouse_y2d)};
    g.trace.line = 85;
    if (EditModeIs(self, "rotate")) {
        gui::WhiteThenBlack(g, 86, [&](bool white) {
            Call(self, g.other, &g.call, guifn::draw_circle, c[0], c[1], white ? 5 : 4, 1);
        });
        g.trace.line = 90;
        if (DraggingOnTheDome(g, in)) Guides(g, c, {pointer, start}, {91, 92, 93, 94, 95, 96});
        return;
    }
    g.trace.line = 100;
    if (!EditModeIs(self, "scale")) return;
    gui::WhiteThenBlack(g, 101, [&](bool white) {
        const double d = white ? 5 : 4;
        Call(self, g.other, &g.call, guifn::draw_rectangle, c[0] - d, c[1] - d, c[0] + d, c[1] + d, 1);
    });
    g.trace.line = 105;
    if (DraggingOnTheDome(g, in)) {
        Guides(g, c, {start}, {106, 108, 109, 111});
        return;
    }
    g.trace.line = 112;
    if (!IsTrue(Get(self, mouse_over_tools)) && in.Key(vk_shift)) Guides(g, c, {pointer}, {113, 114, 115, 116});
}
