// A draw event that sets a surface as the target and never resets it: the frame's end reports
// the unbalanced surface stack and skips putting the frame on the screen, but what the room
// drew into the application surface before the forgotten reset stays there. The first frame
// draws a red 4 x 4 square at (0, 0), then sets the target; the next step reads the square
// back from the application surface before anything draws again.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame ForgottenResetGame() {
    SampleGame g("forgotten reset");
    // The report's dialog answers Ignore.
    g.environment = {"KW_DIALOG_SCRIPT="};
    GameBuilder& b = g.game;
    const int32_t painter = b.Object("obj_painter");
    b.Event(painter, 0, 0, Ksc(R"(
        steps = 0
        spare = surface_create(8, 8)
    )"));
    b.Event(painter, 3, 0, Ksc(R"(
        steps += 1
        if steps == 2 {
            show_debug_message("@ " + string(surface_getpixel(application_surface, 1, 1)))
            show_debug_message("@ " + string(surface_getpixel(application_surface, 6, 6)))
            game_end()
        }
    )"));
    b.Event(painter, 8, 0, Ksc(R"(
        if steps == 1 {
            draw_set_colour(c_red)
            draw_rectangle(0, 0, 3, 3, false)
            surface_set_target(spare)
        }
    )"));
    b.Room("rm_painter", {{0, 0, painter}});
    g.expected = {"255", "0"};
    g.logged = {"Unbalanced surface stack. You MUST use surface_reset_target() for each set."};
    return g;
}

}  // namespace games
