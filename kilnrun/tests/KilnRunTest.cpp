// kilnrun and the compiled test game as processes, on data files made with the data-file writer.
// Runs that open a window need a display (the test setup starts Xvfb); without one they skip.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Builtins.h"
#include "kilnrun/tests/GameProcess.h"
#include "core/tests/support/WaitFor.h"
#include "kilnrun/tests/TestGame.h"
#include "net/tests/DebuggerClient.h"
#include "net/tests/PythonPeer.h"
#include "script/Bytecode.h"
#include "tools/bytecode/Assembler.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/PngEncode.h"
#include "tools/datafile/SkeletonSprite.h"

extern char** environ;

namespace {

bool HasProgram(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A loopback TCP port free when asked; empty when none could be found.
std::string FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return bound ? std::to_string(ntohs(address.sin_port)) : std::string();
}

// The logged start-up steps; a -headless run ends inside the first room's start, before the loop.
void ExpectStartupLines(const std::string& log, bool mainLoop) {
    for (const char* line : {"*     Zuna Forge Runner v1.0(999)[r32908]    *", "Get Resolution\n", "InitKSCFunctions\n",
                             "HighScore..Game..Math..Graphic..", "Fini\n", "Create Window\n", "Init Graphics\n",
                             "IO Init\n", "Create Error Form\n", "Do The Work\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << "missing: " << line << "\n" << log;
    }
    EXPECT_EQ(log.find("Entering main loop.\n") != std::string::npos, mainLoop) << log;
}

TEST_F(KilnRunProcess, GameRunsToItsEndWithBothConsolesInOneFile) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string game =
        Write(Game({{"obj_hello", {Event(0, 0, TESTGAME_HELLO_CREATE)}}}), "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    ExpectStartupLines(r.log, true);
    EXPECT_NE(r.log.find("GR_D3D_Init()\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("hello from the create event\n"), std::string::npos) << r.log;
    EXPECT_LT(r.log.find("Get Resolution\n"), r.log.find("Create Window\n"));
    EXPECT_LT(r.log.find("Create Window\n"), r.log.find("Entering main loop.\n"));
}

TEST_F(KilnRunProcess, HeadlessRunEndsWithSuccessAfterTheRoomCreationCode) {
    const std::string game =
        Write(Game({{"obj_hello", {Event(0, 0, TESTGAME_HELLO_CREATE)}}}, true), "t.win");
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
    const std::string game =
        Write(Game({{"obj_hello", {Event(0, 0, TESTGAME_HELLO_CREATE)}}}, true), "t.win");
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
    kwdata::DataFileWriter w = Game({{"obj_hello", {Event(0, 0, TESTGAME_HELLO_CREATE)}}}, true);
    w.Header().steamAppId = 7;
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
    kwdata::DataFileWriter first = Game({{"obj_hello", {Event(0, 0, TESTGAME_HELLO_CREATE)}}});
    first.Header().displayName = "first game";
    kwdata::DataFileWriter second = Game({{"obj_hello", {Event(0, 0, TESTGAME_HELLO_CREATE)}}});
    second.Header().displayName = "second game";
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
    const std::string a = Write(Game({{"obj_player", {Event(0, 0, TESTGAME_PLAYER_CREATE)}}}), "a.win");
    kwdata::DataFileWriter other = Game({{"obj_player", {Event(0, 0, TESTGAME_PLAYER_CREATE)}}});
    other.Header().displayName = "other game";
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
    kwdata::DataFileWriter w;
    kwdata::Room room;
    room.name = "start";
    room.creationCode = w.AddCode("room_code");
    w.AddRoom(room);
    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(w, "game.win"), "-headless", "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("StartGame()"), std::string::npos) << r.log;
}

TEST_F(KilnRunProcess, GameThatCannotStartEndsWithExitCodeOne) {
    kwdata::DataFileWriter w;
    w.AddRoom(kwdata::Room{});
    w.Header().roomOrder = std::vector<int32_t>{};
    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(w, "empty.win"), "-headless", "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 1) << r.log;
    EXPECT_NE(r.log.find("The game cannot start: its room order is empty."), std::string::npos) << r.log;
}

TEST_F(KilnRunProcess, FatalErrorInACreateEventLogsTheWholeReportAndFails) {
    const std::string game =
        Write(Game({{"obj_error", {Event(0, 0, TESTGAME_ERROR_CREATE)}}}, true), "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 1) << r.log;
    const std::string report = std::string("ERROR!!! :: ") + std::string(92, '#') +
                               "\nFATAL ERROR in\naction number 1\nof Create Event\nfor object obj_error:\n\n\n"
                               "deliberate failure in a create event\n" +
                               std::string(92, '#') + "\n" + std::string(92, '-') +
                               "\ncalled from - " + TESTGAME_ERROR_CREATE + " (line 3)\n";
    EXPECT_NE(r.log.find(report), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("after the error"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("room creation code"), std::string::npos) << r.log;
}

// A headless run whose game went on from a non-fatal report still ends with exit code 0; the
// report is in the log.
TEST_F(KilnRunProcess, HeadlessRunWithANonFatalErrorEndsWithExitCodeZero) {
    const std::string game = Write(Game({{"obj_warn", {Event(0, 0, TESTGAME_WARN_CREATE)}}}), "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("ERROR!!! :: "), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("a recoverable problem"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("went on after the error\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Entering main loop.\n"), std::string::npos) << r.log;
}

TEST_F(KilnRunProcess, ErrorFormIsAnsweredByTheScriptedAnswerer) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string game = Write(Game({{"obj_error", {Event(0, 0, TESTGAME_ERROR_CREATE)}}}), "t.win");
    const std::string script = dir_ + "/answers.txt";
    const std::string transcript = dir_ + "/transcript.txt";
    std::ofstream(script) << "copy clear abort\n";
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-output", log_, "-debugoutput", log_},
                            {"KW_DIALOG_SCRIPT=" + script, "KW_DIALOG_TRANSCRIPT=" + transcript});
    EXPECT_EQ(r.exitCode, 1) << r.log;
    const std::string shown = ReadFile(transcript);
    EXPECT_EQ(shown.rfind("error\t", 0), 0u) << shown;
    EXPECT_NE(shown.find("deliberate failure in a create event"), std::string::npos) << shown;
    EXPECT_NE(shown.find("abort-only"), std::string::npos) << shown;
    EXPECT_NE(r.log.find("ERROR!!! :: "), std::string::npos) << r.log;
}

TEST_F(KilnRunProcess, FatalSignalTakesTheCrashPathOnlyWhenHeadless) {
    const std::string game = Write(Game({{"obj_crash", {Event(0, 0, TESTGAME_CRASH_CREATE)}}}), "t.win");
    const RunResult headless = Run(TESTGAME_PATH, {"-game", game, "-headless", "-debugoutput", log_});
    EXPECT_EQ(headless.exitCode, 1);
    EXPECT_NE(headless.stdoutText.find("Exception detected during the unit tests!\n"), std::string::npos)
        << headless.stdoutText;
    if (!HasDisplay()) return;
    const RunResult plain = Run(TESTGAME_PATH, {"-game", game, "-debugoutput", log_});
    EXPECT_EQ(plain.signal, SIGSEGV) << plain.exitCode << plain.stdoutText;
}

// Keys and clicks sent to the window reach the input tables; the recording plays them back.
TEST_F(KilnRunProcess, XdotoolInputReachesTheGameAndPlaybackReproducesIt) {
    if (!HasDisplay() || !HasProgram("xdotool")) GTEST_SKIP() << "no display or xdotool";
    // A display of the test's own: windows of tests running beside it cannot take the focus.
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    const std::string game =
        Write(Game({{"obj_input",
                     {Event(3, 0, TESTGAME_INPUT_STEP), Event(6, 53, TESTGAME_INPUT_GLOBAL_LEFT)}}}),
              "t.win");
    const std::string record = dir_ + "/r.bin";
    const pid_t pid = Start(TESTGAME_PATH, {"-game", game, "-record", record, "-output", log_, "-debugoutput", log_});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForLog("Entering main loop.")) << ReadFile(log_);
    // Each action waits until a step of the game has seen the one before it, so that the button
    // is held across a step however slowly the steps come.
    const auto xdotool = [](const std::string& actions) {
        return std::system(("xdotool " + actions).c_str()) == 0;
    };
    bool driven = xdotool("search --sync --onlyvisible --name 'kilnrun test game' windowfocus --sync "
                          "mousemove --window %1 100 80 mousedown 1");
    driven = driven && WaitForLog(" mouse1 mouse+1");
    driven = driven && xdotool("mouseup 1") && WaitForLog(" mouse-1");
    driven = driven && xdotool("key a") && WaitForLog(" +65");
    driven = driven && xdotool("key b") && WaitForLog(" +66");
    driven = driven && xdotool("key q");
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

}  // namespace

namespace {

// A 64 x 48 room on one texture page of 32 x 16: a sprite of 16 x 16 in four quadrants (red,
// green, blue, white; origin 8, 8) on the left, a background of 16 x 16 (cyan over grey) on
// the right. Instance 1 draws the sprite plainly at (20, 20), instance 2 twice as wide at
// (20, 40); the background sits untiled at (40, 24), on black.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kCyan = 0xFF00FFFF, kGrey = 0xFF808080, kBlack = 0xFF000000;

// A data file with the test game's code table and one texture page, rows 0 to height - 1: the
// sprite's entry (0) from x 0, the background's entry (1) beside it.
kwdata::DataFileWriter PagedGame(const char* displayName, std::vector<uint8_t> page, int16_t spriteWidth,
                                 int16_t backgroundWidth, int16_t height) {
    kwdata::DataFileWriter w;
    for (const char* name : TESTGAME_CODE_ORDER) w.AddCode(name);
    w.Header().displayName = displayName;
    w.AddTexturePage(kwdata::TexturePage{0, std::move(page)});
    w.AddPageEntry({0, 0, spriteWidth, height, 0, 0, spriteWidth, height, spriteWidth, height, 0});
    w.AddPageEntry({spriteWidth, 0, backgroundWidth, height, 0, 0, backgroundWidth, height, backgroundWidth, height, 0});
    return w;
}

// A one-frame sprite on page entry 0 whose box is the whole sprite.
kwdata::Sprite SpriteOfFirstEntry(const char* name, int32_t width, int32_t height) {
    kwdata::Sprite sprite;
    sprite.name = name;
    sprite.width = width, sprite.height = height;
    sprite.bboxRight = width - 1, sprite.bboxBottom = height - 1;
    sprite.frames = {0};
    return sprite;
}

uint32_t SpriteTexel(int x, int y) { return y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite); }
uint32_t BackgroundTexel(int, int y) { return y < 8 ? kCyan : kGrey; }

std::vector<uint8_t> ScenePage() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t c = x < 16 ? SpriteTexel(x, y) : BackgroundTexel(x - 16, y);
            rgba.insert(rgba.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                     static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)});
        }
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(kwdata::EncodePngRGBA(32, 16, rgba, png, &error)) << error;
    return png;
}

