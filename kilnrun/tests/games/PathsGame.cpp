// A runner on an open straight path 100 long (point speeds 100), started where it stands at
// (10, 50): at 25 a step with the end action "reverse" it runs to the end, turns and comes back
// to the start, where it turns again; then started anew at 50 a step with "continue", each lap
// begins where the last ended. Each step's end logs the place, the position in hundredths, the
// path speed and the direction of the move; the end-of-path event logs "end".
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame PathsGame() {
    SampleGame g("paths");
    GameBuilder& b = g.game;
    const int32_t runner = b.Object("obj_runner");
    const std::string line = Get("line", -5);
    constexpr int kContinue = 2, kReverse = 3;
    b.Event(runner, 0, 0,
            StartSteps() + Set("line", Call("path_add"), -5) + Do("path_set_closed", {line, Num(0)}) +
                Do("path_add_point", {line, Num(0), Num(0), Num(100)}) +
                Do("path_add_point", {line, Num(100), Num(0), Num(100)}) +
                Do("path_start", {line, Num(25), Num(kReverse), Num(0)}));
    b.Event(runner, 3, 0,
            CountStep() + AtStep(9, Do("path_start", {line, Num(50), Num(kContinue), Num(0)})) +
                AtStep(12, Do("path_end") + Do("game_end")));
    const std::string hundredths = Call("floor", {Op(Op(Get("path_position"), "mul.v.v", Num(100)), "add.v.v", Num(0.5))});
    b.Event(runner, 3, 2,
            Say(Text({Get("steps"), Str(": x "), Get("x"), Str(", at "), hundredths, Str(", speed "), Get("path_speed"),
                      Str(", direction "), Get("direction"), Str(", moving "), Get("speed")})));
    b.Event(runner, 7, 8, SayText("end"));
    b.Room("rm_paths", {{10, 50, runner}});
    g.expected = {"1: x 35, at 25, speed 25, direction 0, moving 0",
                  "2: x 60, at 50, speed 25, direction 0, moving 0",
                  "3: x 85, at 75, speed 25, direction 0, moving 0",
                  // the end: turned round at the last point
                  "end", "4: x 110, at 100, speed -25, direction 0, moving 0",
                  "5: x 85, at 75, speed -25, direction 180, moving 0",
                  "6: x 60, at 50, speed -25, direction 180, moving 0",
                  "7: x 35, at 25, speed -25, direction 180, moving 0",
                  // back at the start: turned again
                  "end", "8: x 10, at 0, speed 25, direction 180, moving 0",
                  // anew from x 10; the lap's end moves the path on by its length
                  "9: x 60, at 50, speed 50, direction 0, moving 0",
                  "end", "10: x 110, at 0, speed 50, direction 0, moving 0",
                  "11: x 160, at 50, speed 50, direction 0, moving 0"};
    return g;
}

}  // namespace games
