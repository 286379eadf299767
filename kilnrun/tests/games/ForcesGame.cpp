// Friction, gravity and added motion, applied before each step's move: a slider at x 10 with
// speed 5 and friction 2 comes to rest and stays there; a faller with gravity 0.5 pointing down
// gains half a pixel a step; a riser given motion 2 upwards once keeps it. Each step's end logs
// the places (to hundredths) and the slider's speed.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

std::string Hundredths(const std::string& value) {
    return Op(Call("round", {Op(value, "mul.v.v", Num(100))}), "div.v.v", Num(100));
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame ForcesGame() {
    using namespace KW_LOCAL;
    SampleGame g("forces");
    GameBuilder& b = g.game;
    const int32_t slider = b.Object("obj_slider");
    const int32_t faller = b.Object("obj_faller");
    const int32_t riser = b.Object("obj_riser");
    b.Event(slider, 0, 0, StartSteps() + Set("speed", Num(5)) + Set("friction", Num(2)));
    b.Event(faller, 0, 0, Set("gravity_direction", Num(270)) + Set("gravity", Num(0.5)));
    b.Event(riser, 0, 0, Do("motion_add", {Num(90), Num(2)}));
    b.Event(slider, 3, 0, CountStep() + AtStep(5, Do("game_end")));
    b.Event(slider, 3, 2,
            Say(Text({Get("steps"), Str(": slider "), Get("x"), Str(" at speed "), Get("speed")})));
    b.Event(faller, 3, 2, Say(Text({Str("faller "), Hundredths(Get("y")), Str(" falling "), Hundredths(Get("vspeed"))})));
    b.Event(riser, 3, 2, Say(Text({Str("riser "), Hundredths(Get("y")), Str(" direction "), Get("direction")})));
    b.Room("rm_forces", {{10, 0, slider}, {100, 0, faller}, {200, 100, riser}});
    g.expected = {"1: slider 13 at speed 3", "faller 0.50 falling 0.50", "riser 98 direction 90",
                  "2: slider 14 at speed 1", "faller 1.50 falling 1",   "riser 96 direction 90",
                  // friction would turn the speed round: it stops, and stays stopped
                  "3: slider 14 at speed 0", "faller 3 falling 1.50",   "riser 94 direction 90",
                  "4: slider 14 at speed 0", "faller 5 falling 2",      "riser 92 direction 90"};
    return g;
}

}  // namespace games