// What the room must look like, from the origins and positions above.
std::vector<uint32_t> ExpectedScene() {
    std::vector<uint32_t> image(64 * 48, kBlack);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image[(24 + y) * 64 + 40 + x] = BackgroundTexel(x, y);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image[(20 - 8 + y) * 64 + 20 - 8 + x] = SpriteTexel(x, y);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) image[(40 - 8 + y) * 64 + 20 - 16 + x] = SpriteTexel(x / 2, y);
    return image;
}

// The "pixels <row>:" lines of the test game, as 0xAARRGGBB values.
std::vector<uint32_t> LoggedPixels(const std::string& log) {
    std::vector<uint32_t> pixels;
    for (const std::string& line : LinesStarting(log, "pixels ")) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream values(line.substr(colon + 1));
        std::string word;
        while (values >> word) pixels.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    }
    return pixels;
}

}  // namespace

class KilnRunScene : public KilnRunProcess {
protected:
    // withBuiltins: an object at depth -10 whose draw event draws through the built-ins.
    // withParticles: the sprite once more at depth 10 at (36, 20), and an object whose create
    // event makes a particle system at depth 5 with a green square from (20, 12) to (36, 28).
    // withEmitter: an object whose create event makes, through the particle built-ins, an
    // emitter streaming red squares of 16 x 16 at (48, 8).
    static kwdata::DataFileWriter Scene(bool withBuiltins = false, bool withParticles = false,
                                        bool withEmitter = false) {
        kwdata::DataFileWriter w = PagedGame("kilnrun scene", ScenePage(), 16, 16, 16);
        w.Header().windowWidth = 64;
        w.Header().windowHeight = 48;
        kwdata::Sprite sprite = SpriteOfFirstEntry("spr_quadrants", 16, 16);
        sprite.originX = 8, sprite.originY = 8;
        const int32_t spriteIndex = w.AddSprite(sprite);
        kwdata::Background background;
        background.name = "bg_stripes";
        background.pageEntry = 1;
        const int32_t backgroundIndex = w.AddBackground(background);
        kwdata::Path path;
        path.name = "pth_corner";
        path.points = {{0, 0, 100}, {20, 0, 100}, {20, 20, 50}};
        w.AddPath(path);

        kwdata::GameObject shown;
        shown.name = "obj_shown";
        shown.sprite = spriteIndex;
        const int32_t shownIndex = w.AddObject(shown);
        kwdata::GameObject reader;
        reader.name = "obj_pixels";
        int32_t code = 0;
        for (const char* name : TESTGAME_CODE_ORDER) {
            if (std::string(name) == TESTGAME_PIXELS_STEP) break;
            ++code;
        }
        reader.events = {kwdata::ObjectEvent{3, 0, {code}}};
        const int32_t readerIndex = w.AddObject(reader);

        kwdata::Room room;
        room.name = "scene";
        room.width = 64, room.height = 48;
        room.speed = 60;
        room.colour = 0x000000;
        kwdata::RoomBackground placed;
        placed.visible = true;
        placed.background = backgroundIndex;
        placed.x = 40, placed.y = 24;
        placed.tileX = placed.tileY = false;
        room.backgrounds = {placed};
        kwdata::RoomInstance plain;
        plain.object = shownIndex;
        plain.x = 20, plain.y = 20;
        kwdata::RoomInstance wide = plain;
        wide.y = 40;
        wide.scaleX = 2;
        kwdata::RoomInstance pixels;
        pixels.object = readerIndex;
        room.instances = {plain, wide, pixels};
        if (withBuiltins) {
            kwdata::GameObject drawer;
            drawer.name = "obj_builtins";
            drawer.depth = -10;
            drawer.events = {Event(8, 0, TESTGAME_BUILTINS_DRAW)};
            kwdata::RoomInstance placed;
            placed.object = w.AddObject(drawer);
            room.instances.push_back(placed);
        }
        if (withParticles) {
            kwdata::GameObject deep;
            deep.name = "obj_deep";
            deep.sprite = spriteIndex;
            deep.depth = 10;
            kwdata::RoomInstance placed;
            placed.object = w.AddObject(deep);
            placed.x = 36, placed.y = 20;
            room.instances.push_back(placed);
            kwdata::GameObject maker;
            maker.name = "obj_particles";
            maker.events = {Event(0, 0, TESTGAME_PARTICLES_CREATE)};
            placed = kwdata::RoomInstance{};
            placed.object = w.AddObject(maker);
            room.instances.push_back(placed);
        }
        if (withEmitter) {
            kwdata::GameObject emitter;
            emitter.name = "obj_emitter";
            emitter.events = {Event(0, 0, TESTGAME_EMITTER_CREATE)};
            kwdata::RoomInstance placed;
            placed.object = w.AddObject(emitter);
            room.instances.push_back(placed);
        }
        w.AddRoom(room);
        return w;
    }
};

