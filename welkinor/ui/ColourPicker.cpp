// The colour picker: one colour held as hue (oRainbow) and saturation and value (oValue), each
// a real of 0..255 on make_color_hsv's scale, stored unrounded. The strip spans 150 pixels for
// the hue, the field 75 x 75 for saturation (rightwards) and value (upwards); a drag that
// started on either follows the pointer wherever it goes until the left button is up. The
// swatch (oColor) shows the colour. The picker writes no brush colour itself: the palette's
// draw event carries it into the edited cell and the brushes.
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

constexpr double pr_trianglefan = 6;
constexpr double c_white = 16777215;
// The inside of sValue's frame 0 (75 x 75 pixels within its 2-pixel border) in texture
// coordinates of the 79-pixel frame.
constexpr double kFieldNear = 2.0 / 79.0;
constexpr double kFieldFar = 77.0 / 79.0;

// oRainbow.hue
double PickerHue() { return Of(obj::oRainbow, widget::hue); }

}  // namespace KW_LOCAL
}  // namespace

namespace app {

void LoadPicker(CInstance* self, CInstance* other, double colour) {
    CompiledLocal call;
    SetOf(obj::oRainbow, widget::hue, CallReal(self, other, &call, fn::color_get_hue, colour));
    SetOf(obj::oValue, widget::value, CallReal(self, other, &call, fn::color_get_value, colour));
    SetOf(obj::oValue, widget::saturation, CallReal(self, other, &call, fn::color_get_saturation, colour));
}

}  // namespace app

// --- the hue strip ---------------------------------------------------------------------------

void ksc_Object_oRainbow_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oRainbow_Create_0", 1);
    ButtonCreate(self, other, trace, "Color hue", 1, 0);
    trace.line = 4;
    Set(self, widget::active, 0);
    Set(self, widget::hue, 0);
}

void ksc_Object_oRainbow_Mouse_4(CInstance* self, CInstance*) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oRainbow_Mouse_4", 1);
    StartDragThroughGate(self);
}

void ksc_Object_oRainbow_Step_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oRainbow_Step_0", 1);
    if (Dragged(self)) {
        trace.line = 2;
        const double along = Builtin(self, bv::mouse_x) - Builtin(self, bv::x);
        Set(self, widget::hue, Clamped(self, other, 255, along / 150 * 255));
    }
    trace.line = 4;
    EndDragOnRelease(self, other);
}

void ksc_Object_oRainbow_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oRainbow_Draw_0", 1);
    CompiledLocal call;
    Call(self, other, &call, fn::draw_self);
    trace.line = 2;
    const double x = Builtin(self, bv::x);
    const double marker = CallReal(self, other, &call, fn::round, x + Get(self, widget::hue) * 150 / 255);
    Call(self, other, &call, fn::draw_sprite, spr::sCurRainbow, 0, marker, Builtin(self, bv::y));
}

// --- the saturation-value field --------------------------------------------------------------

void ksc_Object_oValue_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oValue_Create_0", 1);
    AnchoredCreate(self, other, trace, "Color saturation and value", 1, 0);
    trace.line = 3;
    Set(self, widget::active, 0);
    Set(self, widget::value, 0);
    Set(self, widget::saturation, 0);
}

void ksc_Object_oValue_Mouse_4(CInstance* self, CInstance*) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oValue_Mouse_4", 1);
    StartDragThroughGate(self);
}

void ksc_Object_oValue_Step_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oValue_Step_0", 1);
    if (Dragged(self)) {
        trace.line = 2;
        const double down = Builtin(self, bv::mouse_y) - Builtin(self, bv::y);
        Set(self, widget::value, Clamped(self, other, 255, 255 - down / 75 * 255));
        trace.line = 3;
        const double across = Builtin(self, bv::mouse_x) - Builtin(self, bv::x);
        Set(self, widget::saturation, Clamped(self, other, 255, across / 75 * 255));
    }
    trace.line = 5;
    EndDragOnRelease(self, other);
}

// The field: sValue's shaded square as a texture (white at the top to black at the bottom),
// its vertices white on the left and the pure hue on the right; the border over it and the
// cross-hair on the picker's saturation and value.
void ksc_Object_oValue_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Object_oValue_Draw_0", 1);
    CompiledLocal call, texture;
    const double x = Builtin(self, bv::x);
    const double y = Builtin(self, bv::y);
    const double c = CallReal(self, other, &call, fn::make_color_hsv, PickerHue(), 255, 255);
    trace.line = 2;
    Call(self, other, &texture, fn::sprite_get_texture, spr::sValue, 0);
    DynValue kind = DynValue_Real(pr_trianglefan);
    CallValues(self, other, &call, fn::draw_primitive_begin_texture, &kind, static_cast<DynValue*>(&texture));
    trace.line = 3;
    Call(self, other, &call, fn::draw_vertex_texture_color, x, y, kFieldNear, kFieldNear, c_white, 1);
    trace.line = 4;
    Call(self, other, &call, fn::draw_vertex_texture_color, x + 75, y, kFieldFar, kFieldNear, c, 1);
    trace.line = 5;
    Call(self, other, &call, fn::draw_vertex_texture_color, x + 75, y + 75, kFieldFar, kFieldFar, c, 1);
    trace.line = 6;
    Call(self, other, &call, fn::draw_vertex_texture_color, x, y + 75, kFieldNear, kFieldFar, c_white, 1);
    trace.line = 7;
    Call(self, other, &call, ring::draw_primitive_end);
    trace.line = 8;
    Call(self, other, &call, fn::draw_sprite, Builtin(self, bv::sprite_index), 1, x, y);
    trace.line = 9;
    const double markerX = CallReal(self, other, &call, fn::round, x + Get(self, widget::saturation) / 255 * 75);
    const double markerY = CallReal(self, other, &call, fn::round, y + 75 - Get(self, widget::value) / 255 * 75);
    Call(self, other, &call, fn::draw_sprite, spr::sCurValue, 0, markerX, markerY);
}

// --- the swatch -------------------------------------------------------------------------------

void ksc_Object_oColor_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oColor_Create_0", 1);
    AnchoredCreate(self, other, trace, "Paint color", 1, 0);
}

void ksc_Object_oColor_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oColor_Draw_0", 1);
    CompiledLocal call;
    const double colour = CallReal(self, other, &call, fn::make_color_hsv, KW_LOCAL::PickerHue(),
                                   Of(obj::oValue, widget::saturation), Of(obj::oValue, widget::value));
    Call(self, other, &call, fn::draw_sprite_ext, Builtin(self, bv::sprite_index), Builtin(self, bv::image_index),
         Builtin(self, bv::x), Builtin(self, bv::y), 1, 1, 0, colour, 1);
}
