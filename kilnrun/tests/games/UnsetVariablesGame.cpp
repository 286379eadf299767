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
        b.Event(reader, 0, 0,
                Set("known", Num(1)) + SayAs("known ", Get("known")) + SayAs("never set ", Get("never_set")) +
                    SayText("not reached"));
        b.Room("rm_reader", {{0, 0, reader}}, SayText("room code"));
        g.logged = {"Variable obj_reader.never_set(100003, -2147483648) not set before reading it."};
        g.expected = {"known 1"};
    } else {
        b.Event(reader, 0, 0, Set("known", Num(2), -5) + SayAs("known ", Get("known", -5)));
        // The global's id is its slot: 100001, after "known".
        b.Room("rm_reader", {{0, 0, reader}}, SayAs("never set ", Get("never_set", -5)) + SayText("not reached"));
        g.logged = {".never_set(100001, -2147483648) not set before reading it."};
        g.expected = {"known 2"};
    }
    return g;
}

}  // namespace games
