// An instance saved while deactivated is found by its id after the load. Still deactivated, it
// does not exist for instance_exists and a with block on its id runs nothing, but its variables
// are read and written by id (a lookup by id only passes over destroyed instances). Once
// activated it exists, and the with block reaches it with the value stored while it slept.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame AsleepSaveGame() {
    SampleGame g("asleep save");
    GameBuilder& b = g.game;
    const int32_t hero = b.Object("obj_hero");
    const int32_t sleeper = b.Object("obj_sleeper");
    b.Event(sleeper, 0, 0, Ksc(R"(
        tag = "zz"
        global.sleeper_id = id
    )"));
    b.Event(hero, 0, 0, Ksc("phase = 0"));
    // The save holds phase 1: the step after the load takes that branch.
    b.Event(hero, 3, 0, Ksc(R"(
        if phase == 0 {
            instance_deactivate_object(obj_sleeper)
            phase = 4
        } else if phase == 4 {
            // Asleep since the last step: in the room's list of deactivated instances.
            phase = 1
            game_save("asleep.sav")
            phase = 3
            game_load("asleep.sav")
        } else if phase == 1 {
            var s = global.sleeper_id
            show_debug_message("@ asleep: exists " + string(instance_exists(s)))
            global.reached = 0
            with (s) global.reached += 1
            show_debug_message("@ asleep: with reaches " + string(global.reached))
            show_debug_message("@ asleep: tag " + (s).tag);
            (s).tag = "yy"
            instance_activate_all()
            phase = 2
        } else if phase == 2 {
            var s = global.sleeper_id
            show_debug_message("@ awake: exists " + string(instance_exists(s)))
            global.reached = 0
            with (s) {
                global.reached += 1
                show_debug_message("@ awake: tag " + tag)
            }
            show_debug_message("@ awake: with reaches " + string(global.reached))
            game_end()
        }
    )"));
    b.Room("rm_asleep", {{0, 0, hero}, {0, 0, sleeper}});
    g.expected = {"asleep: exists 0", "asleep: with reaches 0", "asleep: tag zz",
                  "awake: exists 1",  "awake: tag yy",          "awake: with reaches 1"};
    return g;
}

}  // namespace games
