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
    b.Event(painter, 0, 0, StartSteps() + Set("spare", Call("surface_create", {Num(8), Num(8)})));
    b.Event(painter, 3, 0, CountStep() + AtStep(2, SayFramePixel(1, 1) + SayFramePixel(6, 6) + Do("game_end")));
    b.Event(painter, 8, 0,
            AtStep(1, Do("draw_set_colour", {Num(255)}) +
                          Do("draw_rectangle", {Num(0), Num(0), Num(3), Num(3), Num(0)}) +
                          Do("surface_set_target", {Get("spare")})));
    b.Room("rm_painter", {{0, 0, painter}});
    g.expected = {"255", "0"};
    g.logged = {"Unbalanced surface stack. You MUST use surface_reset_target() for each set."};
    return g;
}

}  // namespace games
