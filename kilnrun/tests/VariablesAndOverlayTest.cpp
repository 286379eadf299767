// The built-in variables the start-up's hooks answer, and the debug overlay's frame measures.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/SceneGame.h"
#include "kilnrun/tests/TestGame.h"

namespace {
namespace KW_LOCAL {

// One texture page of 56 x 16: a 24 x 16 sprite on the left, a 32 x 16 background beside it.
std::vector<uint8_t> SizesPage() {
    std::vector<uint8_t> rgba(56 * 16 * 4, 0xFF);
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(kwdata::EncodePngRGBA(56, 16, rgba, png, &error)) << error;
    return png;
}

// A small room at speed 30 (its frames cost little even on a slow machine) with the background
// placed in slot 0 and one instance of an object whose sprite is the 24 x 16 one and whose step
// event logs the variables.
games::GameBuilder SizesGame() {
    games::GameBuilder game = PagedGame("kilnrun variables", SizesPage(), 24, 32, 16, kwdata::Room{}.colour);
    kwdata::GameObject object;
    object.name = "obj_variables";
    object.sprite = game.Writer().AddSprite(SpriteOfFirstEntry("spr_wide", 24, 16));
    kwdata::Background background;
    background.name = "bg_wide";
    background.pageEntry = 1;
    kwdata::RoomBackground placed;
    placed.visible = true;
    placed.background = game.Writer().AddBackground(background);
    kwdata::Room& room =
        game.Writer().RoomAt(game.Room("variables", {AddTestObject(game, object, {{3, 0, TESTGAME_VARIABLES_STEP}})}));
    room.speed = 30;
    room.backgrounds = {placed};
    return game;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

// The variables read through the real start-up's hooks: the sprite's and the background's
// sizes from their tables, the program's folder, and the main loop's frame rates.
TEST_F(KilnRunProcess, VariablesReadTheResourcesAndTheMainLoopThroughTheStartUp) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const RunResult r = Run(TESTGAME_PATH, {"-game", Write(SizesGame(), "sizes.win"), "-output", log_,
                                            "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_NE(r.log.find("variables sprite_width=24 sprite_height=16 background_width=32 background_height=16 "
                         "program_directory=" + FolderOf(TESTGAME_PATH) + "\n"),
              std::string::npos)
        << r.log;
    // Whole seconds at speed 30 count the frames drawn in them: never more than 30, and close to
    // it (a machine busy with other work may make some seconds short).
    int best = 0;
    for (const std::string& line : LinesStarting(r.log, "fps ")) {
        int fps = 0;
        double real = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "fps %d fps_real %lf", &fps, &real), 2) << line;
        EXPECT_GT(real, 0.0) << line;
        EXPECT_LE(fps, 30) << line;
        best = std::max(best, fps);
    }
    EXPECT_GE(best, 20) << r.log;
}

// With -debug the overlay draws over every frame; fps_real is its measure, and at shutdown the
// log holds the run's lowest, highest and average whole frame rates (past its first 101 frames).
TEST_F(KilnRunProcess, TheDebugOverlayMeasuresTheFramesAndShutdownLogsItsStatistics) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const RunResult r = Run(TESTGAME_PATH, {"-game", Write(SizesGame(), "sizes.win"), "-debug", "-output", log_,
                                            "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    const std::vector<std::string> fpsLines = LinesStarting(r.log, "fps ");
    ASSERT_FALSE(fpsLines.empty()) << r.log;
    for (const std::string& line : fpsLines) {
        int fps = 0;
        double real = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "fps %d fps_real %lf", &fps, &real), 2) << line;
        EXPECT_GT(real, 0.0) << line;
    }
    const size_t heading = r.log.find("minFPS, maxFPS, avgFPS\n");
    ASSERT_NE(heading, std::string::npos) << r.log;
    int minFps = 0, maxFps = 0, avgFps = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + heading, "minFPS, maxFPS, avgFPS\n%d, %d, %d", &minFps, &maxFps, &avgFps), 3)
        << r.log;
    // The statistics start at the 102nd frame; the game runs past it however slowly.
    // A frame longer than a second (a loaded machine) is a whole rate of 0.
    EXPECT_GE(minFps, 0) << r.log;
    EXPECT_LE(minFps, maxFps) << r.log;
    EXPECT_GT(maxFps, 0) << r.log;
    EXPECT_LT(maxFps, 2147483647) << r.log;
}

// os_version is the kernel's release as major * 65536 + minor, read through the hook the
// start-up installs.
TEST_F(KilnRunProcess, OsVersionIsTheKernelReleaseThroughItsHook) {
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    int major = 0, minor = 0;
    ASSERT_EQ(std::sscanf(name.release, "%d.%d", &major, &minor), 2);
    const std::string game = Write(TestGameFile({{"obj_unbuilt", {{0, 0, TESTGAME_UNBUILT_CREATE}}}}), "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("os_version " + std::to_string(major * 65536 + minor) + "\n"), std::string::npos) << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
