// What every toolbar button does alike, each frame in its draw event: the hit test against the
// pointer, the pointer gate, the left button's state, and the background that shows the hover
// (its frame) and the held look (turned half a turn about the far corner, darkened). And the
// shape of a button's create event: its tooltip, its frame frozen, its anchor taken.
#pragma once
#include "core/CompiledCode.h"

namespace app {

// The mouse button constant mb_left.
inline constexpr double mb_left = 1;

// The backgrounds' sizes S: the held look is drawn about (left + S, top + S).
inline constexpr double kButtonBgSize = 32;       // sButBg1, 37 x 37 with the origin at 2, 2
inline constexpr double kBrushButtonBgSize = 22;  // sButBrushBg, 27 x 27 with the origin at 2, 2

// point_in_rectangle(mouse_x, mouse_y, left, top, right, bottom): the borders count as inside.
bool PointerInRect(CInstance* self, CInstance* other, double left, double top, double right, double bottom);
// The pointer gate: the integer part of oController.mouse_over_tools is above 0.
bool PointerGateOpen();
// The hover test of a square button: the pointer on the side × side rectangle from (x, y)
// (PointerInRect) and the gate open; the gate is read only with the pointer inside.
bool PointerOnButton(CInstance* self, CInstance* other, double x, double y, double side);
// mouse_check_button(mb_left), mouse_check_button_pressed(mb_left).
double LeftButtonHeld(CInstance* self, CInstance* other);
bool LeftButtonPressed(CInstance* self, CInstance* other);

// The first steps of a plain square button's draw event (one without an enabling condition of
// its own and not a tool): its place, H = the pointer on the button, D = H × the left button
// held, and whether H and a press of the left button make a click. Trace lines 1 to 3.
struct ButtonState {
    double x, y;
    double hover, down;
    bool clicked;
};
ButtonState PlainButtonState(CInstance* self, CInstance* other, StackTraceEntry& trace, double side);

// draw_sprite_ext(background, H, left + S × D, top + S × D, 1 − 2 × D, 1 − 2 × D, 0,
//                 16777215 − 4210752 × D, 1)
// H (0 or 1) is the frame, D (0 or 1) whether the button is held: held, the sprite is drawn with
// both scales −1 about (left + S, top + S), over the same square, blended with a light grey.
void DrawButtonBackground(CInstance* self, CInstance* other, double background, double hover, double left, double top,
                          double size, double down);

// The icon of a 32-pixel button whose sprite has its origin at the middle:
// draw_sprite(sprite_index, image_index, x + 16, y + 16).
void DrawCentredIcon(CInstance* self, CInstance* other, double x, double y);
// The last steps of a plain 32-pixel button's draw event: its background with sButBg1
// (DrawButtonBackground), then its icon with draw_self(), the sprite's origin placing it on the
// button.
void DrawPlainButton(CInstance* self, CInstance* other, const ButtonState& b);

// A widget's create event: description = text; tool_pos_lock(h, v); image_speed = 0 (which
// the anchor does not read).
void ButtonCreate(CInstance* self, CInstance* other, StackTraceEntry& trace, const char* description, double h,
                  double v);
// The same for a widget whose frame runs on: description = text; tool_pos_lock(h, v).
void AnchoredCreate(CInstance* self, CInstance* other, StackTraceEntry& trace, const char* description, double h,
                    double v);

}  // namespace app
