// The eleven sliders of the colour-manipulation mode, one family: each holds a value of 0..1
// (0.5 neutral) that apply_color_transformation reads. A drag is relative, 255 pixels of
// pointer travel for the whole range, and previews the transformation in every step it lasts.
// Outside the mode a slider re-anchors every step and then moves 700 pixels right, out of the
// view, and draws nothing. Every slider labels itself with round(value × 255 − 127).
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/ui/ColourMode.h"
#include "welkinor/ui/ColourWidgetNames.h"
#include "welkinor/ui/ColourWidgets.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetDrag.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

void SliderCreate(CInstance* self, CInstance* other, StackTraceEntry& trace, const char* description) {
    // The common button's creation comes first; the slider's own two fields are added to the same
    // instance after it. The pointer position mx gets no value here, because SliderPress writes it
    // before a drag can read it.
    ButtonCreate(self, other, trace, description, 1, 0);
    trace.line = 4;
    Set(self, widget::active, 0);
    // The same neutral value that NeutralSliders writes. The two have to agree, or a new slider
    // would start with a change that a reset one does not have.
    Set(self, widget::value, 0.5);
}

// Starts a drag without touching value, so pressing anywhere on the slider never makes it jump to
// the pointer. The mode is not tested here: outside it the slider lies out of the view, where
// SliderStep has moved it.
void SliderPress(CInstance* self, StackTraceEntry& trace) {
    // With the gate closed neither field is written, so the press leaves no half-started drag
    // behind.
    if (!PressGateOpen()) return;
    trace.line = 2;
    Set(self, widget::active, 1);
    trace.line = 3;
    // The first step of the drag measures its travel from this position.
    Set(self, widget::mx, Builtin(self, bv::mouse_x));
}

// Runs in a fixed order: place the slider, move it aside if the mode is off, take the pointer's
// travel into value, preview, and last see whether the drag is over.
void SliderStep(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    CompiledLocal call;
    CallScript(ksc_Script_tool_update_location, self, other, &call);
    trace.line = 2;
    // The shift is added to the current x, so it relies on the re-anchoring just above; without
    // that, three steps would carry the slider 2100 pixels away. It also means that a slider comes
    // back by itself in its first step after the mode is switched on. oButHSV switches it on in a
    // draw event, so until that step the slider is still drawn 700 pixels to the right.
    if (!InColourMode()) SetBuiltin(self, bv::x, Builtin(self, bv::x) + 700);
    trace.line = 3;
    if (Dragged(self)) {
        trace.line = 4;
        const double mouseX = Builtin(self, bv::mouse_x);
        // Travel since the last step is added to the value: from 0.5, a move of 51 pixels to the
        // right gives 0.5 + 51 / 255 = 0.7. From 0.9 the same move would give 1.1 and is held at
        // 1.
        Set(self, widget::value, Clamped(self, other, 1, Get(self, widget::value) + (mouseX - Get(self, widget::mx)) / 255));
        trace.line = 5;
        // Moving the reference along every step keeps travel from being counted twice. Travel
        // beyond an end is forgotten too: once the value is held at 1, the first pixel back
        // already lowers it, wherever the pointer is by then.
        Set(self, widget::mx, mouseX);
        trace.line = 6;
        // Runs even when the pointer has not moved. Repeating it does not pile up, since a preview
        // starts from the saved colours and not from the last preview. The slider is self here,
        // while oHSVApply calls the same script with the controller as self, so the script has to
        // work from either.
        CallScript(ksc_Script_apply_color_transformation, self, other, &call);
    }
    trace.line = 8;
    // Comes after the move, so that ending the drag does not cut off the travel of the step in
    // which the button is released.
    EndDragOnRelease(self, other);
}

