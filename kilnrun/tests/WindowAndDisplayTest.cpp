// The window and the display in a run: its size and full screen, antialiasing, and display modes.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/SceneGame.h"
#include "kilnrun/tests/TestGame.h"

// A script's window size reaches the device over the next frames: the back buffer and the
// window both take it. Full screen gives the back buffer the display's size, and leaving it
// gives the set size back.
namespace {
namespace KW_LOCAL {

TEST_F(KilnRunProcess, WindowSizeAndFullScreenReachTheBackBuffer) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string game = Write(TestGameFile({{"obj_resize", {{3, 0, TESTGAME_RESIZE_STEP}}}}), "resize.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_EQ(r.log.find("resize stuck"), std::string::npos) << r.log;
    const std::vector<std::string> stages = LinesStarting(r.log, "resize ");
    ASSERT_EQ(stages.size(), 4u) << r.log;
    const char* names[] = {"start", "sized", "full screen", "windowed"};
    int previousStep = 0;
    for (size_t i = 0; i < stages.size(); ++i) {
        SCOPED_TRACE(stages[i]);
        const size_t at = stages[i].find(" at step ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(stages[i].substr(7, at - 7), names[i]);
        int step = 0, windowWidth = 0, windowHeight = 0, bufferWidth = 0, bufferHeight = 0, displayWidth = 0,
            displayHeight = 0;
        ASSERT_EQ(std::sscanf(stages[i].c_str() + at, " at step %d: window %dx%d back buffer %dx%d display %dx%d", &step,
                              &windowWidth, &windowHeight, &bufferWidth, &bufferHeight, &displayWidth, &displayHeight),
                  7);
        EXPECT_GT(step, previousStep);
        previousStep = step;
        if (i == 0) {
            EXPECT_NE(bufferWidth, TESTGAME_RESIZE_WIDTH);
        } else if (i == 2) {
            EXPECT_EQ(bufferWidth, displayWidth);
            EXPECT_EQ(bufferHeight, displayHeight);
        } else {
            EXPECT_EQ(windowWidth, TESTGAME_RESIZE_WIDTH);
            EXPECT_EQ(windowHeight, TESTGAME_RESIZE_HEIGHT);
            EXPECT_EQ(bufferWidth, TESTGAME_RESIZE_WIDTH);
            EXPECT_EQ(bufferHeight, TESTGAME_RESIZE_HEIGHT);
        }
    }
}

// The red channel of a pixel strictly between none and full: a pixel a triangle's edge covers
// in part.
int PartlyRed(uint32_t pixel) {
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    return red != 0 && red != 255 ? red : -1;
}

// display_reset(4, 0) multisamples the frames after it: the triangle's slanted edge leaves pixels
// with a share of 1, 2 or 3 of the 4 samples covered; at level 0 every pixel is all or nothing.
// display_aa names level 4 among the ones the display offers.
TEST_F(KilnRunProcess, AntialiasingLevelFourCoversATrianglesEdgeInPart) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    for (int level : {0, 4}) {
        SCOPED_TRACE(level);
        const std::string game =
            Write(PixelsGame({"obj_aa", {{0, 0, TESTGAME_AA_CREATE}, {8, 0, TESTGAME_TRIANGLE_DRAW}}}), "aa.win");
        ::unlink(log_.c_str());  // the log of the run before
        const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-output", log_, "-debugoutput", log_},
                                {"KW_TEST_AA_LEVEL=" + std::to_string(level)});
        ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
        const std::vector<std::string> mask = LinesStarting(r.log, "aa mask ");
        ASSERT_EQ(mask.size(), 1u) << r.log;
        EXPECT_NE(std::stoi(mask[0].substr(8)) & 4, 0) << mask[0];
        const std::vector<uint32_t> pixels = LoggedPixels(r.log);
        ASSERT_EQ(pixels.size(), 64u * 48u) << r.log;
        EXPECT_EQ(pixels[10 * 64 + 10], 0xFFFF0000u);
        EXPECT_EQ(pixels[40 * 64 + 50], 0xFF000000u);
        int partly = 0;
        for (uint32_t p : pixels) {
            const int red = PartlyRed(p);
            if (red < 0) continue;
            ++partly;
            // A share of the four samples: 64, 128 or 191 (rounded either way).
            const int quarters = (red * 4 + 127) / 255;
            EXPECT_LE(std::abs(red - quarters * 255 / 4), 1) << red;
        }
        EXPECT_EQ(partly > 0, level == 4) << partly;
    }
}

// The display_set_* built-ins switch the display through RandR among the modes the X server
// offers, display_test_all agrees with them, full screen takes the display's size in the new
// mode, and the desktop's own mode is back when the game ends.
TEST_F(KilnRunProcess, DisplayModesSwitchThroughRandRAndTheDesktopComesBack) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string previousDisplay = std::getenv("DISPLAY");
    {
        PrivateDisplay display("1024x768x24");
        ASSERT_TRUE(display.Ok());
        ASSERT_TRUE(display.AddModes({{640, 480}, {800, 600}}));
        ASSERT_EQ(display.ShownMode(), "1024x768");
        const std::string game = Write(TestGameFile({{"obj_modes", {{3, 0, TESTGAME_MODES_STEP}}}}), "modes.win");
        const std::string release = dir_ + "/release";
        const pid_t pid = Start(TESTGAME_PATH, {"-game", game, "-output", log_, "-debugoutput", log_},
                                {"KW_TEST_RELEASE=" + release});
        ASSERT_GT(pid, 0);
        const bool holding = kwtest::WaitFor([&] {
            const std::string log = ReadFile(log_);
            return log.find("modes holding") != std::string::npos || log.find("modes stuck") != std::string::npos;
        });
        const std::string shownWhileHeld = display.ShownMode();
        std::ofstream(release) << "go\n";
        if (!holding) ::kill(pid, SIGTERM);
        const RunResult r = Finish(pid);
        ASSERT_TRUE(holding) << r.log;
        EXPECT_EQ(shownWhileHeld, "640x480");
        EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
        EXPECT_NE(r.log.find("modes test 1 0 set 0 1 1 display 640x480\n"), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("modes full screen back buffer 640x480 window 640x480\n"), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("modes holding display 640x480\n"), std::string::npos) << r.log;
        EXPECT_EQ(display.ShownMode(), "1024x768");
    }
    setenv("DISPLAY", previousDisplay.c_str(), 1);
}

}  // namespace KW_LOCAL
}  // namespace
