// Which instances with-blocks over an object visit, each once and in order: a with inside a
// with over the same object, instances made and destroyed inside the body, and instances changed
// into the object during the step (one of them already in the object's list as a child's
// instance). The room's creation code names the instances visited by their labels.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame WithVisitsGame() {
    SampleGame g("with visits");
    g.headless = true;
    GameBuilder& b = g.game;
    const int32_t a = b.Object("obj_a");
    const int32_t child = b.Object("obj_child", -1, a);
    const int32_t pair = b.Object("obj_b");
    const int32_t d = b.Object("obj_d");
    auto labelled = [&](int32_t object, const std::string& label) { return LabelledInstance(b, object, label); };
    const Ksc code(R"(
        with (obj_a) {
            global.seen = ""
            with (obj_a) global.seen += label
            show_debug_message("@ " + label + ":" + global.seen)
        }
        global.visits = 0
        with (obj_a) {
            global.visits += 1
            with (instance_create(0, 0, obj_a)) label = "n"
        }
        show_debug_message("@ made " + string(global.visits))
        global.seen = ""
        with (obj_a) global.seen += label
        show_debug_message("@ " + global.seen)
        with (obj_b) {
            show_debug_message("@ " + label)
            with (obj_b) instance_destroy()
        }
        global.seen = "none"
        with (obj_b) global.seen = label
        show_debug_message("@ after " + global.seen)
        with (obj_d) {
            instance_change(obj_a, false)
            instance_change(obj_a, false)
        }
        with (obj_child) instance_change(obj_a, false)
        global.seen = ""
        with (obj_a) global.seen += label
        show_debug_message("@ " + global.seen)
    )");
    b.Room("rm_visits",
           {labelled(a, "a1"), labelled(a, "a2"), labelled(a, "a3"), labelled(child, "c1"), labelled(pair, "b1"),
            labelled(pair, "b2"), labelled(d, "d1")},
           code);
    // obj_a collects a1 a2 a3 c1 (its own and its child's, in the order made), visited from the
    // last; the inner block collects the same again. The four made in the body are visited by the
    // next block only. Two instances are visited in the order collected; b2, destroyed while b1
    // is visited, is still visited. d1 and c1, changed into obj_a this step, come after its list,
    // c1 (already in it) once.
    g.expected = {"c1:c1a3a2a1", "a3:c1a3a2a1", "a2:c1a3a2a1", "a1:c1a3a2a1", "made 4", "nnnnc1a3a2a1",
                  "b1", "b2", "after none", "d1nnnnc1a3a2a1"};
    return g;
}

}  // namespace games
