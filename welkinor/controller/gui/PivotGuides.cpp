// Step 7 of the GUI layer: the pivot of the rotate and scale tools at the view's centre, from
// which their drags measure angle and distance: a ring (rotate) or a square (scale), black
// just inside white. While a drag is under way off the toolbar, guide lines run from the pivot
// to the pointer and to where the grab began (scale: to the grab's start only; Shift without
// the button: to the pointer). Every guide is a black line over a white one 3 pixels wide.
#include "welkinor/controller/gui/GuiDrawing.h"

using namespace app;
using namespace ctl;

namespace {

// A guide from the pivot (cx, cy) to (x, y): white and 3 pixels wide, or black and thin.
void WideLine(GuiFrame& g, double cx, double cy, double x, double y) {
    Call(g.self, g.other, &g.call, guifn::draw_line_width, cx, cy, x, y, 3);
}
void Line(GuiFrame& g, double cx, double cy, double x, double y) {
    Call(g.self, g.other, &g.call, guifn::draw_line, cx, cy, x, y);
}
// An outlined square of half-size `d` about the pivot.
void Square(GuiFrame& g, double cx, double cy, double d) {
    Call(g.self, g.other, &g.call, guifn::draw_rectangle, cx - d, cy - d, cx + d, cy + d, 1);
}

// mouse_check_button(mb_left) && !mouse_over_tools
bool DraggingOnTheDome(GuiFrame& g, const Input& in) {
    return in.Button(mb_left) && !IsTrue(Get(g.self, mouse_over_tools));
}

}  // namespace

void GuiStep7_PivotGuides(GuiFrame& g) {
    CInstance* self = g.self;
    const Input in{self, g.other, &g.call};
    const double cx = BuiltinAt(self, bv::view_wview, 0) * 0.5;
    const double cy = BuiltinAt(self, bv::view_hview, 0) * 0.5;
    const auto mx = [&] { return BuiltinReal(self, bv::mouse_x); };
    const auto my = [&] { return BuiltinReal(self, bv::mouse_y); };
    g.trace.line = 85;
    if (EditModeIs(self, "rotate")) {
        g.trace.line = 86;
        gui::SetColour(g, gui::c_white);
        g.trace.line = 87;
        Call(self, g.other, &g.call, guifn::draw_circle, cx, cy, 5, 1);
        g.trace.line = 88;
        gui::SetColour(g, gui::c_black);
        g.trace.line = 89;
        Call(self, g.other, &g.call, guifn::draw_circle, cx, cy, 4, 1);
        g.trace.line = 90;
        if (!DraggingOnTheDome(g, in)) return;
        g.trace.line = 91;
        gui::SetColour(g, gui::c_white);
        g.trace.line = 92;
        WideLine(g, cx, cy, mx(), my());
        g.trace.line = 93;
        WideLine(g, cx, cy, Get(self, move_start_mouse_x2d), Get(self, move_start_mouse_y2d));
        g.trace.line = 94;
        gui::SetColour(g, gui::c_black);
        g.trace.line = 95;
        Line(g, cx, cy, mx(), my());
        g.trace.line = 96;
        Line(g, cx, cy, Get(self, move_start_mouse_x2d), Get(self, move_start_mouse_y2d));
        return;
    }
    g.trace.line = 100;
    if (!EditModeIs(self, "scale")) return;
    g.trace.line = 101;
    gui::SetColour(g, gui::c_white);
    g.trace.line = 102;
    Square(g, cx, cy, 5);
    g.trace.line = 103;
    gui::SetColour(g, gui::c_black);
    g.trace.line = 104;
    Square(g, cx, cy, 4);
    g.trace.line = 105;
    if (DraggingOnTheDome(g, in)) {
        g.trace.line = 106;
        gui::SetColour(g, gui::c_white);
        g.trace.line = 108;
        WideLine(g, cx, cy, Get(self, move_start_mouse_x2d), Get(self, move_start_mouse_y2d));
        g.trace.line = 109;
        gui::SetColour(g, gui::c_black);
        g.trace.line = 111;
        Line(g, cx, cy, Get(self, move_start_mouse_x2d), Get(self, move_start_mouse_y2d));
        return;
    }
    g.trace.line = 112;
    if (!IsTrue(Get(self, mouse_over_tools)) && in.Key(vk_shift)) {
        g.trace.line = 113;
        gui::SetColour(g, gui::c_white);
        g.trace.line = 114;
        WideLine(g, cx, cy, mx(), my());
        g.trace.line = 115;
        gui::SetColour(g, gui::c_black);
        g.trace.line = 116;
        Line(g, cx, cy, mx(), my());
    }
}
