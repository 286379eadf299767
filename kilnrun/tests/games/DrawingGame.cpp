// A sprite and a surface drawn through a view that doubles the room (room 32 x 24 into a
// 64 x 48 port); the next step reads the pixels back from the surface and the application
// surface.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame DrawingGame() {
    SampleGame g("drawing");
    GameBuilder& b = g.game;
    const int32_t sprite = b.Sprite("spr_red", 4, 4, 0xFFFF0000);
    const int32_t painter = b.Object("obj_painter");
    const std::string surf = Get("surf");
    b.Event(painter, 0, 0, StartSteps());
    b.Event(painter, 3, 0,
            CountStep() +
                AtStep(1, Set("surf", Call("surface_create", {Num(8), Num(8)})) + Do("surface_set_target", {surf}) +
                              Do("draw_clear", {Num(0xFF0000)}) + Do("surface_reset_target")) +
                AtStep(2, Say(Call("surface_getpixel", {surf, Num(1), Num(1)})) + SayFramePixel(44, 12) +
                              SayFramePixel(22, 6) + SayFramePixel(4, 40) + SayFramePixel(20, 30) + Do("game_end")));
    b.Event(painter, 8, 0, Do("draw_sprite", {Num(sprite), Num(0), Num(20), Num(4)}) +
                               Do("draw_surface", {surf, Num(0), Num(16)}));
    const int32_t room = b.Room("rm_drawing", {{0, 0, painter}});
    kwdata::Room& r = b.Writer().RoomAt(room);
    r.flags |= 1;  // views enabled
    r.views.resize(1);
    r.views[0].visible = true;
    r.views[0].viewWidth = 32, r.views[0].viewHeight = 24;
    r.views[0].portWidth = 64, r.views[0].portHeight = 48;
    // Colours as scripts see them (blue in the high byte): the sprite's red at room (20, 4) to
    // (23, 7) fills window (40, 8) to (47, 15); the blue surface at room (0, 16) to (7, 23) fills
    // window (0, 32) to (15, 47); the rest is the room's black.
    g.expected = {"16711680", "255", "0", "16711680", "0"};
    return g;
}

}  // namespace games
