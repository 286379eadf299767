// The palette: 40 colours in 8 columns by 5 rows of 16-pixel cells, two of them the brushes'
// cells (current_color_l for the left button, current_color_r for the right one), and `last`
// naming the one the colour picker edits. Every frame its draw event lets a held button pick a
// cell (loading the picker with the cell's colour), stores the picker's colour into the edited
// cell, copies the two brush cells into the controller's brush colours, and draws the cells and
// the markers of the two brush cells.
#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/ColourPicker.h"
#include "welkinor/ui/ColourWidgetNames.h"
#include "welkinor/ui/ColourWidgets.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/RingDrawing.h"
#include "welkinor/ui/WidgetDrag.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

constexpr double mb_right = 2;
constexpr double pr_trianglelist = 4;
constexpr double c_white = 16777215;

double Mod(double a, double b) { return std::fmod(a, b); }

// The cell under the pointer: floor(min((mouse_x - x) / 16, 7)) + 8 × floor((mouse_y - y) / 16),
// clamped to 0 .. num_colors - 1.
double PointedCell(CInstance* self, CInstance* other, double x, double y) {
    CompiledLocal call;
    const double across = CallReal(self, other, &call, fn::min, (Builtin(self, bv::mouse_x) - x) / 16, 7);
    const double column = CallReal(self, other, &call, fn::floor, across);
    const double row = CallReal(self, other, &call, fn::floor, (Builtin(self, bv::mouse_y) - y) / 16);
    return CallReal(self, other, &call, fn::median, 0, column + 8 * row, Get(self, widget::num_colors) - 1);
}

// The cell becomes the brush's cell and the picker takes its colour; `last` names the brush.
void Pick(CInstance* self, CInstance* other, StackTraceEntry& trace, const CompiledNameRef& brushCell, double last,
          double cell) {
    Set(self, brushCell, cell);
    const double colour = Get(self, widget::color, Get(self, brushCell));
    trace.line = 12;
    LoadPicker(self, other, colour);
    trace.line = 15;
    Set(self, widget::last, last);
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oPalette_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Object_oPalette_Create_0", 1);
    CompiledLocal call;
    AnchoredCreate(self, other, trace, "Color palette", 1, 0);
    trace.line = 3;
    Set(self, widget::num_colors, 40);
    trace.line = 4;
    for (double i = 0; Lt(i, Get(self, widget::num_colors)); i += 1) {
        trace.line = 5;
        Set(self, widget::color, i, c_white);
    }
    trace.line = 7;
    for (double i = 0; Lt(i, Get(self, widget::num_colors) - 2); i += 1) {
        trace.line = 8;
        const double hue = CallReal(self, other, &call, fn::floor, i * 0.5) / 19 * 240;
        const double colour =
            CallReal(self, other, &call, fn::make_color_hsv, hue, Mod(i, 2) * 40 + 90, Mod(i, 3) * 37 + 140);
        Set(self, widget::color, i + 2, colour);
    }
    trace.line = 10;
    Set(self, widget::current_color_l, 0);
    Set(self, widget::current_color_r, 1);
    Set(self, widget::last, 0);
    Set(self, widget::active, 0);
}

void ksc_Object_oPalette_Mouse_5(CInstance* self, CInstance*) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oPalette_Mouse_5", 1);
    StartDragThroughGate(self);
}

void ksc_Object_oPalette_Mouse_4(CInstance* self, CInstance*) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oPalette_Mouse_4", 1);
    StartDragThroughGate(self);
}

void ksc_Object_oPalette_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Object_oPalette_Draw_0", 1);
    CompiledLocal call;
    Call(self, other, &call, fn::draw_self);
    const double x = Builtin(self, bv::x);
    const double y = Builtin(self, bv::y);

    // A held button over the cells picks the cell under the pointer for its brush.
    trace.line = 3;
    const bool hover = PointerInRect(self, other, x, y, x + 128, y + 80) && PressGateOpen();
    trace.line = 4;
    if (hover && Dragged(self)) {
        trace.line = 5;
        if (IsTrue(LeftButtonHeld(self, other))) {
            Pick(self, other, trace, widget::current_color_l, 0, PointedCell(self, other, x, y));
        } else if (IsTrue(CallReal(self, other, &call, fn::mouse_check_button, mb_right))) {
            trace.line = 17;
            Pick(self, other, trace, widget::current_color_r, 1, PointedCell(self, other, x, y));
        }
    }
    trace.line = 20;
    if (!IsTrue(LeftButtonHeld(self, other)) &&
        !IsTrue(CallReal(self, other, &call, fn::mouse_check_button, mb_right))) {
        Set(self, widget::active, 0);
    }

    // The picker's colour into the edited cell (while the swatch exists).
    trace.line = 23;
    With(self, other, obj::oColor, [&](CInstance* swatch, CInstance* palette) {
        CompiledLocal made;
        trace.line = 24;
        const double colour = CallReal(swatch, palette, &made, fn::make_color_hsv, Of(obj::oRainbow, widget::hue),
                                       Of(obj::oValue, widget::saturation), Of(obj::oValue, widget::value));
        trace.line = 25;
        const CompiledNameRef& edited = Eq(Get(palette, widget::last), 0) ? widget::current_color_l
                                                                          : widget::current_color_r;
        Set(palette, widget::color, Get(palette, edited), colour);
    });

    // The brushes.
    trace.line = 28;
    SetOf(obj::oController, ctl::brush_color1, Get(self, widget::color, Get(self, widget::current_color_l)));
    trace.line = 29;
    SetOf(obj::oController, ctl::brush_color2, Get(self, widget::color, Get(self, widget::current_color_r)));

    // The cells, two triangles each.
    trace.line = 31;
    Call(self, other, &call, ring::draw_primitive_begin, pr_trianglelist);
    for (double k = 0; Lt(k, Get(self, widget::num_colors)); k += 1) {
        trace.line = 32;
        const double left = x + 16 * Mod(k, 8);
        const double top = y + 16 * CallReal(self, other, &call, fn::floor, k / 8);
        const double colour = Get(self, widget::color, k);
        const double corners[6][2] = {{left, top},      {left + 16, top},      {left + 16, top + 16},
                                      {left, top},      {left + 16, top + 16}, {left, top + 16}};
        for (const auto& corner : corners)
            Call(self, other, &call, ring::draw_vertex_colour, corner[0], corner[1], colour, 1);
    }
    trace.line = 40;
    Call(self, other, &call, ring::draw_primitive_end);

    // The markers of the two brush cells.
    const CompiledNameRef* const brushes[2] = {&widget::current_color_l, &widget::current_color_r};
    for (int frame = 0; frame < 2; ++frame) {
        trace.line = 41 + frame;
        const double cell = Get(self, *brushes[frame]);
        Call(self, other, &call, fn::draw_sprite, spr::sSelectedColor, frame, x + 16 * Mod(cell, 8),
             y + 16 * CallReal(self, other, &call, fn::floor, cell / 8));
    }
}
