// The logged start-up steps in the test process: a graphics layer that does not start ends the
// run before the game is loaded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/Console.h"
#include "core/ProcessExit.h"
#include "core/tests/support/TempFolder.h"
#include "game/CommandLine.h"
#include "game/GameStart.h"
#include "game/Startup.h"
#include "tools/datafile/DataFileWriter.h"

namespace {
namespace KW_LOCAL {

// Runs the start-up and shutdown sequence inside the test process with a graphics hook that counts
// its calls and reports failure, then reads the log file back. Text that must be present shows how
// far start-up came, and text that must be absent shows which stages were left out. Switches,
// hooks and console output are globals, so they are set before InitSubsystems and put back at the
// end.
int g_GraphicsStarts = 0;
bool FailingGraphics() {
    ++g_GraphicsStarts;
    return false;
}

TEST(StartupRun, FailedGraphicsStartNeverReachesTheWork) {
    const kwtest::TempFolder dir("kw_startup_");
    const std::string game = dir.Path("game.win");
    const std::string log = dir.Path("log.txt");
    kwdata::DataFileWriter writer;
    kwdata::Room room;
    room.name = "start";
    writer.AddRoom(room);
    std::string error;
    ASSERT_TRUE(writer.WriteFile(game, &error)) << error;

    g_RunHeadless = false;
    Console_SetOutputFiles(nullptr, log.c_str());
    g_CommandLine = CommandLineSwitches{};
    g_CommandLine.gamePath = game;
    g_StartupHooks = StartupHooks{};
    g_StartupHooks.startGraphics = FailingGraphics;

    InitSubsystems();
    InitRunner();
    EXPECT_EQ(g_GraphicsStarts, 1);
    EXPECT_FALSE(g_Startup.started);
    EXPECT_FALSE(g_RunState.running);
    EndRun();
    ShutdownRunner();
    Run_FreeGlobals();

    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string logged = text.str();
    EXPECT_NE(logged.find("Get Resolution\n"), std::string::npos) << logged;
    // Both lines are searched for as one string, so nothing may be logged between them.
    EXPECT_NE(logged.find("Init Graphics\nGR_D3D_Init()\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("IO Init"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Do The Work"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Entering main loop."), std::string::npos) << logged;

    // The log file lies in dir, which goes out of scope next, so the console's output is reset
    // first.
    Console_SetOutputFiles(nullptr, nullptr);
    g_StartupHooks = StartupHooks{};
    g_CommandLine = CommandLineSwitches{};
}

}  // namespace KW_LOCAL
}  // namespace