TEST_F(KilnRunScene, SpritesAndBackgroundsOfTheFileAreDrawnWhereTheirOriginsPutThem) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string game = Write(Scene(), "scene.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    ASSERT_NE(r.log.find("pixels end\n"), std::string::npos) << r.log;
    for (const char* chunk : {"TPAG", "TXTR", "SPRT", "BGND"})
        EXPECT_EQ(r.log.find(std::string("Chunk ") + chunk + " skipped"), std::string::npos) << r.log;
    const std::vector<uint32_t> got = LoggedPixels(r.log), want = ExpectedScene();
    ASSERT_EQ(got.size(), want.size()) << r.log;
    int wrong = 0;
    for (size_t i = 0; i < want.size() && wrong < 10; ++i) {
        if (got[i] == want[i]) continue;
        ++wrong;
        ADD_FAILURE() << "pixel " << i % 64 << "," << i / 64 << ": got " << std::hex << got[i] << " want " << want[i];
    }
}

// A debugger attached to a game held at its start: the pixels of a texture page, absent
// textures and an absent surface, the game structure; resumed, the application surface once
// the game has drawn it. With frame waiting off the game then plays its steps to the end while
// the debugger stays.
const char* kPixelsClient = R"PY(
give_up = time.monotonic() + 300
while True:
    try:
        s = connect()
        break
    except OSError:
        if time.monotonic() > give_up:
            raise
        time.sleep(0.01)
recv_exact(s, 12)
def pixels(*requests):
    send(18, struct.pack("<I", len(requests)) + b"".join(struct.pack("<iI", i, k) for i, k in requests))
    r = reply()
    entries = []
    for _ in range(r.u32()):
        texture = r.s32()
        if texture == -1:
            entries.append("absent")
            continue
        surface, width, height, size = r.s32(), r.u32(), r.u32(), r.u32()
        entries.append("%d %d %dx%d %d %s" % (texture >= 0, surface, width, height, size, r.body[r.at:r.at + 4].hex()))
        r.at += size
    return "; ".join(entries) + " left %d" % r.left()
say("waiting", pixels((0, 1), (1, 1), (999, 1), (12345, 0), (0, 0)))
send(2)
r = reply()
say("structure", hex(r.magic), r.command, r.size == 12 + len(r.body))
send(4)
while True:
    seen = pixels((0, 0))
    if not seen.startswith("absent"):
        break
    time.sleep(0.01)
say("running", seen)
send(1, struct.pack("<Ii", 1, 2))
reply()
try:
    ended = s.recv(1) == b""
except OSError:
    ended = True
say("game ended", ended)
)PY";

TEST_F(KilnRunScene, ADebuggerReadsTexturesAndTheApplicationSurface) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string port = FreeLoopbackPort();
    ASSERT_FALSE(port.empty());
    kwdata::DataFileWriter w = PagedGame("debugged", ScenePage(), 16, 16, 16);
    w.Header().windowWidth = 64;
    w.Header().windowHeight = 48;
    kwdata::GameObject shown;
    shown.name = "obj_shown";
    shown.sprite = w.AddSprite(SpriteOfFirstEntry("spr_quadrants", 16, 16));
    kwdata::GameObject stepper;
    stepper.name = "obj_input";
    stepper.events = {Event(3, 0, TESTGAME_INPUT_STEP)};
    kwdata::Room room;
    room.name = "debugged";
    room.width = 64, room.height = 48;
    room.speed = 60;
    kwdata::RoomInstance first;
    first.object = w.AddObject(shown);
    kwdata::RoomInstance second;
    second.object = w.AddObject(stepper);
    room.instances = {first, second};
    w.AddRoom(room);
    const pid_t pid = Start(TESTGAME_PATH, {"-game", Write(w, "debugged.win"), "-debugger", port, "-debuggerwait",
                                            "-output", log_, "-debugoutput", log_});
    net_test::PythonPeer client(std::string(net_test::kPeerPrelude) + net_test::kDebuggerHelpers + kPixelsClient,
                                net_test::PeerArgs({port}));
    auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    // Texture 0 is the white texel the graphics start-up makes; the page is 32 x 16, red at its
    // top left, kept as blue, green, red, alpha. No surface exists before the first room.
    EXPECT_EQ(client.ReadLine(idle), "waiting 1 -1 1x1 4 ffffffff; 1 -1 32x16 2048 0000ffff; absent; absent; absent left 0");
    EXPECT_EQ(client.ReadLine(idle), "structure 0xbe11c0de 2 True");
    // The sprite's red quadrant is drawn at the room's top left.
    EXPECT_EQ(client.ReadLine(idle), "running 1 0 64x48 12288 0000ffff left 0");
    EXPECT_EQ(client.ReadLine(idle), "game ended True");
    const RunResult r = Finish(pid);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"...Waiting for debugger to connect...\n", "Debugger connected\n",
                             "Debug_SendGameStructure: packet size ", "game over after 600 steps\n"})
        EXPECT_NE(r.log.find(line), std::string::npos) << line << "\n" << r.log;
}

