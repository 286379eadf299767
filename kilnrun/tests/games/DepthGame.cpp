// Hidden-surface removal in the room's own drawing. Frame 1 draws in 2-D; frame 2 switches to
// 3-D mode with an orthographic view and draws a red square at depth -10, then a green one at
// depth 10 over part of it: the nearer red keeps the overlap. Frame 3 is 2-D again. Each frame
// reads its pixels back with draw_getpixel from what it has drawn so far.
//
// Without a pre-draw event nothing in the game can tell the application surface, so the room
// may be drawn straight into the window; a game with one draws through the surface. Both must
// show the same pixels.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

std::string Square(uint32_t colour, int x1, int y1, int x2, int y2) {
    return Do("draw_set_colour", {Num(colour)}) + Do("draw_rectangle", {Num(x1), Num(y1), Num(x2), Num(y2), Num(0)});
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame DepthGame(bool preDraw) {
    using namespace KW_LOCAL;
    SampleGame g("depth");
    GameBuilder& b = g.game;
    const int32_t painter = b.Object("obj_painter");
    b.Event(painter, 0, 0, StartSteps());
    b.Event(painter, 3, 0, CountStep() + AtStep(4, Do("game_end")));
    // Colours as scripts see them: red 0x0000FF, green 0x00FF00, blue 0xFF0000.
    b.Event(painter, 8, 0,
            AtStep(1, Square(0xFF0000, 0, 0, 7, 7) + SayDrawnPixel(2, 2)) +
                AtStep(2, Do("d3d_start") + Do("d3d_set_projection_ortho", {Num(0), Num(0), Num(64), Num(48), Num(0)}) +
                              Do("d3d_set_depth", {Num(-10)}) + Square(0x0000FF, 8, 8, 23, 23) +
                              Do("d3d_set_depth", {Num(10)}) + Square(0x00FF00, 16, 16, 31, 31) +
                              SayDrawnPixel(12, 12) + SayDrawnPixel(20, 20) + SayDrawnPixel(28, 28) +
                              SayDrawnPixel(2, 2) + Do("d3d_end")) +
                AtStep(3, Square(0xFF0000, 40, 0, 47, 7) + SayDrawnPixel(44, 4) + SayDrawnPixel(20, 20)));
    if (preDraw) b.Event(painter, 8, 76, Set("predrawn", Num(1)));
    b.Room("rm_depth", {{0, 0, painter}});
    g.expected = {"16711680", "255", "255", "65280", "0", "16711680", "0"};
    return g;
}

}  // namespace games
