// kilnrun and the compiled test game started as processes: the start-up's steps, headless runs,
// the command line's options, a missing or unloadable data file, and one game running another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/TestGame.h"

namespace {
namespace KW_LOCAL {

// The logged start-up steps; a -headless run ends inside the first room's start, before the loop.
void ExpectStartupLines(const std::string& log, bool mainLoop) {
    for (const char* line : {"*     Zuna Forge Runner v1.0(999)[r32908]    *", "Get Resolution\n", "InitKSCFunctions\n",
                             "HighScore..Game..Math..Graphic..", "Fini\n", "Create Window\n", "Init Graphics\n",
                             "IO Init\n", "Create Error Form\n", "Do The Work\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << "missing: " << line << "\n" << log;
    }
    EXPECT_EQ(log.find("Entering main loop.\n") != std::string::npos, mainLoop) << log;
}

// One object whose create event logs a greeting and ends the game; with roomCode the room's
// creation code logs a line first.
games::GameBuilder HelloGame(bool roomCode = false) {
    return TestGameFile({{"obj_hello", {{0, 0, TESTGAME_HELLO_CREATE}}}}, roomCode);
}

TEST_F(KilnRunProcess, GameRunsToItsEndWithBothConsolesInOneFile) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string game = Write(HelloGame(), "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    ExpectStartupLines(r.log, true);
    EXPECT_NE(r.log.find("GR_D3D_Init()\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("hello from the create event\n"), std::string::npos) << r.log;
    EXPECT_LT(r.log.find("Get Resolution\n"), r.log.find("Create Window\n"));
    EXPECT_LT(r.log.find("Create Window\n"), r.log.find("Entering main loop.\n"));
}

TEST_F(KilnRunProcess, HeadlessRunEndsWithSuccessAfterTheRoomCreationCode) {
    const std::string game = Write(HelloGame(true), "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ExpectStartupLines(r.log, false);
    EXPECT_NE(r.log.find("room creation code\n"), std::string::npos) << r.log;
    // The working directory is the data file's folder.
    EXPECT_NE(r.log.find("pwd - " + dir_ + "/\n"), std::string::npos) << r.log;
    // Nothing on standard output under -headless.
    EXPECT_EQ(r.stdoutText.find("Get Resolution"), std::string::npos) << r.stdoutText;
}

// -debugger opens the remote debugger's server during the start-up; with nobody attached the
// game runs to its end as before. A listen text that is no port is reported and ignored.
TEST_F(KilnRunProcess, TheDebuggerLinkOpensFromTheCommandLine) {
    const std::string port = FreeLoopbackPort();
    ASSERT_FALSE(port.empty());
    const std::string game = Write(HelloGame(true), "t.win");
    const RunResult r =
        Run(TESTGAME_PATH, {"-game", game, "-headless", "-debugger", port, "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("Debug Init Remote Interface\nDebugger: listening on port " + port + "\n"), std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find("room creation code\n"), std::string::npos) << r.log;

    const RunResult bad =
        Run(TESTGAME_PATH, {"-game", game, "-headless", "-debugger", "12ab", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(bad.exitCode, 0) << bad.log;
    EXPECT_NE(bad.log.find("Debugger: cannot listen on \"12ab\": give PORT or ADDRESS:PORT\n"), std::string::npos)
        << bad.log;
}

// A game with a Steam app id tries to start Steam while the shader family registers; without
// the library that is logged and the game runs on.
TEST_F(KilnRunProcess, AGameWithASteamAppIdRunsOnWithoutTheLibrary) {
    games::GameBuilder w = HelloGame(true);
    w.Writer().Header().steamAppId = 7;
    const std::string game = Write(w, "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t shaders = r.log.find("Shaders..");
    const size_t failed = r.log.find("Failed LoadSteamLib() call: Error loading steam_api.dll\n"
                                     "SteamInit failed: Error loading steam_api.dll\n");
    ASSERT_NE(failed, std::string::npos) << r.log;
    EXPECT_LT(shaders, r.log.find("Steam_Init\nERROR: Failed to load steam_api.dll error "));
    EXPECT_LT(failed, r.log.find("Zuna.."));
    EXPECT_NE(r.log.find("room creation code\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Steam_Shutdown"), std::string::npos) << r.log;
}

TEST_F(KilnRunProcess, MissingDataFileIsReportedAndEndsWithExitCodeOne) {
    const std::string absent = dir_ + "/absent.win";
    for (const char* program : {KILNRUN_PATH, TESTGAME_PATH}) {
        const RunResult r = Run(program, {"-game", absent, "-headless", "-debugoutput", log_});
        EXPECT_EQ(r.exitCode, 1) << program << "\n" << r.log;
        EXPECT_NE(r.log.find("Unable to find game!!: " + absent), std::string::npos) << r.log;
        ::unlink(log_.c_str());
    }
}

TEST_F(KilnRunProcess, ExitPathRestartsWithTheWayBackAfterTheGameEnds) {
    games::GameBuilder first = HelloGame();
    first.Writer().Header().displayName = "first game";
    games::GameBuilder second = HelloGame();
    second.Writer().Header().displayName = "second game";
    const std::string a = Write(first, "a.win");
    const std::string b = Write(second, "b.win");
    const RunResult r =
        Run(TESTGAME_PATH, {"-game", a, "-exit", b, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t firstRun = r.log.find("RunnerLoadGame() - " + a);
    const size_t secondRun = r.log.find("RunnerLoadGame() - " + b);
    ASSERT_NE(firstRun, std::string::npos) << r.log;
    ASSERT_NE(secondRun, std::string::npos) << r.log;
    EXPECT_LT(firstRun, secondRun);
    // Both runs went through the whole start-up and their create events.
    EXPECT_NE(r.log.find("hello from the create event", firstRun), std::string::npos);
    EXPECT_NE(r.log.find("hello from the create event", secondRun), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Entering main loop.", secondRun), std::string::npos) << r.log;
}

// A game that runs another through the player host: the other game runs restarted in the save
// folder it was given, and the first game runs again when it ends.
TEST_F(KilnRunProcess, PlayerHostRunsAnotherGameThenComesBack) {
    const std::string a = Write(TestGameFile({{"obj_player", {{0, 0, TESTGAME_PLAYER_CREATE}}}}), "a.win");
    games::GameBuilder other = TestGameFile({{"obj_player", {{0, 0, TESTGAME_PLAYER_CREATE}}}});
    other.Writer().Header().displayName = "other game";
    const std::string b = Write(other, "b.win");
    const std::string data = dir_ + "/data";
    const RunResult r = Run(TESTGAME_PATH, {"-game", a, "-headless", "-output", log_, "-debugoutput", log_},
                            {"XDG_DATA_HOME=" + data});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const std::vector<std::string> runs = LinesStarting(r.log, "player ");
    ASSERT_EQ(runs.size(), 3u) << r.log;
    EXPECT_EQ(runs[0].rfind("player restarted 0 save " + data + "/", 0), 0u) << runs[0];
    EXPECT_EQ(runs[1].rfind("player restarted 1 save " + data + "/", 0), 0u) << runs[1];
    EXPECT_EQ(runs[1].substr(runs[1].size() - 7), "/bsave/") << runs[1];
    // The first game again, in its own save area.
    EXPECT_EQ(runs[2], "player restarted 1" + runs[0].substr(std::string("player restarted 0").size())) << r.log;
    const size_t secondRun = r.log.find("RunnerLoadGame() - " + b);
    const size_t thirdRun = r.log.find("RunnerLoadGame() - " + a, secondRun == std::string::npos ? 0 : secondRun);
    EXPECT_NE(secondRun, std::string::npos) << r.log;
    EXPECT_NE(thirdRun, std::string::npos) << r.log;
    EXPECT_NE(r.stdoutText.find("-game \"" + b + "\" -exit \"" + a + "\""), std::string::npos) << r.stdoutText;
}

TEST_F(KilnRunProcess, PlainRunnerStartsADataFileWhoseCodeIsNotCompiledIn) {
    games::GameBuilder game("game");
    game.NativeCode("room_code");
    game.RoomCodeOf(game.Room("start", {}), "room_code");
    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game, "game.win"), "-headless", "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("StartGame()"), std::string::npos) << r.log;
}

TEST_F(KilnRunProcess, GameThatCannotStartEndsWithExitCodeOne) {
    games::GameBuilder game("empty");
    game.Room("start", {});
    game.Writer().Header().roomOrder = std::vector<int32_t>{};
    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game, "empty.win"), "-headless", "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 1) << r.log;
    EXPECT_NE(r.log.find("The game cannot start: its room order is empty."), std::string::npos) << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