TEST_F(KilnRunScene, CompiledCodeDrawsThroughTheGraphicsBuiltIns) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const RunResult r =
        Run(TESTGAME_PATH, {"-game", Write(Scene(true), "builtins.win"), "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_NE(r.log.find("builtin pixel 65280\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("builtin caption drawn by built-ins\n"), std::string::npos) << r.log;
    const std::vector<uint32_t> got = LoggedPixels(r.log);
    ASSERT_EQ(got.size(), 64u * 48u) << r.log;
    const std::vector<uint32_t> scene = ExpectedScene();
    const struct {
        int x, y;
        uint32_t pixel;
    } probes[] = {{4, 4, 0xFF00FF00u}, {11, 11, 0xFF00FF00u}, {12, 12, scene[12 * 64 + 12]}, {3, 3, scene[3 * 64 + 3]}};
    for (const auto& p : probes) EXPECT_EQ(got[p.y * 64 + p.x], p.pixel) << p.x << "," << p.y;
    // The sprite drawn by draw_sprite has its origin at (8, 8).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(got[(16 - 8 + y) * 64 + 40 - 8 + x], SpriteTexel(x, y)) << x << "," << y;
}

TEST_F(KilnRunScene, AParticleSystemAtDepthFiveShowsBetweenInstancesAtTenAndZero) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const RunResult r =
        Run(TESTGAME_PATH, {"-game", Write(Scene(false, true), "particles.win"), "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_NE(r.log.find("particle textures 15 of 64 x 64\n"), std::string::npos) << r.log;
    const std::vector<uint32_t> got = LoggedPixels(r.log);
    ASSERT_EQ(got.size(), 64u * 48u) << r.log;
    const struct {
        int x, y;
        uint32_t pixel;
    } probes[] = {
        {24, 20, SpriteTexel(12, 8)},  // the instance at depth 0 over the particle
        {32, 20, kGreen},              // the particle over the instance at depth 10
        {40, 20, SpriteTexel(12, 8)},  // the instance at depth 10 where no particle is
        {22, 26, SpriteTexel(10, 14)},
        {30, 26, kGreen},
    };
    for (const auto& p : probes) EXPECT_EQ(got[p.y * 64 + p.x], p.pixel) << p.x << "," << p.y;
}

TEST_F(KilnRunScene, AnEmitterMadeByTheBuiltInsStreamsParticlesIntoTheFrame) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const RunResult r = Run(TESTGAME_PATH,
                            {"-game", Write(Scene(false, false, true), "emitter.win"), "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_EQ(r.log.find("not registered"), std::string::npos) << r.log;
    const std::vector<uint32_t> got = LoggedPixels(r.log);
    ASSERT_EQ(got.size(), 64u * 48u) << r.log;
    const std::vector<uint32_t> scene = ExpectedScene();
    const struct {
        int x, y;
        uint32_t pixel;
    } probes[] = {
        {48, 8, kRed}, {42, 2, kRed}, {53, 13, kRed},  // the square from (40, 0) to (56, 16)
        {39, 8, scene[8 * 64 + 39]}, {56, 8, scene[8 * 64 + 56]}, {48, 16, scene[16 * 64 + 48]},
    };
    for (const auto& p : probes) EXPECT_EQ(got[p.y * 64 + p.x], p.pixel) << p.x << "," << p.y;
}

// A skeleton sprite whose two-bone arm reaches for a target bone through an IK constraint, the
// constraint's mix keyed from 0 to 1 over the half second of "reach". Held at image index 15 in
// a room of speed 60 the animation stands a quarter of a second in: the mix is a half. Reaching
// fully, the arms of 100 with the target 100 from the shoulder make an equilateral triangle:
// the upper arm turns 30 degrees (the target's 90 less 60), the lower one 120 more. Half of each
// gives 15 and 75, and the elbow at 100 along 15 degrees, drawn with y pointing down.
TEST_F(KilnRunProcess, ASkeletonSpritesArmReachesThroughItsIkConstraint) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string json = R"({"bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 100},
      {"name": "lower", "parent": "upper", "x": 100, "length": 100}, {"name": "target", "parent": "root", "y": 100}],
      "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "target", "bendPositive": true}],
      "slots": [{"name": "hand", "bone": "lower", "attachment": "red"}],
      "skins": {"default": {"hand": {"red": {"x": 100, "width": 8, "height": 8}}}},
      "animations": {"reach": {"ik": {"reach": [{"time": 0, "mix": 0}, {"time": 0.5, "mix": 1}]}}}})";
    const std::string atlas = "\nhand.png\nsize: 8, 8\nred\n  xy: 0, 0\n  size: 8, 8\n";
    kwdata::DataFileWriter w;
    for (const char* name : TESTGAME_CODE_ORDER) w.AddCode(name);
    kwdata::Sprite sprite;
    sprite.name = "spr_arm";
    sprite.specialKind = kwdata::kSpriteKindSkeleton;
    sprite.specialData = kwdata::SkeletonSpriteData(json, atlas, kwdata::SolidPng(8, 8, 255, 0, 0, 255), 8, 8);
    kwdata::GameObject arm;
    arm.name = "obj_skeleton";
    arm.sprite = w.AddSprite(sprite);
    arm.events = {Event(3, 0, TESTGAME_SKELETON_STEP)};
    kwdata::Room room;
    room.name = "arm";
    room.speed = 60;
    room.instances.push_back(kwdata::RoomInstance{});
    room.instances.back().object = w.AddObject(arm);
    room.instances.back().x = 120, room.instances.back().y = 200;
    w.AddRoom(room);
    const RunResult r = Run(TESTGAME_PATH, {"-game", Write(w, "arm.win"), "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_EQ(LinesStarting(r.log, "bone "),
              (std::vector<std::string>{"bone upper worldAngle 15.000 worldX 0.000 worldY 0.000",
                                        "bone lower worldAngle 75.000 worldX 96.593 worldY -25.882"}))
        << r.log;
}

