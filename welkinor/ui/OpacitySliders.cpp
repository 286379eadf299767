// Three sliders of one family, each setting a number of 0..1 over 62 pixels of travel:
// oOpacity1 and oOpacity2 the controller's brush_opacity1 and brush_opacity2, oTolerance its own
// tolerance, the colour tolerance of the select-by-colour tool. A press on an opacity slider
// also hands the colour picker to that brush's colour. Each draws its track, the knob at the
// value and, at its right end, a sample: the brush colour at the brush's opacity, or white at
// the tolerance over a ramp.
//
// The tolerance slider shows only with the select-by-colour tool. Hidden, it stays clear of the
// view at any width (200 pixels beyond its start, plus however far the view is wider than the
// room), so that it neither takes presses nor counts for the pointer gate.
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/ColourPicker.h"
#include "welkinor/ui/ColourWidgetNames.h"
#include "welkinor/ui/ColourWidgets.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetDrag.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

constexpr double c_white = 16777215;
constexpr double kRoomWidth = 1024;

// An opacity slider: the controller's opacity it sets, the brush colour it shows and hands to
// the picker, and the palette's `last` for that brush.
struct OpacitySlider {
    const CompiledNameRef* opacity;
    const CompiledNameRef* colour;
    double last;
};
const OpacitySlider kLeftBrush{&ctl::brush_opacity1, &ctl::brush_color1, 0};
const OpacitySlider kRightBrush{&ctl::brush_opacity2, &ctl::brush_color2, 1};

// The value from the pointer while dragged: (mouse_x - x) / 62, clamped to 0..1.
double ValueAtPointer(CInstance* self, CInstance* other) {
    return Clamped(self, other, 1, (Builtin(self, bv::mouse_x) - Builtin(self, bv::x)) / 62);
}

// The track, the knob at x + value × 62 (rounded) and the sample tinted `colour` at alpha value.
void DrawSlider(CInstance* self, CInstance* other, StackTraceEntry& trace, double value, double colour) {
    CompiledLocal call;
    const double x = Builtin(self, bv::x);
    const double y = Builtin(self, bv::y);
    const double sprite = Builtin(self, bv::sprite_index);
    trace.line = 2;
    Call(self, other, &call, fn::draw_self);
    trace.line = 3;
    Call(self, other, &call, fn::draw_sprite, sprite, 1, CallReal(self, other, &call, fn::round, x + value * 62), y);
    trace.line = 4;
    Call(self, other, &call, fn::draw_sprite_ext, sprite, 2, x, y, 1, 1, 0, colour, value);
}

void OpacityCreate(CInstance* self, CInstance* other, StackTraceEntry& trace, const char* description) {
    ButtonCreate(self, other, trace, description, 1, 0);
    trace.line = 4;
    Set(self, widget::active, 0);
}

// The press: the drag starts, the palette's `last` names this brush, and the picker takes the
// brush colour (while the swatch exists).
void OpacityPress(CInstance* self, CInstance* other, StackTraceEntry& trace, const OpacitySlider& s) {
    if (!PressGateOpen()) return;
    trace.line = 2;
    Set(self, widget::active, 1);
    trace.line = 3;
    SetOf(obj::oPalette, widget::last, s.last);
    trace.line = 4;
    With(self, other, obj::oColor, [&](CInstance* swatch, CInstance* slider) {
        trace.line = 5;
        LoadPicker(swatch, slider, Of(obj::oController, *s.colour));
    });
}

void OpacityStep(CInstance* self, CInstance* other, StackTraceEntry& trace, const OpacitySlider& s) {
    if (Dragged(self)) {
        trace.line = 2;
        SetOf(obj::oController, *s.opacity, ValueAtPointer(self, other));
    }
    trace.line = 4;
    EndDragOnRelease(self, other);
}

void OpacityDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, const OpacitySlider& s) {
    DrawSlider(self, other, trace, Of(obj::oController, *s.opacity), Of(obj::oController, *s.colour));
}

bool SelectingByColour() { return OfIsText(obj::oController, ctl::edit_mode, "pipetteselect"); }

}  // namespace KW_LOCAL
}  // namespace

// --- the left-button brush's opacity ------------------------------------------------------------

void ksc_Object_oOpacity1_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oOpacity1_Create_0", 1);
    KW_LOCAL::OpacityCreate(self, other, trace, "LMB color opacity");
}
void ksc_Object_oOpacity1_Mouse_4(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oOpacity1_Mouse_4", 1);
    KW_LOCAL::OpacityPress(self, other, trace, KW_LOCAL::kLeftBrush);
}
void ksc_Object_oOpacity1_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oOpacity1_Step_0", 1);
    KW_LOCAL::OpacityStep(self, other, trace, KW_LOCAL::kLeftBrush);
}
void ksc_Object_oOpacity1_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oOpacity1_Draw_0", 1);
    KW_LOCAL::OpacityDraw(self, other, trace, KW_LOCAL::kLeftBrush);
}

// --- the right-button brush's opacity -----------------------------------------------------------

void ksc_Object_oOpacity2_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oOpacity2_Create_0", 1);
    KW_LOCAL::OpacityCreate(self, other, trace, "RMB color opacity");
}
void ksc_Object_oOpacity2_Mouse_4(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oOpacity2_Mouse_4", 1);
    KW_LOCAL::OpacityPress(self, other, trace, KW_LOCAL::kRightBrush);
}
void ksc_Object_oOpacity2_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oOpacity2_Step_0", 1);
    KW_LOCAL::OpacityStep(self, other, trace, KW_LOCAL::kRightBrush);
}
void ksc_Object_oOpacity2_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oOpacity2_Draw_0", 1);
    KW_LOCAL::OpacityDraw(self, other, trace, KW_LOCAL::kRightBrush);
}

// --- the tolerance of the select-by-colour tool --------------------------------------------------

void ksc_Object_oTolerance_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oTolerance_Create_0", 1);
    ButtonCreate(self, other, trace, "Selection color tolerance", 1, 1);
    trace.line = 4;
    Set(self, widget::active, 0);
    Set(self, widget::tolerance, 0.2);
}

void ksc_Object_oTolerance_Mouse_4(CInstance* self, CInstance*) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oTolerance_Mouse_4", 1);
    StartDragThroughGate(self);
}

void ksc_Object_oTolerance_Step_0(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Object_oTolerance_Step_0", 1);
    const double xstart = Builtin(self, bv::xstart);
    if (SelectingByColour()) {
        SetBuiltin(self, bv::x, xstart);
    } else {
        trace.line = 2;
        SetBuiltin(self, bv::x, xstart + 200 + BuiltinAt(self, bv::view_wview, 0) - kRoomWidth);
    }
    if (Dragged(self)) {
        trace.line = 4;
        Set(self, widget::tolerance, ValueAtPointer(self, other));
    }
    trace.line = 6;
    EndDragOnRelease(self, other);
}

void ksc_Object_oTolerance_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Object_oTolerance_Draw_0", 1);
    if (!SelectingByColour()) return;
    DrawSlider(self, other, trace, Get(self, widget::tolerance), c_white);
}
