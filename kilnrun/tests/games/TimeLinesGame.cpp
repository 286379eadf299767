// A time line made by the game, with script moments at 0 and 3, looping, run by an instance at
// speed 1 and later at speed -1. Each moment logs its time; each step's end logs the position.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame TimeLinesGame() {
    SampleGame g("time lines");
    GameBuilder& b = g.game;
    const int32_t zero = b.Script("scr_zero", SayText("moment 0"));
    const int32_t three = b.Script("scr_three", SayText("moment 3"));
    const int32_t clock = b.Object("obj_clock");
    const std::string line = Get("line");
    b.Event(clock, 0, 0,
            StartSteps() + Set("line", Call("timeline_add")) +
                Do("timeline_moment_add_script", {line, Num(3), Num(three)}) +
                Do("timeline_moment_add_script", {line, Num(0), Num(zero)}) + Set("timeline_index", line) +
                Set("timeline_position", Num(0)) + Set("timeline_speed", Num(1)) + Set("timeline_loop", Num(1)) +
                Set("timeline_running", Num(1)));
    b.Event(clock, 3, 0,
            CountStep() + AtStep(5, Set("timeline_speed", Num(-1))) + AtStep(9, Do("game_end")));
    b.Event(clock, 3, 2, Say(Text({Get("steps"), Str(": position "), Get("timeline_position")})));
    b.Room("rm_clock", {{0, 0, clock}});
    g.expected = {// a moment runs when the position passes it: from p up to, not at, p + speed
                  "moment 0", "1: position 1", "2: position 2", "3: position 3",
                  // past the last moment the looping line starts again at 0
                  "moment 3", "4: position 0", "moment 0", "5: position 1",
                  // backwards: from p down to, not at, p - 1; below 0 it starts again at the last moment
                  "6: position 0", "moment 0", "7: position 3", "moment 3", "8: position 2"};
    return g;
}

}  // namespace games
