// Section 14, the colour pipettes, right after the faces are drawn (in both pipettes even with
// the faces' display off) and before the edges: the pixel under the pointer is the colour the
// dome shows there, or the room's background where no face covers it.
//
// Off the toolbar, "pipette" reads that pixel in every frame; while the left button is held it
// becomes brush_color1, the palette's left entry (the one the picker then edits, last = 0) and
// the picker's hue, value and saturation; while the right button is held the same for
// brush_color2, the right entry and last = 1 (after the left, so with both held last ends 1).
// In the first frame with both buttons up after a pick the tool hands back to the one
// pipette_create names: 1 "create", 2 "gradient", anything else "paint". "pipetteselect" runs
// the select-by-colour pipette (SelectByColour.cpp). Over the toolbar nothing is picked, and in
// "pipette" the record of a pick is dropped so that a release there does not hand back.
//
// A pointer off the view's pixels (a drag past the window's edge) picks nothing: the colour,
// the palette, the picker and pipette_pressed stay as they were.
#include <cmath>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/PipetteNames.h"
#include "welkinor/controller/draw/PointerOnScreen.h"
#include "welkinor/controller/draw/SelectByColour.h"
#include "welkinor/link/LinkRecord.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

CompiledNameRef* const kVariables[] = {&ctl::b, nullptr};
CompiledNameRef* const kFunctions[] = {&fn::draw_getpixel, nullptr};
CompiledNameRef* const* Variables() { return kVariables; }
CompiledNameRef* const* Functions() { return kFunctions; }
const WelkinorLinkModule kPipetteNames(Variables, Functions);

// One button's pick: its brush colour, its palette entry (which the picker then edits) and the
// picker's hue, value and saturation take the colour. `line` is the first statement's line.
void Pick(DrawFrame& f, double colour, const CompiledNameRef& brush, const CompiledNameRef& entry, double side,
          int32_t line) {
    CInstance* self = f.self;
    f.trace.line = line;
    Set(self, brush, colour);
    f.trace.line = line + 1;
    Set(self, pipette_pressed, 1);
    f.trace.line = line + 2;
    With(self, f.other, obj::oPalette, [&](CInstance* palette, CInstance*) {
        f.trace.line = line + 3;
        Set(palette, widget::color, Get(palette, entry), colour);
        f.trace.line = line + 4;
        Set(palette, widget::last, side);
    });
    f.trace.line = line + 6;
    SetOf(obj::oRainbow, widget::hue, CallReal(self, f.other, &f.call, fn::color_get_hue, colour));
    f.trace.line = line + 7;
    SetOf(obj::oValue, widget::value, CallReal(self, f.other, &f.call, fn::color_get_value, colour));
    f.trace.line = line + 8;
    SetOf(obj::oValue, widget::saturation, CallReal(self, f.other, &f.call, fn::color_get_saturation, colour));
}

void Pipette(DrawFrame& f) {
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 442;
    if (PointerOnScreen(self)) {
        const double picked = CallReal(self, f.other, &f.call, fn::draw_getpixel, BuiltinReal(self, bv::mouse_x),
                                       BuiltinReal(self, bv::mouse_y));
        f.trace.line = 443;
        if (in.Button(mb_left)) Pick(f, picked, brush_color1, widget::current_color_l, 0, 444);
        f.trace.line = 454;
        if (in.Button(mb_right)) Pick(f, picked, brush_color2, widget::current_color_r, 1, 455);
    }
    f.trace.line = 465;
    if (in.Button(mb_left) || in.Button(mb_right) || !(std::trunc(Get(self, pipette_pressed)) >= 1)) return;
    f.trace.line = 466;
    if (Compiled_EqualReal(Get(self, pipette_create), 1)) {
        f.trace.line = 467;
        SetText(self, edit_mode, "create");
    } else if (f.trace.line = 468, Compiled_EqualReal(Get(self, pipette_create), 2)) {
        f.trace.line = 469;
        SetText(self, edit_mode, "gradient");
    } else {
        f.trace.line = 471;
        SetText(self, edit_mode, "paint");
    }
}

}  // namespace KW_LOCAL
}  // namespace

void Section14_Pipette(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 440;
    if (IsTrue(Get(self, mouse_over_tools))) {
        f.trace.line = 519;
        if (EditModeIs(self, "pipette")) Set(self, pipette_pressed, 0);
        return;
    }
    f.trace.line = 441;
    if (EditModeIs(self, "pipette")) {
        KW_LOCAL::Pipette(f);
    } else if (f.trace.line = 473, EditModeIs(self, "pipetteselect")) {
        Section14_SelectByColour(f);
    }
}
