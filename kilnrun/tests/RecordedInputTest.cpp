// Input sent to the game's window by another program, recorded and played back.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "ScreenWatch.h"

#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/TestGame.h"

namespace {
namespace KW_LOCAL {

bool HasProgram(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Keys and clicks sent to the window reach the input tables; the recording plays them back.
TEST_F(KilnRunProcess, XdotoolInputReachesTheGameAndPlaybackReproducesIt) {
    if (!HasDisplay() || !HasProgram("xdotool")) GTEST_SKIP() << "no display or xdotool";
    // A display of the test's own: windows of tests running beside it cannot take the focus.
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    const std::string game = Write(
        TestGameFile({{"obj_input", {{3, 0, TESTGAME_INPUT_STEP}, {6, 53, TESTGAME_INPUT_GLOBAL_LEFT}}}}), "t.win");
    const std::string record = dir_ + "/r.bin";
    const pid_t pid = Start(TESTGAME_PATH, {"-game", game, "-record", record, "-output", log_, "-debugoutput", log_});
    ASSERT_GT(pid, 0);
    // The game steps once it logs "input ready"; what its window got before its first step is
    // dropped.
    ScreenWatch screen;
    ShownWindow window;
    bool driven = screen.Ok() && screen.ReadyForInput(pid, [&] { return WaitForLog("input ready"); }, &window);
    // Each action waits until a step of the game has seen the one before it, so that the button
    // is held across a step however slowly the steps come.
    driven = driven && display.Xdotool({"mousemove", "--sync", std::to_string(window.x + 100),
                                        std::to_string(window.y + 80), "mousedown", "1"});
    driven = driven && WaitForLog(" mouse1 mouse+1");
    driven = driven && display.Xdotool({"mouseup", "1"}) && WaitForLog(" mouse-1");
    driven = driven && display.Xdotool({"key", "a"}) && WaitForLog(" +65");
    driven = driven && display.Xdotool({"key", "b"}) && WaitForLog(" +66");
    driven = driven && display.Xdotool({"key", "q"});
    if (!driven) ::kill(pid, SIGTERM);
    const RunResult recorded = Finish(pid);
    ASSERT_TRUE(driven) << recorded.log;
    EXPECT_EQ(recorded.exitCode, 0) << recorded.log;
    const std::vector<std::string> steps = LinesStarting(recorded.log, "step ");
    const std::string all = recorded.log;
    EXPECT_NE(all.find(" +65"), std::string::npos) << all;   // A pressed
    EXPECT_NE(all.find(" +66"), std::string::npos) << all;   // B pressed
    EXPECT_NE(all.find(" +81"), std::string::npos) << all;   // Q pressed
    EXPECT_NE(all.find(" mouse1 mouse+1"), std::string::npos) << all;
    EXPECT_NE(all.find(" mouse-1"), std::string::npos) << all;
    EXPECT_NE(all.find("global left pressed at 100,80"), std::string::npos) << all;
    EXPECT_NE(all.find("game over after"), std::string::npos) << all;

    ::unlink(log_.c_str());
    const RunResult played = Run(TESTGAME_PATH, {"-game", game, "-playback", record, "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(played.exitCode, 0) << played.log;
    EXPECT_EQ(LinesStarting(played.log, "step "), steps) << played.log;
    EXPECT_EQ(LinesStarting(played.log, "game over"), LinesStarting(recorded.log, "game over"));
}

}  // namespace KW_LOCAL
}  // namespace
