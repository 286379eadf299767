// with over no instance, one, two and three, with continue and break: the room's creation code
// names each instance visited by its label.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame WithBlocksGame() {
    SampleGame g("with blocks");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Object("obj_none");
    const int32_t one = b.Object("obj_one");
    const int32_t pair = b.Object("obj_pair");
    const int32_t many = b.Object("obj_many");
    auto labelled = [&](int32_t object, const std::string& label) { return LabelledInstance(b, object, label); };
    const Ksc code(R"(
        show_debug_message("@ none")
        with (obj_none) show_debug_message("@ " + label)
        show_debug_message("@ one")
        with (obj_one) show_debug_message("@ " + label)
        show_debug_message("@ pair")
        with (obj_pair) show_debug_message("@ " + label)
        show_debug_message("@ many")
        with (obj_many) show_debug_message("@ " + label)
        show_debug_message("@ many, continue at m2")
        with (obj_many) {
            if label == "m2" continue
            show_debug_message("@ " + label)
        }
        show_debug_message("@ many, break at m2")
        with (obj_many) {
            show_debug_message("@ " + label)
            if label == "m2" break
        }
        show_debug_message("@ done")
    )");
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
