// A saved game loaded from another room: the hero saves in the first room with a sleeper
// deactivated, changes the score, its variables (a number and an array of a number and a text)
// and two globals (a number and a text), and leaves for the second room,
// whose loader asks for a missing file, then for the save twice. The load, at the start of the
// next step, brings back the first room as it was saved: the hero with its values, the sleeper
// still deactivated, no loader.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame SavedGameGame() {
    SampleGame g("saved game");
    GameBuilder& b = g.game;
    const int32_t hero = b.Object("obj_hero");
    const int32_t sleeper = b.Object("obj_sleeper");
    const int32_t loader = b.Object("obj_loader");
    const std::string level = Get("level", -5);
    const auto count = [](const std::string& label, int32_t object) {
        return SayAs(label, Call("instance_number", {Num(object)}));
    };
    // bag[0] = 1.5; bag[1] = "rope"
    const std::string bag = Num(1.5) + "    push.e 0\n    pop.v.v $bag[]$ [-1]\n" + Str("rope") +
                            "    push.e 1\n    pop.v.v $bag[]$ [-1]\n";
    const std::string bagItem = "    push.e 1\n    push.v $bag[]$ [-1]\n";
    b.Event(hero, 0, 0,
            StartSteps() + Set("hp", Num(10)) + Set("level", Num(1), -5) + Set("title", Str("squire"), -5) + bag +
                SayText("hero create"));
    b.Event(sleeper, 0, 0, Set("tag", Str("zz")));
    b.Event(sleeper, 8, 0, SayAs("sleeper ", Get("tag")));
    b.Event(hero, 3, 0,
            CountStep() +
                AtStep(1, Set("score", Num(42)) + Set("x", Num(100)) + Set("hp", Num(7)) + Set("level", Num(3), -5) +
                              Do("instance_deactivate_object", {Num(sleeper)}) + Do("game_save", {Str("slot.sav")}) +
                              SayText("saved") + Set("score", Num(5)) + Set("hp", Num(1)) +
                              Set("level", Num(9), -5) + Set("title", Str("page"), -5) + Set("bag", Num(0)) +
                              Do("room_goto", {Num(1)})) +
                AtStep(2, SayAs("score ", Get("score")) + SayAs("hp ", Get("hp")) + SayAs("x ", Get("x")) +
                              SayAs("level ", level) + SayAs("title ", Get("title", -5)) +
                              Say(Text({Str("bag of "), Call("array_length_1d", {Get("bag")}), Str(": "), bagItem})) +
                              SayAs("room ", Call("room_get_name", {Get("room")})) +
                              count("heroes ", hero) + count("loaders ", loader) + count("sleepers ", sleeper) +
                              Do("instance_activate_object", {Num(sleeper)})) +
                AtStep(3, count("sleepers ", sleeper) + Do("game_end")));
    b.Event(loader, 0, 0,
            Say(Text({Str("second room, score "), Get("score"), Str(", level "), level})) +
                Do("game_load", {Str("missing.sav")}) + Do("game_load", {Str("slot.sav")}) +
                Do("game_load", {Str("slot.sav")}) + SayText("load queued"));
    b.Event(loader, 3, 0, SayText("loader step"));
    b.Room("rm_first", {{16, 24, hero}, {0, 0, sleeper}});
    b.Room("rm_second", {{0, 0, loader}});
    g.expected = {"hero create", "saved",
                  // the room change ends the frame; the second room's loader queues the save
                  "second room, score 5, level 9", "load queued",
                  // the next step starts with the load: no loader step, the saved hero's step
                  "score 42", "hp 7", "x 100", "level 3", "title squire", "bag of 2: rope", "room rm_first", "heroes 1", "loaders 0", "sleepers 0",
                  // the sleeper, woken, is drawn with its own variable
                  "sleeper zz", "sleepers 1"};
    g.logged = {"WARNING: Game load failed,  not found",
                "WARNING: Load game being ignored due to load game already queued"};
    return g;
}

}  // namespace games