// Draws the slider, then the handle over it, then the number. It only reads value, so drawing has
// no effect on the colours.
void SliderDraw(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    if (!InColourMode()) return;
    // Two locals, because call is overwritten by each drawing and rounding call while label must
    // keep the text until DrawCentredLabel has used it.
    CompiledLocal call, label;
    const double x = Builtin(self, bv::x);
    const double y = Builtin(self, bv::y);
    const double value = Get(self, widget::value);
    trace.line = 2;
    Call(self, other, &call, fn::draw_self);
    trace.line = 3;
    // Image 1 of the slider's own sprite is the handle, set on a whole pixel from x (value 0) to x
    // + 62 (value 1), with neutral at x + 31. The pointer needs 255 pixels for the same range, so
    // the handle moves about a quarter as far as the pointer.
    Call(self, other, &call, fn::draw_sprite, Builtin(self, bv::sprite_index), 1,
         CallReal(self, other, &call, fn::round, x + value * 62), y);
    trace.line = 4;
    // The ends read -127 and 128, and a value of 0.6 gives 153 - 127 = 26. Neutral comes to
    // exactly 0.5 before rounding, so the number shown there depends on how round treats a half.
    Call(self, other, &label, fn::string, CallReal(self, other, &call, fn::round, value * 255 - 127));
    // The text is centred 23 pixels beyond the handle's rightmost position, so the two keep apart
    // at high values.
    DrawCentredLabel(self, other, x + 85, y - 14, &label);
}

}  // namespace KW_LOCAL
}  // namespace

// The sliders' events differ only in the trace name and in the description given at creation. A
// change of behaviour belongs in the shared helpers above, where it reaches the whole family.
void ksc_Object_oHueSlider_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oHueSlider_Create_0", 1);
    KW_LOCAL::SliderCreate(self, other, trace, "Hue");
}
// The other instance stays unnamed because SliderPress does not take it.
void ksc_Object_oHueSlider_Mouse_4(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oHueSlider_Mouse_4", 1);
    KW_LOCAL::SliderPress(self, trace);
}
void ksc_Object_oHueSlider_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oHueSlider_Step_0", 1);
    KW_LOCAL::SliderStep(self, other, trace);
}
void ksc_Object_oHueSlider_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oHueSlider_Draw_0", 1);
    KW_LOCAL::SliderDraw(self, other, trace);
}

void ksc_Object_oSaturationSlider_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSaturationSlider_Create_0", 1);
    KW_LOCAL::SliderCreate(self, other, trace, "Saturation");
}
void ksc_Object_oSaturationSlider_Mouse_4(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oSaturationSlider_Mouse_4", 1);
    KW_LOCAL::SliderPress(self, trace);
}
void ksc_Object_oSaturationSlider_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSaturationSlider_Step_0", 1);
    KW_LOCAL::SliderStep(self, other, trace);
}
void ksc_Object_oSaturationSlider_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSaturationSlider_Draw_0", 1);
    KW_LOCAL::SliderDraw(self, other, trace);
}

// Described as linear lightness, while oLightSlider below is plain lightness: two separate values,
// each with its own entry in kSliders.
void ksc_Object_oValueSlider_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oValueSlider_Create_0", 1);
    KW_LOCAL::SliderCreate(self, other, trace, "Linear lightness");
}
void ksc_Object_oValueSlider_Mouse_4(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oValueSlider_Mouse_4", 1);
    KW_LOCAL::SliderPress(self, trace);
}
void ksc_Object_oValueSlider_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oValueSlider_Step_0", 1);
    KW_LOCAL::SliderStep(self, other, trace);
}
void ksc_Object_oValueSlider_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oValueSlider_Draw_0", 1);
    KW_LOCAL::SliderDraw(self, other, trace);
}

void ksc_Object_oLightSlider_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oLightSlider_Create_0", 1);
    KW_LOCAL::SliderCreate(self, other, trace, "Lightness");
}
void ksc_Object_oLightSlider_Mouse_4(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oLightSlider_Mouse_4", 1);
    KW_LOCAL::SliderPress(self, trace);
}
void ksc_Object_oLightSlider_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oLightSlider_Step_0", 1);
    KW_LOCAL::SliderStep(self, other, trace);
}
void ksc_Object_oLightSlider_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oLightSlider_Draw_0", 1);
    KW_LOCAL::SliderDraw(self, other, trace);
}

// An ordinary slider value like the rest; what contrast means for a colour is left to
// apply_color_transformation.
void ksc_Object_oContrastSlider_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oContrastSlider_Create_0", 1);
    KW_LOCAL::SliderCreate(self, other, trace, "Contrast");
}
void ksc_Object_oContrastSlider_Mouse_4(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oContrastSlider_Mouse_4", 1);
    KW_LOCAL::SliderPress(self, trace);
}
void ksc_Object_oContrastSlider_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oContrastSlider_Step_0", 1);
    KW_LOCAL::SliderStep(self, other, trace);
}
void ksc_Object_oContrastSlider_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oContrastSlider_Draw_0", 1);
    KW_LOCAL::SliderDraw(self, other, trace);
}

