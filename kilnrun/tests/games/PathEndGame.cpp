// An instance that follows a straight 368-pixel path from (0, 8) to (368, 8) at 8 pixels a step
// and stops at its end. In single precision the path's position reaches 0.99999982 after 46
// steps, so the last step moves the instance by a sixteen-thousandth of a pixel: less than the
// snapping distance of a speed. Once the path has ended the instance stands still: speed,
// hspeed and vspeed are 0, and a hundred steps later it is where the path left it (x is logged
// in thousandths, rounded).
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame PathEndGame() {
    SampleGame g("path end");
    GameBuilder& b = g.game;
    const int32_t walker = b.Object("obj_walker");
    b.Event(walker, 0, 0, Ksc(R"(
        steps = 0
        var p = path_add()
        path_set_closed(p, false)
        path_add_point(p, 0, 8, 100)
        path_add_point(p, 368, 8, 100)
        path_start(p, 8, 0, true)  // end action 0: stop
    )"));
    b.Event(walker, 3, 0, Ksc(R"(
        steps += 1
        if steps == 50 {
            show_debug_message("@ path index " + string(path_index))
            show_debug_message("@ x " + string(floor(x * 1000 + 0.5)))
            show_debug_message("@ speed 0: " + string(speed == 0))
            show_debug_message("@ hspeed 0: " + string(hspeed == 0))
            show_debug_message("@ vspeed 0: " + string(vspeed == 0))
        }
        if steps == 150 {
            show_debug_message("@ a hundred steps later x " + string(floor(x * 1000 + 0.5)))
            game_end()
        }
    )"));
    const int32_t room = b.Room("rm_path", {{0, 8, walker}});
    kwdata::Room& stored = b.Writer().RoomAt(room);
    stored.width = 400;
    stored.speed = 600;
    g.expected = {"path index -1", "x 368000", "speed 0: 1", "hspeed 0: 1", "vspeed 0: 1",
                  "a hundred steps later x 368000"};
    return g;
}

}  // namespace games
