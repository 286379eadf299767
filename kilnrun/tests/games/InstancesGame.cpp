// Instances drawn in the order of their depths, the deepest first, as the step changes them:
// obj_b moves behind the others, obj_a makes an obj_d in its step and later deactivates and
// activates obj_c. Each draw event logs its object's letter and the frame.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

kwdata::GameObject AtDepth(const std::string& name, int32_t depth) {
    kwdata::GameObject object;
    object.name = name;
    object.depth = depth;
    return object;
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame InstancesGame() {
    using namespace KW_LOCAL;
    SampleGame g("instances");
    GameBuilder& b = g.game;
    const std::string frame = Get("frame", -5);
    const int32_t a = b.Object(AtDepth("obj_a", 10));
    const int32_t bee = b.Object(AtDepth("obj_b", -5));
    const int32_t c = b.Object(AtDepth("obj_c", 0));
    const int32_t d = b.Object(AtDepth("obj_d", 5));
    const auto drawn = [&](const std::string& letter) {
        return Say(Text({Str(letter + " "), frame}));
    };
    b.Event(a, 0, 0, Set("frame", Num(0), -5));
    b.Event(a, 3, 1,
            Increment("frame", -5) +
                IfEqual(frame, Num(3), Do("instance_deactivate_object", {Num(c)})) +
                IfEqual(frame, Num(4), Do("instance_activate_object", {Num(c)})));
    b.Event(a, 3, 0,
            IfEqual(frame, Num(2), Do("instance_create", {Num(0), Num(0), Num(d)})) +
                IfEqual(frame, Num(5), Do("game_end")));
    b.Event(bee, 3, 0, IfEqual(frame, Num(1), Set("depth", Num(20))));
    b.Event(d, 0, 0, SayText("d create"));
    b.Event(d, 3, 2, Say(Text({Str("d end step "), frame})));
    b.Event(a, 8, 0, drawn("a"));
    b.Event(bee, 8, 0, drawn("b"));
    b.Event(c, 8, 0, drawn("c"));
    b.Event(d, 8, 0, drawn("d"));
    b.Room("rm_instances", {{0, 0, a}, {0, 0, bee}, {0, 0, c}});
    g.expected = {// obj_b's new depth 20 takes it to the back before the first frame is drawn
                  "b 1", "a 1", "c 1",
                  // obj_d, made in obj_a's step, gets the end step and its place by depth 5
                  "d create", "d end step 2", "b 2", "a 2", "d 2", "c 2",
                  // obj_c deactivated in frame 3's begin step, back in frame 4's
                  "d end step 3", "b 3", "a 3", "d 3", "d end step 4", "b 4", "a 4", "d 4", "c 4"};
    return g;
}

}  // namespace games