void ksc_Object_oRedSlider_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oRedSlider_Create_0", 1);
    KW_LOCAL::SliderCreate(self, other, trace, "Red value");
}
void ksc_Object_oRedSlider_Mouse_4(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oRedSlider_Mouse_4", 1);
    KW_LOCAL::SliderPress(self, trace);
}
void ksc_Object_oRedSlider_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oRedSlider_Step_0", 1);
    KW_LOCAL::SliderStep(self, other, trace);
}
void ksc_Object_oRedSlider_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oRedSlider_Draw_0", 1);
    KW_LOCAL::SliderDraw(self, other, trace);
}

void ksc_Object_oGreenSlider_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oGreenSlider_Create_0", 1);
    KW_LOCAL::SliderCreate(self, other, trace, "Green value");
}
void ksc_Object_oGreenSlider_Mouse_4(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oGreenSlider_Mouse_4", 1);
    KW_LOCAL::SliderPress(self, trace);
}
// Sliders that are not being dragged run this step too, but they only re-anchor; the preview runs
// just for an instance whose own drag is on.
void ksc_Object_oGreenSlider_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oGreenSlider_Step_0", 1);
    KW_LOCAL::SliderStep(self, other, trace);
}
void ksc_Object_oGreenSlider_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oGreenSlider_Draw_0", 1);
    KW_LOCAL::SliderDraw(self, other, trace);
}

void ksc_Object_oBlueSlider_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oBlueSlider_Create_0", 1);
    KW_LOCAL::SliderCreate(self, other, trace, "Blue value");
}
void ksc_Object_oBlueSlider_Mouse_4(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oBlueSlider_Mouse_4", 1);
    KW_LOCAL::SliderPress(self, trace);
}
void ksc_Object_oBlueSlider_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oBlueSlider_Step_0", 1);
    KW_LOCAL::SliderStep(self, other, trace);
}
void ksc_Object_oBlueSlider_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oBlueSlider_Draw_0", 1);
    KW_LOCAL::SliderDraw(self, other, trace);
}

// The multiplying sliders also start at 0.5 and not at 1: value is a position on the slider, and
// the label shows it on the same -127 to 128 scale, not as a factor.
void ksc_Object_oRedMSlider_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oRedMSlider_Create_0", 1);
    KW_LOCAL::SliderCreate(self, other, trace, "Red value multiply");
}
void ksc_Object_oRedMSlider_Mouse_4(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oRedMSlider_Mouse_4", 1);
    KW_LOCAL::SliderPress(self, trace);
}
void ksc_Object_oRedMSlider_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oRedMSlider_Step_0", 1);
    KW_LOCAL::SliderStep(self, other, trace);
}
void ksc_Object_oRedMSlider_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oRedMSlider_Draw_0", 1);
    KW_LOCAL::SliderDraw(self, other, trace);
}

void ksc_Object_oGreenMSlider_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oGreenMSlider_Create_0", 1);
    KW_LOCAL::SliderCreate(self, other, trace, "Green value multiply");
}
void ksc_Object_oGreenMSlider_Mouse_4(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oGreenMSlider_Mouse_4", 1);
    KW_LOCAL::SliderPress(self, trace);
}
void ksc_Object_oGreenMSlider_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oGreenMSlider_Step_0", 1);
    KW_LOCAL::SliderStep(self, other, trace);
}
void ksc_Object_oGreenMSlider_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oGreenMSlider_Draw_0", 1);
    KW_LOCAL::SliderDraw(self, other, trace);
}

// A further slider would need these four events and also an entry in kSliders in ColourMode.cpp,
// or NeutralSliders would pass it by.
void ksc_Object_oBlueMSlider_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oBlueMSlider_Create_0", 1);
    KW_LOCAL::SliderCreate(self, other, trace, "Blue value multiply");
}
void ksc_Object_oBlueMSlider_Mouse_4(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oBlueMSlider_Mouse_4", 1);
    KW_LOCAL::SliderPress(self, trace);
}
void ksc_Object_oBlueMSlider_Step_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oBlueMSlider_Step_0", 1);
    KW_LOCAL::SliderStep(self, other, trace);
}
void ksc_Object_oBlueMSlider_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oBlueMSlider_Draw_0", 1);
    KW_LOCAL::SliderDraw(self, other, trace);
}
