// An instance that follows a straight 368-pixel path from (0, 8) to (368, 8) at 8 pixels a step
// and stops at its end. In single precision the path's position reaches 0.99999982 after 46
// steps, so the last step moves the instance by a sixteen-thousandth of a pixel: less than the
// snapping distance of a speed. Once the path has ended the instance stands still: speed,
// hspeed and vspeed are 0, and a hundred steps later it is where the path left it.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {

std::string IsZero(const std::string& label, const std::string& value) {
    return SayAs(label + " 0: ", Compare(value, "==", Num(0)));
}

// x in thousandths, rounded.
std::string XInThousandths() {
    return Call("floor", {Op(Op(Get("x"), "mul.v.v", Num(1000)), "add.v.v", Num(0.5))});
}

}  // namespace

SampleGame PathEndGame() {
    SampleGame g("path end");
    GameBuilder& b = g.game;
    const int32_t walker = b.Object("obj_walker");
    const std::string path = Get("path");
    b.Event(walker, 0, 0,
            StartSteps() + Set("path", Call("path_add")) + Do("path_set_closed", {path, Num(0)}) +
                Do("path_add_point", {path, Num(0), Num(8), Num(100)}) +
                Do("path_add_point", {path, Num(368), Num(8), Num(100)}) +
                Do("path_start", {path, Num(8), Num(0), Num(1)}));
    b.Event(walker, 3, 0,
            CountStep() +
                AtStep(50, SayAs("path index ", Get("path_index")) + SayAs("x ", XInThousandths()) +
                               IsZero("speed", Get("speed")) + IsZero("hspeed", Get("hspeed")) +
                               IsZero("vspeed", Get("vspeed"))) +
                AtStep(150, SayAs("a hundred steps later x ", XInThousandths()) + Do("game_end")));
    const int32_t room = b.Room("rm_path", {{0, 8, walker}});
    kwdata::Room& stored = b.Writer().RoomAt(room);
    stored.width = 400;
    stored.speed = 600;
    g.expected = {"path index -1", "x 368000", "speed 0: 1", "hspeed 0: 1", "vspeed 0: 1",
                  "a hundred steps later x 368000"};
    return g;
}

}  // namespace games
