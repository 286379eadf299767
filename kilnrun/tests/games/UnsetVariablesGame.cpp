// Reading a variable that nothing has set: the run-time error that ends the game, for an
// instance's own variable (the instance has a slot for every instance variable of the data
// file, unset until a store) and for a global one.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame UnsetVariableGame(UnsetRead read) {
    SampleGame g(read == UnsetRead::InstanceVariable ? "unset instance variable" : "unset global variable");
    g.headless = true;
    g.exitCode = 255;  // the interpreter's fatal error ends the process with -1
    GameBuilder& b = g.game;
    const int32_t reader = b.Object("obj_reader");
    if (read == UnsetRead::InstanceVariable) {
        // "known" and "never_set" follow the two reserved names: ids 100002 and 100003.
        b.Event(reader, 0, 0, Ksc(R"(
            known = 1
            show_debug_message("@ known " + string(known))
            show_debug_message("@ never set " + string(never_set))
            show_debug_message("@ not reached")
        )"));
        b.Room("rm_reader", {{0, 0, reader}}, Ksc(R"(show_debug_message("@ room code"))"));
        g.logged = {"Variable obj_reader.never_set(100003, -2147483648) not set before reading it."};
        g.expected = {"known 1"};
    } else {
        b.Event(reader, 0, 0, Ksc(R"(
            global.known = 2
            show_debug_message("@ known " + string(global.known))
        )"));
        // The global's id is its slot: 100001, after "known".
        b.Room("rm_reader", {{0, 0, reader}}, Ksc(R"(
            show_debug_message("@ never set " + string(global.never_set))
            show_debug_message("@ not reached")
        )"));
        g.logged = {".never_set(100001, -2147483648) not set before reading it."};
        g.expected = {"known 2"};
    }
    return g;
}

}  // namespace games
