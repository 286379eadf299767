// An instance saved while deactivated is found by its id after the load. Still deactivated, it
// does not exist for instance_exists and a with block on its id runs nothing, but its variables
// are read and written by id (a lookup by id only passes over destroyed instances). Once
// activated it exists, and the with block reaches it with the value stored while it slept.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

// The sleeper: its tag is "zz", and it keeps its id in global.sleeper_id.
int32_t Sleeper(GameBuilder& b) {
    const int32_t sleeper = b.Object("obj_sleeper");
    b.Event(sleeper, 0, 0, Ksc(R"(
        tag = "zz"
        global.sleeper_id = id
    )"));
    return sleeper;
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame AsleepSaveGame() {
    SampleGame g("asleep save");
    GameBuilder& b = g.game;
    const int32_t hero = b.Object("obj_hero");
    const int32_t sleeper = KW_LOCAL::Sleeper(b);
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

// The walker, persistent, deactivates the sleeper in the persistent room rm_a and goes to rm_b;
// with saveAndLoad it saves there and loads the save; then it goes back to rm_a. The sleeper,
// still deactivated, does not exist for instance_exists but is read by its id; woken by
// `activation`, it exists and a with block on its id reaches it. A loaded game does as the game
// that was saved: the lines are the same either way.
SampleGame AsleepElsewhereGame(bool saveAndLoad, const std::string& activation) {
    SampleGame g("asleep elsewhere");
    GameBuilder& b = g.game;
    kwdata::GameObject walkerObject;
    walkerObject.name = "obj_walker";
    walkerObject.persistent = true;
    const int32_t walker = b.Object(walkerObject);
    const int32_t sleeper = KW_LOCAL::Sleeper(b);
    b.Event(walker, 0, 0, Ksc("phase = 0"));
    const std::string away = saveAndLoad ? R"(
            // The save holds phase 2: the step after the load takes that branch.
            phase = 2
            game_save("away.sav")
            phase = 9
            game_load("away.sav")
    )"
                                         : "phase = 2";
    b.Event(walker, 3, 0, Ksc(R"(
        if phase == 0 {
            instance_deactivate_object(obj_sleeper)
            room_goto(rm_b)
            phase = 1
        } else if phase == 1 {
            )" + away + R"(
        } else if phase == 2 {
            room_goto(rm_a)
            phase = 3
        } else if phase == 3 {
            var s = global.sleeper_id
            show_debug_message("@ back in " + room_get_name(room) + ": exists " + string(instance_exists(s)) + ", tag " + (s).tag)
            )" + activation + R"(
            phase = 5
        } else if phase == 5 {
            var s = global.sleeper_id
            global.reached = 0
            with (s) global.reached += 1
            show_debug_message("@ awake: exists " + string(instance_exists(s)) + ", with reaches " + string(global.reached) + ", number " + string(instance_number(obj_sleeper)))
            game_end()
        }
    )"));
    b.Room("rm_a", {{0, 0, walker}, {0, 0, sleeper}}, "", true);
    b.Room("rm_b", {});
    g.expected = {"back in rm_a: exists 0, tag zz", "awake: exists 1, with reaches 1, number 1"};
    return g;
}

}  // namespace games
