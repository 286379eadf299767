// What the GUI layer's steps draw with: the two colours and the draw colour set to one of them.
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

}  // namespace gui
