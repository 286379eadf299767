// Events and scripts whose code is bytecode, run by the plain runner.
#include <gtest/gtest.h>

#include <string>

#include "kilnrun/tests/GameProcess.h"

// Scripts, an object's create event and the room's creation code all held as bytecode: the
// plain runner runs them, resolving the calls the function chunk lists (script_execute is
// called by its id, 499999, which the chunk does not list), and logs their values.
namespace {
namespace KW_LOCAL {

TEST_F(KilnRunProcess, BytecodeEventsAndScriptsRunAndLogTheirValues) {
    games::GameBuilder game("bytecode");
    game.Script("scr_first", "push.i.e 4321\nret.i\n");
    game.Script("scr_second", "push.i.e 8765\nret.i\n");
    game.Script("scr_which", "push.i.e 1\nret.i\n");  // the index of scr_second
    kwdata::RoomInstance logger;
    logger.object = game.Object("obj_logger");
    // create: show_debug_message(scr_first())
    game.Event(logger.object, 0, 0, "call.i scr_first [0]\ncall.i show_debug_message [1]\npopz.v\n");
    // room: show_debug_message(script_execute(scr_which()))
    game.Room("start", {logger}, "call.i scr_which [0]\ncall.i 499999 [1]\ncall.i show_debug_message [1]\npopz.v\n");

    const RunResult r =
        Run(KILNRUN_PATH, {"-game", Write(game, "game.win"), "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t first = r.log.find("4321\n");
    const size_t second = r.log.find("8765\n");
    EXPECT_NE(first, std::string::npos) << r.log;
    EXPECT_NE(second, std::string::npos) << r.log;
    EXPECT_LT(first, second) << "the create event runs before the room's creation code";
}

}  // namespace KW_LOCAL
}  // namespace
