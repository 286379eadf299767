// with over no instance, one, two and three, with continue and break: the room's creation code
// names each instance visited by its label.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {

std::string IfLabel(const std::string& label, const std::string& then, const std::string& name) {
    return Op(Get("label"), "set.v.v [0x300]", Str(label)) + "    bf " + name + "\n" + then + name + ":\n";
}

}  // namespace

SampleGame WithBlocksGame() {
    SampleGame g("with blocks");
    g.headless = true;
    GameBuilder& b = g.game;
    const int32_t none = b.Object("obj_none");
    const int32_t one = b.Object("obj_one");
    const int32_t pair = b.Object("obj_pair");
    const int32_t many = b.Object("obj_many");
    auto labelled = [&](int32_t object, const std::string& label) {
        kwdata::RoomInstance instance;
        instance.object = object;
        instance.creationCode = b.Code("ksc_Instance_" + label, Set("label", Str(label)));
        return instance;
    };
    const std::string say = Say(Get("label"));
    const std::string code =
        SayText("none") + With("w0", none, say) + SayText("one") + With("w1", one, say) + SayText("pair") +
        With("w2", pair, say) + SayText("many") + With("w3", many, say) + SayText("many, continue at m2") +
        With("w4", many, IfLabel("m2", "    b w4_next\n", "w4_go") + say) + SayText("many, break at m2") +
        With("w5", many, say + IfLabel("m2", "    popenv\n    b w5_end\n", "w5_go")) + SayText("done");
    b.Room("rm_with",
           {labelled(one, "o1"), labelled(pair, "p1"), labelled(pair, "p2"), labelled(many, "m1"),
            labelled(many, "m2"), labelled(many, "m3")},
           code);
    // Two instances are visited in the order they were made, three or more from the last made.
    g.expected = {"none", "one", "o1", "pair", "p1", "p2", "many", "m3", "m2", "m1", "many, continue at m2", "m3",
                  "m1", "many, break at m2", "m3", "m2", "done"};
    return g;
}

}  // namespace games
