// A headless run whose first room's creation code meets only non-fatal reports (a missing
// sound, an instance of an object that does not exist, a buffer file that is not there): the
// code goes on past each, and the run ends right after it as a successful one.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame NonFatalReportsGame() {
    SampleGame g("non-fatal reports");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Room("rm_reports", {}, Ksc(R"(
        sound_play(99)
        show_debug_message("@ after the sound")
        instance_create(0, 0, 99)
        show_debug_message("@ after the instance")
        buffer_load("missing.bin")
        show_debug_message("@ after the buffer")
    )"));
    g.expected = {"after the sound", "after the instance", "after the buffer"};
    g.logged = {"Sound does not exist.", "Creating instance for non-existing object: 99", "Cannot load buffer file"};
    return g;
}

}  // namespace games