TEST_F(KilnRunScene, HeadlessRunLoadsTheResourcesWithoutADevice) {
    const std::string game = Write(Scene(), "scene.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* chunk : {"TPAG", "TXTR", "SPRT", "BGND", "PATH"})
        EXPECT_EQ(r.log.find(std::string("Chunk ") + chunk + " skipped"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("CreateTexture failed"), std::string::npos) << r.log;
}

TEST_F(KilnRunScene, DamagedResourceChunksFailTheLoad) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>& bytes, const kwdata::DataFileLayout& layout);
        const char* logged;
    };
    const Case cases[] = {
        {"a sprite naming an unlisted page entry",
         [](std::vector<uint8_t>& bytes, const kwdata::DataFileLayout& layout) {
             // The TPAG list's first offset moves to the second entry: the sprite's entry is no
             // longer listed.
             const uint32_t list = layout.Chunk("TPAG")->bodyOffset;
             std::memcpy(bytes.data() + list + 4, bytes.data() + list + 8, 4);
         },
         "The game file is damaged"},
        {"a path with a precision above 16",
         [](std::vector<uint8_t>& bytes, const kwdata::DataFileLayout& layout) {
             const uint32_t precision = 17;
             std::memcpy(bytes.data() + layout.Entry("PATH", 0) + 12, &precision, 4);
         },
         "has the precision 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kwdata::DataFileWriter w = Scene();
        std::vector<uint8_t> bytes;
        kwdata::DataFileLayout layout;
        std::string error;
        ASSERT_TRUE(w.Build(bytes, &error, &layout)) << error;
        c.damage(bytes, layout);
        const std::string path = dir_ + "/bad.win";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const RunResult r = Run(TESTGAME_PATH, {"-game", path, "-headless", "-output", log_, "-debugoutput", log_});
        EXPECT_EQ(r.exitCode, 1) << r.log;
        EXPECT_NE(r.log.find(c.logged), std::string::npos) << r.log;
    }
}

namespace {

kwdata::Shader ColourShader(bool withGlsl) {
    kwdata::Shader s;
    s.name = "shader1";
    s.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    if (!withGlsl) return s;
    s.glslVertex = "attribute vec3 in_Position;\nattribute vec4 in_Colour;\nvarying vec4 v_vColour;\n"
                   "uniform mat4 kw_Matrices[5];\n"
                   "void main() { gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0); v_vColour = in_Colour; }\n";
    s.glslFragment = "precision mediump float;\nvarying vec4 v_vColour;\nvoid main() { gl_FragColor = v_vColour; }\n";
    return s;
}

}  // namespace

