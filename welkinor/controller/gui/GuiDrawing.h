// What the GUI layer's steps draw with: the two colours, the draw colour set to one of them, and
// a shape drawn in white and then in black just inside it.
#pragma once
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/gui/GuiFrame.h"
#include "welkinor/controller/gui/GuiNames.h"

namespace gui {

inline constexpr double c_white = 16777215;
inline constexpr double c_black = 0;

// draw_set_colour(colour)
inline void SetColour(GuiFrame& g, double colour) {
    app::Call(g.self, g.other, &g.call, guifn::draw_set_colour, colour);
}

// Draw colour white, draw(true), draw colour black, draw(false): the four statements on lines
// line to line + 3. `draw` draws the white outline when given true, the black one inside it
// when given false.
template <typename Draw>
void WhiteThenBlack(GuiFrame& g, int32_t line, Draw draw) {
    g.trace.line = line;
    SetColour(g, c_white);
    g.trace.line = line + 1;
    draw(true);
    g.trace.line = line + 2;
    SetColour(g, c_black);
    g.trace.line = line + 3;
    draw(false);
}

}  // namespace gui
