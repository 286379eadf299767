// game_restart: the game ends (room end and game end events), starts again in the same frame
// and runs its first room afresh. Global variables live on; score and lives start over; the
// persistent keeper is made again by the room, not carried over, so there is one of it. The run
// counter is a global nothing has set at the first run: the game asks whether it exists, since
// reading it would be the error that names it.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame RestartGame() {
    SampleGame g("restart");
    GameBuilder& b = g.game;
    kwdata::GameObject keeperObject;
    keeperObject.name = "obj_keeper";
    keeperObject.persistent = true;
    const int32_t keeper = b.Object(keeperObject);
    const std::string runs = Get("runs", -5);
    b.Event(keeper, 0, 0,
            IfEqual(Call("variable_global_exists", {Str("runs")}), Num(0), Set("runs", Num(0), -5)) +
                Increment("runs", -5) + StartSteps() +
                Say(Text({Str("create, run "), runs, Str(", keepers "), Call("instance_number", {Num(keeper)})})));
    b.Event(keeper, 7, 2, Say(Text({Str("game start, run "), runs})));
    b.Event(keeper, 7, 4, SayText("room start"));
    b.Event(keeper, 7, 5, SayText("room end"));
    b.Event(keeper, 7, 3, SayText("game end"));
    b.Event(keeper, 3, 0,
            CountStep() +
                AtStep(2, IfEqual(runs, Num(1),
                                  Set("score", Num(50)) + Set("lives", Num(3)) + SayText("restart") +
                                      Do("game_restart")) +
                              IfEqual(runs, Num(2),
                                      SayAs("score ", Get("score")) + SayAs("lives ", Get("lives")) +
                                          SayAs("keepers ", Call("instance_number", {Num(keeper)})) +
                                          Do("game_end"))));
    b.Room("rm_first", {{0, 0, keeper}});
    g.expected = {"create, run 1, keepers 1", "game start, run 1", "room start", "restart",
                  // the game ends...
                  "room end", "game end",
                  // ...and starts again: a new keeper, the global counter kept
                  "create, run 2, keepers 1", "game start, run 2", "room start", "score 0", "lives -1", "keepers 1",
                  "room end", "game end"};
    return g;
}

}  // namespace games
