// A split screen: the 64 x 48 room seen through two views side by side, the left half of the
// room in the left port and the right half in the right one. The draw-begin, draw and draw-end
// events of the first frame log view_current, and the draw event puts a red 4 x 4 mark at the
// top left of the view it is drawn in (at view_xview[view_current]); the next step reads both
// marks from the frame.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame ViewCurrentGame() {
    SampleGame g("view current");
    GameBuilder& b = g.game;
    const int32_t hud = b.Object("obj_hud");
    b.Event(hud, 0, 0, Ksc("steps = 0"));
    b.Event(hud, 3, 0, Ksc(R"(
        steps += 1
        if steps == 2 {
            show_debug_message("@ " + string(surface_getpixel(application_surface, 1, 1)))
            show_debug_message("@ " + string(surface_getpixel(application_surface, 33, 1)))
            show_debug_message("@ " + string(surface_getpixel(application_surface, 17, 1)))
            game_end()
        }
    )"));
    b.Event(hud, 8, 72, Ksc(R"(if steps == 1 show_debug_message("@ begin " + string(view_current)))"));
    b.Event(hud, 8, 0, Ksc(R"(
        if steps == 1 show_debug_message("@ draw " + string(view_current))
        var left = view_xview[view_current]
        draw_set_colour(c_red)
        draw_rectangle(left, 0, left + 3, 3, false)
    )"));
    b.Event(hud, 8, 73, Ksc(R"(if steps == 1 show_debug_message("@ end " + string(view_current)))"));
    const int32_t room = b.Room("rm_split", {{0, 0, hud}});
    b.View(room, 32, 48, 32, 48);
    kwdata::Room& stored = b.Writer().RoomAt(room);
    stored.views.resize(2);
    kwdata::RoomView& right = stored.views[1];
    right.visible = true;
    right.viewX = 32, right.viewWidth = 32, right.viewHeight = 48;
    right.portX = 32, right.portWidth = 32, right.portHeight = 48;
    g.expected = {"begin 0", "draw 0", "end 0", "begin 1", "draw 1", "end 1",
                  // red in each view's top left, and nothing between them
                  "255", "255", "0"};
    return g;
}

}  // namespace games