// A shader that cannot be compiled is logged at load and ends the game when it is selected,
// with the report that names it.
TEST_F(KilnRunProcess, SelectingAShaderThatCannotBeCompiledEndsTheGameWithItsReport) {
    kwdata::DataFileWriter w = Game({{"obj_shader", {Event(0, 0, TESTGAME_SHADER_CREATE)}}});
    w.AddShader(ColourShader(false));
    const std::string game = Write(w, "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 1) << r.log;
    EXPECT_EQ(r.log.find("Chunk SHDR skipped"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Invalid shader (is it marked as incompatible type for this target?) \"shader1\":\n"),
              std::string::npos)
        << r.log;
    const std::string report = std::string("ERROR!!! :: ") + std::string(92, '#') +
                               "\nFATAL ERROR in Vertex Shader compilation\n\nShaderName: shader1\n\n\nInvalid shader\n";
    EXPECT_NE(r.log.find(report), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("shader applied"), std::string::npos) << r.log;
}

// The game's shader draws a vertex buffer in the plain runner: the chunk is loaded, the three
// families are registered and the vertex formats reach the batch.
TEST_F(KilnRunProcess, AVertexBufferIsDrawnThroughTheGamesShader) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    kwdata::DataFileWriter w = Game({{"obj_shaded", {Event(8, 0, TESTGAME_SHADED_DRAW)}},
                                     {"obj_pixels", {Event(3, 0, TESTGAME_PIXELS_STEP)}}});
    w.Header().windowWidth = 64;
    w.Header().windowHeight = 48;
    w.RoomAt(0).width = 64;
    w.RoomAt(0).height = 48;
    w.RoomAt(0).colour = 0;
    w.AddShader(ColourShader(true));
    const std::string game = Write(w, "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    const std::vector<uint32_t> pixels = LoggedPixels(r.log);
    ASSERT_EQ(pixels.size(), 64u * 48u) << r.log;
    for (auto [x, y] : {std::pair{10, 10}, {40, 12}, {12, 30}}) EXPECT_EQ(pixels[y * 64 + x], 0xFFFF0000u) << x << "," << y;
    for (auto [x, y] : {std::pair{50, 40}, {60, 4}, {4, 44}}) EXPECT_EQ(pixels[y * 64 + x], kBlack) << x << "," << y;
    EXPECT_EQ(r.log.find("ERROR"), std::string::npos) << r.log;
}

// A run with -profiledump writes the profile of its frames: the step (with the room drawing in
// it) and the frame's end with the present, each as its share of the frame.
TEST_F(KilnRunProcess, AProfileDumpNamesTheStepDrawingAndFrameEnd) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    kwdata::DataFileWriter w = Game({{"obj_input", {Event(3, 0, TESTGAME_INPUT_STEP)}}});
    w.RoomAt(0).speed = 1000;  // the step limit is reached in well under a second of pacing
    const std::string game = Write(w, "t.win");
    const std::string profile = dir_ + "/profile.txt";
    const RunResult r =
        Run(TESTGAME_PATH, {"-game", game, "-profiledump", profile, "1", "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_NE(r.log.find("Dumping profile data to " + profile + "\n"), std::string::npos) << r.log;
    const std::string report = ReadFile(profile);
    std::istringstream lines(report);
    std::string line;
    int32_t frames = 0;
    std::vector<std::string> calls;
    while (std::getline(lines, line)) {
        if (line.rfind("Frame Count:", 0) == 0) frames = std::stoi(line.substr(12));
        if (line.rfind("[", 0) == 0) calls.push_back(line.substr(0, line.find(']') + 1));
    }
    EXPECT_GE(frames, TESTGAME_STEP_LIMIT - 1) << report;
    for (const char* step : {"[DoAStep]", "[DrawRoom]", "[End_Frame]", "[Start_Frame]"}) {
        EXPECT_NE(std::find(calls.begin(), calls.end(), step), calls.end()) << step << "\n" << report;
    }
}

namespace {

// One texture page of 56 x 16: a 24 x 16 sprite on the left, a 32 x 16 background beside it.
std::vector<uint8_t> SizesPage() {
    std::vector<uint8_t> rgba(56 * 16 * 4, 0xFF);
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(kwdata::EncodePngRGBA(56, 16, rgba, png, &error)) << error;
    return png;
}

int32_t CodeIndex(const char* name) {
    int32_t index = 0;
    for (const char* entry : TESTGAME_CODE_ORDER) {
        if (std::string(entry) == name) break;
        ++index;
    }
    return index;
}

// A small room at speed 30 (its frames cost little even on a slow machine) with the background
// placed in slot 0 and one instance of an object whose sprite is the 24 x 16 one and whose step
// event logs the variables.
kwdata::DataFileWriter SizesGame() {
    kwdata::DataFileWriter w = PagedGame("kilnrun variables", SizesPage(), 24, 32, 16);
    w.Header().windowWidth = 64;
    w.Header().windowHeight = 48;
    const kwdata::Sprite sprite = SpriteOfFirstEntry("spr_wide", 24, 16);
    kwdata::Background background;
    background.name = "bg_wide";
    background.pageEntry = 1;
    kwdata::GameObject object;
    object.name = "obj_variables";
    object.sprite = w.AddSprite(sprite);
    object.events = {kwdata::ObjectEvent{3, 0, {CodeIndex(TESTGAME_VARIABLES_STEP)}}};
    kwdata::Room room;
    room.name = "variables";
    room.width = 64, room.height = 48;
    room.speed = 30;
    kwdata::RoomBackground placed;
    placed.visible = true;
    placed.background = w.AddBackground(background);
    room.backgrounds = {placed};
    kwdata::RoomInstance instance;
    instance.object = w.AddObject(object);
    room.instances = {instance};
    w.AddRoom(room);
    return w;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

}  // namespace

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
    const std::string game = Write(Game({{"obj_unbuilt", {Event(0, 0, TESTGAME_UNBUILT_CREATE)}}}), "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("os_version " + std::to_string(major * 65536 + minor) + "\n"), std::string::npos) << r.log;
}

// A script's window size reaches the device over the next frames: the back buffer and the
// window both take it. Full screen gives the back buffer the display's size, and leaving it
// gives the set size back.
TEST_F(KilnRunProcess, WindowSizeAndFullScreenReachTheBackBuffer) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string game = Write(Game({{"obj_resize", {Event(3, 0, TESTGAME_RESIZE_STEP)}}}), "resize.win");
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

namespace {

constexpr uint32_t kPushI = 0x840F0000u;      // push.i: the immediate as a 4-byte integer
constexpr uint32_t kRetI = 0x9C020000u;       // ret.i
constexpr uint32_t kPopzV = 0x9E050000u;      // popz.v
constexpr uint32_t kCallI = 0xD9020000u;      // call.i: argument count, then the function id
constexpr uint32_t kScriptExecute = 499999u;  // the id of script_execute

}  // namespace

// Scripts, an object's create event and the room's creation code all held as bytecode: the
// plain runner runs them, resolving the calls the function chunk lists, and logs their values.
TEST_F(KilnRunProcess, BytecodeEventsAndScriptsRunAndLogTheirValues) {
    kwdata::DataFileWriter w;
    auto script = [&](const std::string& name, std::vector<uint32_t> words) {
        kwdata::CodeEntry entry;
        entry.name = kwdata::ScriptCodeName(name);
        entry.bytecode = Bytes(words);
        w.AddScript(kwdata::Script{name, w.AddCode(entry)});
    };
    script("scr_first", {kPushI | 4321, kRetI});
    script("scr_second", {kPushI | 8765, kRetI});
    script("scr_which", {kPushI | 1, kRetI});  // the index of scr_second
    // Each call's operand word is patched with the id of the function the chunk names.
    std::vector<std::pair<std::string, kwdata::Occurrence>> calls;
    auto code = [&](const std::string& name, const std::vector<std::pair<uint32_t, std::string>>& program) {
        std::vector<uint32_t> words;
        const auto index = static_cast<uint32_t>(w.CodeCount());
        for (const auto& [word, callee] : program) {
            if (!callee.empty()) calls.push_back({callee, kwdata::Occurrence{index, static_cast<uint32_t>(words.size() * 4)}});
            words.push_back(word);
            if ((word & 0xFFFF0000u) == kCallI) words.push_back(callee.empty() ? kScriptExecute : 0u);
        }
        kwdata::CodeEntry entry;
        entry.name = name;
        entry.bytecode = Bytes(words);
        return w.AddCode(entry);
    };
    // create: show_debug_message(scr_first())
    const int32_t create = code("ksc_Object_obj_logger_0_0",
                                {{kCallI, "scr_first"}, {kCallI | 1, "show_debug_message"}, {kPopzV, ""}});
    // room: show_debug_message(script_execute(scr_which()))
    const int32_t roomCode = code("room_code", {{kCallI, "scr_which"}, {kCallI | 1, ""},
                                                {kCallI | 1, "show_debug_message"}, {kPopzV, ""}});
    std::map<std::string, kwdata::FunctionRef> functions;
    for (const auto& [name, occurrence] : calls) {
        functions[name].name = name;
        functions[name].occurrences.push_back(occurrence);
    }
    for (const auto& [name, function] : functions) w.AddFunction(function);
    kwdata::GameObject logger;
    logger.name = "obj_logger";
    logger.events.push_back(kwdata::ObjectEvent{0, 0, {create}});
    kwdata::Room room;
    room.name = "start";
    room.creationCode = roomCode;
    room.instances.push_back(kwdata::RoomInstance{});
    room.instances.back().object = w.AddObject(logger);
    w.AddRoom(room);

    const RunResult r =
        Run(KILNRUN_PATH, {"-game", Write(w, "game.win"), "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t first = r.log.find("4321\n");
    const size_t second = r.log.find("8765\n");
    EXPECT_NE(first, std::string::npos) << r.log;
    EXPECT_NE(second, std::string::npos) << r.log;
    EXPECT_LT(first, second) << "the create event runs before the room's creation code";
}

namespace {

// What a game with the object model reads of global.Object, and logs: "typeof Object <type>".
const char* const kTypeOfObject = R"(
    push.s "typeof Object"
    conv.s.v
    call.i show_debug_message [1]
    popz.v
    call.i @@GlobalScope@@ [0]
    push.v $Object$ [-9]
    call.i @@typeof@@ [1]
    call.i show_debug_message [1]
    popz.v
)";

}  // namespace

// A game that ends while HTTP requests wait on a server that accepts and never answers ends
// cleanly, with nine in flight (eight running, one waiting for a worker): a headless run that
// leaves after its room's creation code, and a run whose create event calls game_end.
TEST_F(KilnRunProcess, AGameEndsCleanlyWithHttpRequestsInFlight) {
    net_test::PythonPeer silent(R"PY(
import socket, sys
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1])
sys.stdin.readline()
)PY",
                                {});
    const std::string url = "http://127.0.0.1:" + silent.ReadLine(nullptr) + "/";
    std::string asks;
    for (int i = 0; i < 9; ++i) asks += "push.s \"" + url + "\"\nconv.s.v\ncall.i http_get [1]\npopz.v\n";
    for (bool roomCode : {true, false}) {
        SCOPED_TRACE(roomCode ? "the room's creation code" : "game_end");
        AssembledGame game;
        game.AddString(url);
        const int32_t code = roomCode ? game.Code("room_code", {"arguments"}, asks)
                                      : game.Code("ksc_Object_obj_e2e_0_0", {"arguments"}, asks + "call.i game_end [0]\npopz.v\n");
        std::string error;
        ASSERT_TRUE(game.Assemble(&error)) << error;
        if (roomCode) {
            kwdata::Room room;
            room.name = "start";
            room.creationCode = code;
            game.Writer().AddRoom(room);
        } else {
            AddRoomWithObject(game.Writer(), code, -1);
        }
        const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game.Writer(), "http.win"), "-headless", "-output", log_,
                                               "-debugoutput", log_});
        EXPECT_EQ(r.signal, 0) << r.log << r.stdoutText;
        EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    }
    silent.Say("end");
}

