// Step 8 of the GUI layer: the tooltip (the widget's description) of the widget under a pointer
// that has rested at least eight frames over the toolbar: 20 pixels below the pointer, or 40
// above it in the view's lower part (pointer y above 400), kept on screen. The text stands on a
// white box 4 pixels wider and 8 shorter than it, outlined in black one pixel outside. w and h
// keep the size of the last tooltip drawn.
#include "core/RuntimeError.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/gui/GuiDrawing.h"

void GuiStep8_Tooltip(GuiFrame& g) {
    using namespace app;
    using namespace ctl;
    CInstance* self = g.self;
    CInstance* other = g.other;
    const double W = BuiltinAt(self, bv::view_wview, 0);
    const double H = BuiltinAt(self, bv::view_hview, 0);
    g.trace.line = 121;
    if (Compiled_LessReal(Get(self, mouse_still), 8)) return;
    g.trace.line = 122;
    if (!IsTrue(Get(self, mouse_over_tools))) return;
    g.trace.line = 123;
    Put(g.widget, CallReal(self, other, &g.call, fn::collision_point, BuiltinReal(self, bv::mouse_x),
                           BuiltinReal(self, bv::mouse_y), obj::oToolParent, 0, 1));
    g.trace.line = 124;
    if (Compiled_LessReal(Num(g.widget), 0)) return;
    g.trace.line = 125;
    // tooltip = widget.description
    const auto widget = static_cast<int32_t>(Num(g.widget));
    if (!Compiled_ReadTargetSlot(&g.tooltip, widget, Compiled_RefSlot(widget::description))) {
        Runtime_Error("Unable to find any instance for object index '%d' name '%s'", widget,
                      Target_GetObjectName(widget));
        return;
    }
    g.trace.line = 126;
    Set(self, gui::w, Compiled_Real(CallValues(self, other, &g.call, guifn::string_width, &g.tooltip)));
    g.trace.line = 127;
    Set(self, gui::h, Compiled_Real(CallValues(self, other, &g.call, guifn::string_height, &g.tooltip)));
    g.trace.line = 128;
    Put(g.tooltip_y, BuiltinReal(self, bv::mouse_y));
    g.trace.line = 129;
    if (Compiled_GreaterReal(Num(g.tooltip_y), 400)) {
        g.trace.line = 130;
        Put(g.tooltip_y, Num(g.tooltip_y) - 60);
    }
    const double w = Get(self, gui::w), h = Get(self, gui::h);
    g.trace.line = 131;
    Put(g.top, CallReal(self, other, &g.call, fn::median, -5, Num(g.tooltip_y) + 20, H - h + 3));
    g.trace.line = 132;
    Put(g.left, CallReal(self, other, &g.call, fn::median, 0, BuiltinReal(self, bv::mouse_x), W - w - 3));
    const double left = Num(g.left), top = Num(g.top);
    g.trace.line = 133;
    gui::SetColour(g, gui::c_white);
    g.trace.line = 134;
    Call(self, other, &g.call, guifn::draw_rectangle, left - 3, top + 4, left + w + 1, top + h - 4, 0);
    g.trace.line = 135;
    gui::SetColour(g, gui::c_black);
    g.trace.line = 136;
    Call(self, other, &g.call, guifn::draw_rectangle, left - 4, top - 1 + 4, left + w + 2, top + h + 1 - 4, 1);
    g.trace.line = 137;
    CompiledLocal x, y;
    Put(x, left);
    Put(y, top);
    CallValues(self, other, &g.call, guifn::draw_text, &x, &y, &g.tooltip);
}
