// A view that follows a runner: a room 300 wide seen through a view 100 wide with a horizontal
// border of 20 and a scroll speed of 4. The runner starts at x 50 and moves 30 right each step
// for eight steps, then jumps back to x 10; its draw event logs where the view stands in the
// frame it draws.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame ViewsGame() {
    SampleGame g("views");
    GameBuilder& b = g.game;
    const int32_t runner = b.Object("obj_runner");
    std::string moves;
    for (int step = 1; step <= 8; ++step) moves += AtStep(step, Set("x", Op(Get("x"), "add.v.v", Num(30))));
    b.Event(runner, 0, 0, StartSteps());
    b.Event(runner, 3, 0, CountStep() + moves + AtStep(9, Set("x", Num(10))) + AtStep(10, Do("game_end")));
    b.Event(runner, 8, 0, Say(Text({Get("steps"), Str(": x "), Get("x"), Str(" view "), Get("view_xview")})));
    const int32_t room = b.Room("rm_views", {{50, 50, runner}});
    b.View(room, 100, 100, 100, 100);
    kwdata::Room& stored = b.Writer().RoomAt(room);
    stored.width = 300;
    stored.height = 100;
    kwdata::RoomView& view = stored.views[0];
    view.borderX = 20;
    view.borderY = 20;
    view.speedX = 4;
    view.followObject = runner;
    g.expected = {// within the border: the view stays
                  "1: x 80 view 0",
                  // past it the view would jump to keep 20 pixels before the runner, but moves 4 a step
                  "2: x 110 view 4", "3: x 140 view 8", "4: x 170 view 12", "5: x 200 view 16", "6: x 230 view 20",
                  "7: x 260 view 24",
                  // it would end at the room's edge (200) here; still 4 a step
                  "8: x 290 view 28",
                  // back to the left edge (0), 4 a step the other way
                  "9: x 10 view 24"};
    return g;
}

}  // namespace games