// A game that ends with a text file still open finds what it wrote in the file, and the run's
// temporary folder is gone with the run.
TEST_F(KilnRunProcess, AGameEndingWithAFileOpenKeepsWhatItWroteAndLeavesNoTemporaryFolder) {
    const std::string temporary = folder_.Path("tmp"), data = folder_.Path("data");
    ASSERT_TRUE(std::filesystem::create_directory(temporary));
    AssembledGame game;
    for (const char* text : {"left open", "left.txt"}) game.AddString(text);
    // file_text_write_string(file_text_open_write("left.txt"), "left open"); game_end()
    const int32_t create = game.Code("ksc_Object_obj_e2e_0_0", {"arguments"}, R"(
        push.s "left open"
        conv.s.v
        push.s "left.txt"
        conv.s.v
        call.i file_text_open_write [1]
        call.i file_text_write_string [2]
        popz.v
        call.i game_end [0]
        popz.v
    )");
    ASSERT_TRUE(AssembleWithObject(game, create, -1));
    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game.Writer(), "left.win"), "-headless", "-output", log_,
                                           "-debugoutput", log_},
                            {"TMPDIR=" + temporary, "XDG_DATA_HOME=" + data});
    EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (entry.path().filename() == "left.txt") written.push_back(ReadFile(entry.path().string()));
    }
    EXPECT_EQ(written, std::vector<std::string>{"left open"}) << r.log;
    EXPECT_TRUE(std::filesystem::is_empty(temporary)) << std::filesystem::directory_iterator(temporary)->path();
}

// With header flag 0x8000 the bytecode uses the object model from end to end: literals, a
// closure and methods, a caught TypeError, String.split, JSON, Math and Date; the objects a
// global variable holds survive the collection at the start of the next step.
TEST_F(KilnRunProcess, TheObjectModelRunsFromBytecodeAndKeepsWhatVariablesHold) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    AssembledGame game;
    game.Writer().Header().infoFlags |= kwdata::kInfoObjectModel;
    for (const char* text : {"e2e create", "e2e step", "name", "kiln", "list", "a,b,c", ",", R"({"a":1,"s":"x"})",
                             "typeof Object"})
        game.AddString(text);
    // scr_add (argument): base + argument, base a local of the code that made the closure. Its
    // record starts runs at offset 8: the two words before would answer 99.
    game.Code("ksc_Script_scr_add", {"arguments", "base"}, R"(
        push.i.e 99
        ret.i
        push.v $base$ [-12]        ; the enclosing environment's local
        push.v 0xA0000000 [-13]    ; argument 0 of this call
        add.v.v
        ret.v
    )", 1, 8);
    game.Writer().AddScript(kwdata::Script{"scr_add", 0});
    const int32_t create = game.Code("ksc_Object_obj_e2e_0_0", {"arguments", "base", "parts", "add"}, std::string(R"(
        push.s "e2e create"
        conv.s.v
        call.i show_debug_message [1]
        popz.v
        ; global.keep = {name: "kiln", list: [1, 2, 3]}
        push.e 3
        conv.i.v
        push.e 2
        conv.i.v
        push.e 1
        conv.i.v
        call.i @@NewArray@@ [3]
        push.s "list"
        conv.s.v
        push.s "kiln"
        conv.s.v
        push.s "name"
        conv.s.v
        call.i @@NewObject@@ [4]
        pop.v.v $keep$ [-5]
        push.v $keep$ [-5]
        push.v $list$ [-9]
        push.v $length$ [-9]
        call.i show_debug_message [1]
        popz.v
        ; base = 40; add = scr_add as a function of this environment; add(2), add.length
        push.e 40
        conv.i.v
        pop.v.v $base$ [-7]
        push.i 100000
        conv.i.v
        call.i @@script_ref@@ [1]
        pop.v.v $add$ [-7]
        push.e 2
        conv.i.v
        call.i @@GlobalScope@@ [0]
        push.v $add$ [-7]
        call.v 1
        call.i show_debug_message [1]
        popz.v
        push.v $add$ [-7]
        push.v $length$ [-9]
        call.i show_debug_message [1]
        popz.v
        ; try { calling a number } catch (e) { log e.name, e.message }
        push.e -1
        conv.i.v
        push.i caught
        conv.i.v
        call.i @@try_hook@@ [2]
        popz.v
        call.i @@GlobalScope@@ [0]
        push.e 5
        conv.i.v
        call.v 0
        popz.v
        call.i @@try_unhook@@ [0]
        popz.v
        b tried
    caught:
        dup.v 0
        push.v $name$ [-9]
        call.i show_debug_message [1]
        popz.v
        push.v $message$ [-9]
        call.i show_debug_message [1]
        popz.v
        call.i @@try_unhook@@ [0]
        popz.v
        call.i @@finish_catch@@ [0]
        popz.v
    tried:
        ; parts = "a,b,c".split(","); parts.length, parts[1]
        push.s ","
        conv.s.v
        push.s "a,b,c"
        conv.s.v
        dup.v 0
        push.v $split$ [-9]
        call.v 1
        pop.v.v $parts$ [-7]
        push.v $parts$ [-7]
        push.v $length$ [-9]
        call.i show_debug_message [1]
        popz.v
        push.e 1
        conv.i.v
        push.v $parts$ [-7]
        push.v 0xA0000000 [-10]
        call.i show_debug_message [1]
        popz.v
        ; JSON.stringify(JSON.parse('{"a":1,"s":"x"}'))
        push.s "{"a":1,"s":"x"}"
        conv.s.v
        call.i @@GlobalScope@@ [0]
        push.v $JSON$ [-9]
        dup.v 0
        push.v $parse$ [-9]
        call.v 1
        call.i @@GlobalScope@@ [0]
        push.v $JSON$ [-9]
        dup.v 0
        push.v $stringify$ [-9]
        call.v 1
        call.i show_debug_message [1]
        popz.v
        ; Math.PI, new Date(0).toISOString()
        call.i @@GlobalScope@@ [0]
        push.v $Math$ [-9]
        push.v $PI$ [-9]
        call.i show_debug_message [1]
        popz.v
        push.e 0
        conv.i.v
        call.i @@GlobalScope@@ [0]
        push.v $Date$ [-9]
        call.i @@new@@ [2]
        dup.v 0
        push.v $toISOString$ [-9]
        call.v 0
        call.i show_debug_message [1]
        popz.v
    )") + kTypeOfObject);
    // The next step, after the collection at its start: what global.keep holds is still there.
    const int32_t step = game.Code("ksc_Object_obj_e2e_3_0", {"arguments"}, R"(
        push.s "e2e step"
        conv.s.v
        call.i show_debug_message [1]
        popz.v
        push.v $keep$ [-5]
        push.v $name$ [-9]
        call.i show_debug_message [1]
        popz.v
        push.e 2
        conv.i.v
        push.v $keep$ [-5]
        push.v $list$ [-9]
        push.v 0xA0000000 [-10]
        call.i show_debug_message [1]
        popz.v
        call.i game_end [0]
        popz.v
    )");
    ASSERT_TRUE(AssembleWithObject(game, create, step));

    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game.Writer(), "model.win"), "-output", log_,
                                           "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    // The create event's lines, then the step's (the runner logs between them).
    const std::vector<std::vector<std::string>> expected = {
        {"e2e create", "3", "42", "1", "TypeError", "Invalid callv target #2", "3", "b", R"({ "s": "x", "a": 1.0 })",
         "3.14", "1970-01-01T00:00:00.000Z", "typeof Object", "function"},
        {"e2e step", "kiln", "3"}};
    for (const std::vector<std::string>& part : expected) {
        std::vector<std::string> lines = LinesFrom(r.log, part[0]);
        lines.resize(std::min(lines.size(), part.size()));
        EXPECT_EQ(lines, part) << r.log;
    }
}

