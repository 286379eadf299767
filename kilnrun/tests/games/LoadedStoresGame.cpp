// Variables brought back by a saved game take stores through the object's form as the variables
// the game wrote did: an instance variable (`this.hp = 7`; `hp = 8` then `this.hp = 6`) and a
// global one, stored through the global object as the this of a script called as a function.
// The same stores run once before the save, and once after the load.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame LoadedStoresGame() {
    SampleGame g("loaded stores", true);
    GameBuilder& b = g.game;
    b.Script("store_through_this", Ksc("this.gp = argument0"));
    b.Script("stores", Ksc(R"(
        var through_this = scriptref(store_through_this)
        this.hp = 7
        show_debug_message("@ " + argument0 + " this.hp = 7: " + string(hp))
        hp = 8
        this.hp = 6
        show_debug_message("@ " + argument0 + " hp = 8, this.hp = 6: " + string(hp))
        through_this(7)
        show_debug_message("@ " + argument0 + " this.gp = 7: " + string(global.gp))
        global.gp = 8
        through_this(6)
        show_debug_message("@ " + argument0 + " global.gp = 8, this.gp = 6: " + string(global.gp))
    )"));
    const int32_t keeper = b.Object("obj_keeper");
    b.Event(keeper, 0, 0, Ksc(R"(
        hp = 1
        global.gp = 1
        phase = 0
    )"));
    // The save holds phase 1: the step after the load takes the second branch.
    b.Event(keeper, 3, 0, Ksc(R"(
        if phase == 0 {
            stores("before")
            hp = 1
            global.gp = 1
            phase = 1
            game_save("stores.sav")
            phase = 2
            game_load("stores.sav")
        } else if phase == 1 {
            show_debug_message("@ loaded " + string(hp) + " " + string(global.gp))
            stores("after")
            game_end()
        }
    )"));
    b.Room("rm_stores", {{0, 0, keeper}});
    g.expected = {"before this.hp = 7: 7",          "before hp = 8, this.hp = 6: 6",
                  "before this.gp = 7: 7",          "before global.gp = 8, this.gp = 6: 6",
                  "loaded 1 1",
                  "after this.hp = 7: 7",           "after hp = 8, this.hp = 6: 6",
                  "after this.gp = 7: 7",           "after global.gp = 8, this.gp = 6: 6"};
    return g;
}

}  // namespace games
