/*
 * Supplies the steps that toolbar buttons share in their create and draw events. In a draw event
 * PlainButtonState gathers the pointer and left button into a ButtonState, the caller acts on its
 * click, and the drawing helpers turn the same hover and down values into the background's look.
 * Nothing is kept here between frames: position and frame live in the instance, the pointer gate
 * in oController.
 */
#include "welkinor/ui/CommonButton.h"

#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace app {

bool PointerInRect(CInstance* self, CInstance* other, double left, double top, double right, double bottom) {
    CompiledLocal call;
    const double mx = Builtin(self, bv::mouse_x);
    const double my = Builtin(self, bv::mouse_y);
    return IsTrue(CallReal(self, other, &call, fn::point_in_rectangle, mx, my, left, top, right, bottom));
}

// Truncation puts the threshold at 1: a mouse_over_tools of 0.7 becomes 0 and keeps the gate shut,
// while 1 opens it.
bool PointerGateOpen() { return std::trunc(Of(obj::oController, ctl::mouse_over_tools)) > 0; }

bool PointerOnButton(CInstance* self, CInstance* other, double x, double y, double side) {
    return PointerInRect(self, other, x, y, x + side, y + side) && PointerGateOpen();
}

double LeftButtonHeld(CInstance* self, CInstance* other) {
    CompiledLocal call;
    return CallReal(self, other, &call, fn::mouse_check_button, mb_left);
}

bool LeftButtonPressed(CInstance* self, CInstance* other) {
    CompiledLocal call;
    return IsTrue(CallReal(self, other, &call, fn::mouse_check_button_pressed, mb_left));
}

ButtonState PlainButtonState(CInstance* self, CInstance* other, StackTraceEntry& trace, double side) {
    ButtonState b{Builtin(self, bv::x), Builtin(self, bv::y), 0, 0, false};
    trace.line = 1;
    b.hover = PointerOnButton(self, other, b.x, b.y, side) ? 1 : 0;
    trace.line = 2;
    // The product is 0 off the button. A press begun elsewhere and dragged here does show the held
    // look, but makes no click, since that needs the press itself to fall in this frame.
    b.down = b.hover * LeftButtonHeld(self, other);
    trace.line = 3;
    b.clicked = IsTrue(b.hover) && LeftButtonPressed(self, other);
    return b;
}

void DrawButtonBackground(CInstance* self, CInstance* other, double background, double hover, double left, double top,
                          double size, double down) {
    CompiledLocal call;
    // With down 1, left 100 and size 32 the sprite is placed at 132 with scale -1, so it reaches
    // back over the button; the tint 16777215 - 4210752 = 12566463 is 191 in each colour channel.
    Call(self, other, &call, fn::draw_sprite_ext, background, hover, left + size * down, top + size * down,
         1 - 2 * down, 1 - 2 * down, 0, 16777215 - 4210752 * down, 1);
}

void DrawCentredIcon(CInstance* self, CInstance* other, double x, double y) {
    CompiledLocal call;
    Call(self, other, &call, fn::draw_sprite, Builtin(self, bv::sprite_index), Builtin(self, bv::image_index), x + 16,
         y + 16);
}

void DrawPlainButton(CInstance* self, CInstance* other, const ButtonState& b) {
    CompiledLocal call;
    DrawButtonBackground(self, other, spr::sButBg1, b.hover, b.x, b.y, kButtonBgSize, b.down);
    Call(self, other, &call, fn::draw_self);
}

void ButtonCreate(CInstance* self, CInstance* other, StackTraceEntry& trace, const char* description, double h,
                  double v) {
    AnchoredCreate(self, other, trace, description, h, v);
    trace.line = 3;
    SetBuiltin(self, bv::image_speed, 0);
}

void AnchoredCreate(CInstance* self, CInstance* other, StackTraceEntry& trace, const char* description, double h,
                    double v) {
    CompiledLocal call;
    trace.line = 1;
    SetText(self, widget::description, description);
    trace.line = 2;
    CallScript(ksc_Script_tool_pos_lock, self, other, &call, h, v);
}

}  // namespace app
