// with-blocks whose bodies change the instances they run over, from the room's creation code.
// The instances are collected once, before the body first runs:
// - three obj_b (x 1, 2 and 3): an outer with over obj_b whose body destroys every obj_b in an
//   inner with. The outer block still visits all three, reading the x of instances already
//   destroyed; the inner one finds three the first time and none after; three destroy events.
// - two obj_c (x 10 and 20): a with over obj_c whose body makes another obj_c visits the two it
//   found, not the two it made.
// Counts and sums are logged, not the order of the visits.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame UpheavalGame() {
    SampleGame g("upheaval");
    g.headless = true;
    GameBuilder& b = g.game;
    const int32_t bee = b.Object("obj_b");
    const int32_t cee = b.Object("obj_c");
    const int32_t setup = b.Object("obj_setup");
    b.Event(setup, 0, 0, Ksc("global.made = 0; global.destroyed = 0"));
    b.Event(bee, 1, 0, Ksc("global.destroyed += 1"));
    b.Event(cee, 0, 0, Ksc("global.made += 1"));
    const Ksc code(R"(
        global.outer = 0
        global.sum = 0
        global.inner = ""
        with (obj_b) {
            global.outer += 1
            global.sum += x
            global.found = 0
            with (obj_b) {
                global.found += 1
                instance_destroy()
            }
            global.inner += " " + string(global.found)
        }
        show_debug_message("@ outer " + string(global.outer) + " sum " + string(global.sum) + " inner" + global.inner
            + " destroy events " + string(global.destroyed) + " left " + string(instance_number(obj_b)))
        global.made = 0
        global.visits = 0
        with (obj_c) {
            global.visits += 1
            instance_create(x + 1, 0, obj_c)
        }
        show_debug_message("@ visits " + string(global.visits) + " made " + string(global.made) + " now "
            + string(instance_number(obj_c)))
    )");
    b.Room("rm_upheaval", {{0, 0, setup}, {1, 0, bee}, {2, 0, bee}, {3, 0, bee}, {10, 0, cee}, {20, 0, cee}}, code);
    // the room's own two obj_c were made before the code, so "made" counts only the new ones
    g.expected = {"outer 3 sum 6 inner 3 0 0 destroy events 3 left 0", "visits 2 made 2 now 4"};
    return g;
}

}  // namespace games
