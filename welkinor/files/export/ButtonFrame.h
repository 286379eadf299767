// What the two export buttons do alike, as every plain toolbar button does: the create event's
// tooltip, frozen frame and anchor to the left and top edges, and in the draw event the hover
// test, the held look and the click.
#pragma once
#include "core/CompiledCode.h"

namespace app {

// description = text; image_speed = 0; tool_pos_lock(0, 0) (called through its code-table
// entry). Trace lines 1 to 3.
void ButtonFrame_Create(CInstance* self, CInstance* other, StackTraceEntry& trace, const char* description);

// The frame's state of a 32-pixel button at (x, y): H = the pointer on x .. x + 32,
// y .. y + 32 (borders included) while oController.mouse_over_tools, cut to an integer, is
// above 0; D = H × the left button held; clicked = H and the left button pressed in this step.
// Trace lines 1 to 3.
struct ButtonFrame {
    double x, y;
    double hover, down;
    bool clicked;
};
ButtonFrame ButtonFrame_Test(CInstance* self, CInstance* other, StackTraceEntry& trace);

// draw_sprite_ext(sButBg1, H, x + 32 × D, y + 32 × D, 1 − 2 × D, 1 − 2 × D, 0,
// 16777215 − 4210752 × D, 1), then draw_self(): held, the background is turned by half a turn
// over the same square and tinted grey. Trace lines 5 and 6.
void ButtonFrame_Draw(CInstance* self, CInstance* other, StackTraceEntry& trace, const ButtonFrame& frame);

}  // namespace app