// With the flag clear no model is built: the global object has no "Object".
TEST_F(KilnRunProcess, WithoutTheObjectModelFlagTheGlobalObjectHasNoObject) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    AssembledGame game;
    game.AddString("typeof Object");
    const int32_t create =
        game.Code("ksc_Object_obj_e2e_0_0", {"arguments"}, std::string(kTypeOfObject) + "call.i game_end [0]\npopz.v\n");
    ASSERT_TRUE(AssembleWithObject(game, create, -1));
    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game.Writer(), "plain.win"), "-headless", "-output", log_,
                                           "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const std::vector<std::string> lines = LinesFrom(r.log, "typeof Object");
    ASSERT_GE(lines.size(), 2u) << r.log;
    EXPECT_EQ(lines[1], "undefined") << r.log;
}

namespace {

// The red channel of a pixel strictly between none and full: a pixel a triangle's edge covers
// in part.
int PartlyRed(uint32_t pixel) {
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    return red != 0 && red != 255 ? red : -1;
}

}  // namespace

// display_reset(4, 0) multisamples the frames after it: the triangle's slanted edge leaves pixels
// with a share of 1, 2 or 3 of the 4 samples covered; at level 0 every pixel is all or nothing.
// display_aa names level 4 among the ones the display offers.
TEST_F(KilnRunProcess, AntialiasingLevelFourCoversATrianglesEdgeInPart) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    for (int level : {0, 4}) {
        SCOPED_TRACE(level);
        kwdata::DataFileWriter w = Game({{"obj_aa", {Event(0, 0, TESTGAME_AA_CREATE), Event(8, 0, TESTGAME_TRIANGLE_DRAW)}},
                                         {"obj_pixels", {Event(3, 0, TESTGAME_PIXELS_STEP)}}});
        w.Header().windowWidth = 64;
        w.Header().windowHeight = 48;
        w.RoomAt(0).width = 64;
        w.RoomAt(0).height = 48;
        w.RoomAt(0).colour = 0;
        ::unlink(log_.c_str());  // the log of the run before
        const RunResult r = Run(TESTGAME_PATH, {"-game", Write(w, "aa.win"), "-output", log_, "-debugoutput", log_},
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

// -compresstextures: the scene's sprite and background come from a DXT5 texture. Each channel of
// each pixel is within one step of DXT5's end points (5 bits for red and blue, 6 for green) of
// the picture drawn from the exact texels; alpha within one of its eight levels' steps.
TEST_F(KilnRunScene, CompressedTexturesDrawTheSceneWithinTheDXT5Error) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const RunResult r = Run(TESTGAME_PATH, {"-game", Write(Scene(), "scene.win"), "-compresstextures", "-output", log_,
                                            "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_EQ(r.log.find("GfxDevice:"), std::string::npos) << r.log;
    const std::vector<uint32_t> got = LoggedPixels(r.log), want = ExpectedScene();
    ASSERT_EQ(got.size(), want.size()) << r.log;
    const int tolerance[4] = {8, 4, 8, 36};  // blue, green, red, alpha
    int wrong = 0;
    for (size_t i = 0; i < want.size() && wrong < 10; ++i) {
        for (int c = 0; c < 4; ++c) {
            const int a = static_cast<int>((got[i] >> (8 * c)) & 0xFF), b = static_cast<int>((want[i] >> (8 * c)) & 0xFF);
            if (std::abs(a - b) <= tolerance[c]) continue;
            ++wrong;
            ADD_FAILURE() << "pixel " << i % 64 << "," << i / 64 << ": got " << std::hex << got[i] << " want " << want[i];
            break;
        }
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
        const std::string game = Write(Game({{"obj_modes", {Event(3, 0, TESTGAME_MODES_STEP)}}}), "modes.win");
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
