// The instance commands as a game uses them, from the room's creation code: an obj_a changed
// into an obj_b with its events (destroy of the old, create of the new) and then into what it
// already is (nothing), an instance destroyed twice (one destroy event), and the instance under
// a point destroyed. Each object's events log their name.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame InstanceCommandsGame() {
    SampleGame g("instance commands");
    g.headless = true;
    GameBuilder& b = g.game;
    const int32_t block = b.Sprite("spr_block", 16, 16, 0xFF808080);
    const int32_t a = b.Object("obj_a", block);
    const int32_t bee = b.Object("obj_b", block);
    for (const auto& [object, letter] : {std::pair{a, "a"}, std::pair{bee, "b"}}) {
        b.Event(object, 0, 0, SayText(std::string(letter) + " create"));
        b.Event(object, 1, 0, SayText(std::string(letter) + " destroy"));
    }
    const std::string fresh = Get("fresh", -5);
    const std::string counts = Say(Text({Str("a "), Call("instance_number", {Num(a)}), Str(", b "),
                                         Call("instance_number", {Num(bee)})}));
    const std::string code =
        counts + SayText("change") + With("w1", a, Do("instance_change", {Num(bee), Num(1)})) + counts +
        SayText("change again") + With("w2", bee, Do("instance_change", {Num(bee), Num(1)})) +
        SayText("destroy twice") + Set("fresh", Call("instance_create", {Num(40), Num(40), Num(a)}), -5) +
        WithValue("w3", fresh, Do("instance_destroy") + Do("instance_destroy")) + counts +
        SayText("destroy at a point") + Do("position_destroy", {Num(5), Num(5)}) + counts;
    b.Room("rm_commands", {{0, 0, a}}, code);
    g.expected = {"a create", "a 1, b 0", "change",
                  // the old object's destroy event, then the new one's create event; until the
                  // step's lists are brought up to date the changed instance still stands in its
                  // old object's list, and the new object's count takes it in as well
                  "a destroy", "b create", "a 1, b 1",
                  "change again", "destroy twice", "a create", "a destroy", "a 1, b 1",
                  "destroy at a point", "b destroy", "a 0, b 0"};
    return g;
}

}  // namespace games
