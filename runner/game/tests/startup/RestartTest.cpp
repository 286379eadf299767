// The decision after a run: a game change, the way back named by -exit, or the end.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ProcessExit.h"
#include "game/CommandLine.h"
#include "game/ErrorReport.h"
#include "game/Startup.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

class Restart : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        g_Startup = StartupState{};
        g_CommandLine = CommandLineSwitches{};
        g_ErrorAborted = false;
    }
    // What start-up does between runs: clear the flag, then parse the (new) command line.
    static void NextRun() {
        g_Startup.restart = false;
        ParseCommandLine(("kilnrun " + g_Startup.commandLine).c_str());
    }
};

TEST_F(Restart, NothingPendingEndsTheProcess) {
    g_Startup.restart = false;
    g_Startup.commandLine = "kilnrun -game a.win";
    PrepareRestart();
    EXPECT_FALSE(g_Startup.restart);
    EXPECT_EQ(g_Startup.commandLine, "kilnrun -game a.win");
}

TEST_F(Restart, GameChangeWithExitPathComesBackAfterTheNewGame) {
    g_Startup.restart = false;
    Startup_RequestGameChange("/games/new game.win", "/games/home.win", "/save/new");
    PrepareRestart();
    EXPECT_TRUE(g_Startup.restart);
    EXPECT_TRUE(g_Startup.exitPathMode);
    EXPECT_EQ(g_Startup.commandLine, "-game \"/games/new game.win\" -exit \"/games/home.win\"");
    EXPECT_FALSE(g_Startup.changePending);

    NextRun();
    EXPECT_EQ(g_CommandLine.gamePath, "/games/new game.win");
    EXPECT_EQ(g_CommandLine.exitPath, "/games/home.win");

    // That run ends (an error aborted it): back to the way back, exit-path mode off.
    g_ErrorAborted = true;
    PrepareRestart();
    EXPECT_TRUE(g_Startup.restart);
    EXPECT_FALSE(g_Startup.exitPathMode);
    EXPECT_FALSE(g_ErrorAborted);
    EXPECT_EQ(g_Startup.commandLine, "-game \"/games/home.win\"");
    EXPECT_TRUE(g_CommandLine.exitPath.empty());

    NextRun();
    EXPECT_EQ(g_CommandLine.gamePath, "/games/home.win");
    PrepareRestart();
    EXPECT_FALSE(g_Startup.restart);
}

TEST_F(Restart, GameChangeWithoutExitPathOnlyNamesTheNewGame) {
    g_Startup.restart = false;
    Startup_RequestGameChange("/games/next.win", nullptr, nullptr);
    PrepareRestart();
    EXPECT_TRUE(g_Startup.restart);
    EXPECT_FALSE(g_Startup.exitPathMode);
    EXPECT_EQ(g_Startup.commandLine, "-game \"/games/next.win\"");
}

TEST_F(Restart, EmptyGameChangeIsNoChange) {
    g_Startup.restart = false;
    Startup_RequestGameChange("", "/games/home.win", nullptr);
    PrepareRestart();
    EXPECT_FALSE(g_Startup.restart);
}

// A path that would break out of its quotes, or a command line over 4096 bytes, changes nothing.
TEST_F(Restart, PathsThatCannotBeQuotedOrDoNotFitAreRefused) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/games/a\" -debug \"b.win", "/games/home.win"},
        {"/games/next.win", "/games/home\" -output \"x"},
        {"/games/" + std::string(4100, 'n') + ".win", "/games/home.win"},
    };
    for (const auto& [game, exit] : cases) {
        Reset();
        g_Startup.restart = false;
        g_Startup.commandLine = "kilnrun -game a.win";
        Startup_RequestGameChange(game.c_str(), exit.c_str(), "/save/new");
        PrepareRestart();
        EXPECT_FALSE(g_Startup.restart) << game;
        EXPECT_EQ(g_Startup.commandLine, "kilnrun -game a.win") << game;
    }
    // The way back is refused the same way.
    Reset();
    g_Startup.restart = false;
    g_CommandLine.exitPath = "/games/home\" -x \"";
    PrepareRestart();
    EXPECT_FALSE(g_Startup.restart);
}

// The next game saves in the folder it was given; the way back works its own out again.
TEST_F(Restart, TheNextGameSavesInItsGivenFolder) {
    Startup_RequestGameChange("/games/next.win", "/games/home.win", "/save/new");
    PrepareRestart();
    EXPECT_STREQ(GetSavePrePend(), "/save/new/");
    NextRun();
    PrepareRestart();
    EXPECT_STRNE(GetSavePrePend(), "/save/new/");
}

// A headless run fails only when an error ended the game; non-fatal reports leave it at 0.
TEST_F(Restart, HeadlessExitCodeFailsOnlyForAnAbortedGame) {
    EXPECT_EQ(Startup_HeadlessExitCode(), 0);
    g_ErrorAborted = true;
    EXPECT_EQ(Startup_HeadlessExitCode(), 1);
}

}  // namespace KW_LOCAL
}  // namespace
