// The interaction built-ins end to end: the scenario game run as a process through kilnrun's
// start-up with a window, the scripted dialog answerer, and the -output and -debugoutput files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PrivateDisplay.h"
#include "ScenarioGame.h"
#include "ScreenWatch.h"
#include "core/tests/support/ChildProcess.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/WaitFor.h"
#include "tools/datafile/DataFileWriter.h"

namespace {
namespace KW_LOCAL {

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
}

// The colour the room clears its frame to, as scripts give colours (red in the low byte).
constexpr uint32_t kRoomColour = 0x2080C0;

struct Played {
    int exitCode = -1;
    std::string output;      // show_debug_message's console
    std::string debugOutput; // the runner's log console
    std::string transcript;  // the dialogs shown
};

class ScenarioProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == 0)
            GTEST_SKIP() << "no display";
    }

    // Writes the game and, unless `answers` is null, the scripted dialogs' answers; starts the
    // scenario. Without answers the dialogs are the real ones.
    pid_t Start(const std::string& scenario, const char* answers) {
        kwdata::DataFileWriter w;
        w.AddCode(SCENARIO_STEP);
        w.AddCode(SCENARIO_DIALOG_EVENT);
        w.Header().displayName = "Sky Test";
        kwdata::GameObject driver;
        driver.name = "obj_driver";
        driver.events.push_back(kwdata::ObjectEvent{3, 0, {0}});
        driver.events.push_back(kwdata::ObjectEvent{7, 63, {1}});
        const int32_t object = w.AddObject(driver);
        kwdata::Room room;
        room.name = "start";
        room.speed = 60;
        room.colour = kRoomColour;
        kwdata::RoomInstance instance;
        instance.object = object;
        room.instances.push_back(instance);
        w.AddRoom(room);
        // The game's folder is not where the dialogs save: a picked name there would be moved
        // into the save area.
        const std::string game = dir_.Path("game/game.win");
        mkdir(dir_.Path("game").c_str(), 0700);
        std::string error;
        EXPECT_TRUE(w.WriteFile(game, &error)) << error;

        kwtest::ChildProcess::Launch launch;
        launch.program = SCENARIO_GAME_PATH;
        launch.arguments = {"-game", game, "-output", dir_.Path("output.log"), "-debugoutput", dir_.Path("debug.log")};
        launch.leftOut = {"KW_DIALOG_"};
        launch.environment = {std::string(SCENARIO_VARIABLE) + "=" + scenario,
                              std::string(SCENARIO_FOLDER_VARIABLE) + "=" + dir_.Path(),
                              "XDG_DATA_HOME=" + dir_.Path("data")};
        if (answers != nullptr) {
            WriteFile(dir_.Path("answers.txt"), answers);
            launch.environment.push_back("KW_DIALOG_SCRIPT=" + dir_.Path("answers.txt"));
            launch.environment.push_back("KW_DIALOG_TRANSCRIPT=" + dir_.Path("transcript.txt"));
        }
        launch.output = dir_.Path("stdout.txt");
        game_ = kwtest::ChildProcess(launch);
        return game_.Pid();
    }

    // Waits for the game (killing it when it hangs) and collects what it wrote.
    Played Finish(pid_t pid) {
        Played run;
        if (pid > 0) {
            const kwtest::ChildProcess::Ended ended = game_.Wait();
            if (!ended.byItself) ADD_FAILURE() << "the game did not end";
            run.exitCode = ended.exitCode;
        }
        run.output = ReadFile(dir_.Path("output.log"));
        run.debugOutput = ReadFile(dir_.Path("debug.log"));
        run.transcript = ReadFile(dir_.Path("transcript.txt"));
        return run;
    }

    Played Play(const std::string& scenario, const std::string& answers) {
        return Finish(Start(scenario, answers.c_str()));
    }

    // Waits until the runner's log holds the text.
    bool WaitForDebugLog(const std::string& text) {
        return kwtest::WaitFor([&] { return ReadFile(dir_.Path("debug.log")).find(text) != std::string::npos; });
    }

    // Waits until show_debug_message's output holds the line `count` times (two minutes at most).
    bool WaitForOutput(const std::string& line, int count = 1) {
        return WaitUntil([&] {
            const std::string output = ReadFile(dir_.Path("output.log"));
            int found = 0;
            for (size_t at = output.find(line + "\n"); at != std::string::npos; at = output.find(line + "\n", at + 1))
                ++found;
            return found >= count;
        });
    }

    kwtest::TempFolder dir_{"interaction_test_", kwtest::TempFolder::Keep::WhenAsked};
    // The game started last; one a test leaves blocked is killed.
    kwtest::ChildProcess game_;
};

void ExpectLines(const std::string& text, std::initializer_list<const char*> lines) {
    size_t from = 0;
    for (const char* line : lines) {
        const size_t at = text.find(std::string(line) + "\n", from);
        EXPECT_NE(at, std::string::npos) << "missing, in order: " << line << "\n" << text;
        if (at != std::string::npos) from = at;
    }
}

TEST_F(ScenarioProcess, DialogsShowTheirTextsClearTheInputAndPickAFileToWrite) {
    const std::string answers = "ok\nok\nok\nyes\nno\n2.5\n -1.5e2x\n0x10\nabc\n!cancel\n" + dir_.Path() + "/sky\n!cancel\n";
    const Played r = Play("dialogs", answers);
    EXPECT_EQ(r.exitCode, 0) << r.debugOutput;
    // Titled with the window caption; "#" breaks the line, "\#" stays a "#".
    ExpectLines(r.transcript, {"message\tSky Test\t12\t\tok", "message\tSky Test\ta\\rb\t\tok", "message\tSky Test\ta#b\t\tok",
                               "question\tSky Test\tSKY EDITOR:\\rSave?\t\tyes", "question\tSky Test\tagain?\t\tno"});
    ExpectLines(r.output, {"enter pressed before: 1", "question yes: 1", "enter pressed after: 0", "enter held after: 0",
                           "no key: 1", "question no: 0", "integer: 2.50", "integer: -150", "integer: 0", "integer: 0",
                           "integer: undefined"});
    ExpectLines(r.debugOutput, {"Finished dialog - IDOK", "Finished dialog - IDCANCEL"});
    EXPECT_NE(r.debugOutput.find("message_size(w,h)not impleneted\n"), std::string::npos) << r.debugOutput;
    // The typed name gets the filter's extension and may be written although it lies outside
    // the save area; a cancelled dialog gives "" and that write is refused.
    ExpectLines(r.output, {("saved as: " + dir_.Path("sky.welk")).c_str(), "cancelled: [] ", "debug real: 2.50", "2.50"});
    EXPECT_EQ(ReadFile(dir_.Path("sky.welk")), "sky data");
    // Nothing of the refused write reached any file, in the save area or elsewhere.
    std::string holding;
    FILE* grep = popen(("grep -rl 'text of a refused write' '" + dir_.Path() + "'").c_str(), "r");
    ASSERT_NE(grep, nullptr);
    for (int c; (c = std::fgetc(grep)) != EOF;) holding += static_cast<char>(c);
    pclose(grep);
    EXPECT_EQ(holding, "");
}

TEST_F(ScenarioProcess, AsynchronousDialogsAnswerThroughTheirEventOneAfterTheOther) {
    const Played r = Play("async", "12abc\nok\na#b\tsecret\n");
    EXPECT_EQ(r.exitCode, 0) << r.debugOutput;
    ExpectLines(r.output, {"integer id: 0", "message id: 1", "login id: 2",
                           "dialog event id=0 status=1 result=12abc value=12 ",
                           "dialog event id=1 status=1 ",
                           "dialog event id=2 status=4 username=a#b password=secret "});
    ExpectLines(r.transcript, {"input-modeless\tSky Test\thow many?\t3\t12abc", "message-modeless\tSky Test\tone\\rtwo\t\tok",
                               "login-modeless\tLogin\t\tme\ta#b"});
}

TEST_F(ScenarioProcess, TheHighScoreTableIsKeptInTheSaveAreaBetweenRuns) {
    const Played first = Play("highscores", "");
    EXPECT_EQ(first.exitCode, 0) << first.debugOutput;
    ExpectLines(first.output, {"first: <nobody>", "first score: 0", "pads: 4"});
    const std::string file = ReadFile(dir_.Path("data/Sky Test/hiscore.dat"));
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(file.substr(0, 4), "HISC");
    const Played second = Play("highscores", "");
    ExpectLines(second.output, {"first: ann", "first score: 30"});
}

// On a display of its own: a window of another test taking the focus on a shared display is a
// real focus loss, and would pause the game one frame too many.
TEST_F(ScenarioProcess, GuiSizeFollowsTheScreenUntilSetAndTheSurfaceGetsItsSizeBack) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    const Played r = Play("display", "");
    EXPECT_EQ(r.exitCode, 0) << r.debugOutput;
    ExpectLines(r.output, {"gui width: 640", "gui width set: 1024", "surface: 6400480", "paused: 1", "paused next: 0",
                           "gui width after resize: 1024", "back buffer: 3200200", "gui width unset: 320",
                           "surface enabled: 1", "surface again: 6400480"});
    ExpectLines(r.debugOutput, {"Pause event has been registered for this frame", "Pause event has been unregistered"});
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

// The real message box: a key held in the game when it opens is released while it is open, and
// Return closes it. Neither that release nor anything else reaches the game afterwards, and the
// focus moving to the box is no pause.
TEST_F(ScenarioProcess, RealMessageBoxLeavesNoKeyBehind) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    ScreenWatch screen;
    ASSERT_TRUE(screen.Ok());
    const pid_t pid = Start("gtk", nullptr);
    ASSERT_GT(pid, 0);
    // The game steps: a key pressed now is not one of the start-up's, which the first step drops.
    ShownWindow game, box;
    ASSERT_TRUE(screen.ReadyForInput(pid, [&] { return WaitForOutput("s opens the box "); }, &game))
        << ReadFile(dir_.Path("debug.log"));
    ASSERT_EQ(screen.WindowsOf(pid).size(), 1u);
    EXPECT_TRUE(display.Xdotool({"keydown", "s"}));
    ASSERT_TRUE(screen.WaitForNewWindow(pid, {game}, &box)) << "the message box did not show";
    // As a window manager would, the box takes the focus; the key comes up there.
    EXPECT_TRUE(screen.Focus(box));
    EXPECT_TRUE(display.Xdotool({"keyup", "s", "key", "Return"}));
    const Played r = Finish(pid);
    EXPECT_EQ(r.exitCode, 0) << r.debugOutput;
    ExpectLines(r.output, {"s pressed: 1", "after the box s held: 0", "after the box any key: 0", "next step released: 0",
                           "next step any key: 0", "next step paused: 0", "next step released: 0",
                           "next step any key: 0", "next step paused: 0"});
}

// The scenario game with the real dialogs, on a display of its own that the test watches as
// another program would.
class RealDialogs : public ScenarioProcess {
protected:
    void SetUp() override {
        ScenarioProcess::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
        display_ = std::make_unique<PrivateDisplay>("1280x1024x24");
        ASSERT_TRUE(display_->Ok());
        screen_ = std::make_unique<ScreenWatch>();
        ASSERT_TRUE(screen_->Ok());
    }

    // Starts the scenario and waits for the game's window.
    pid_t Run(const char* scenario, ShownWindow* game) {
        const pid_t pid = Start(scenario, nullptr);
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(WaitForDebugLog("Entering main loop.")) << ReadFile(dir_.Path("debug.log"));
        if (pid <= 0 || !screen_->WaitForNewWindow(pid, {}, game)) return -1;
        return pid;
    }

    bool Click(int x, int y) const {
        return display_->Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    }

    std::unique_ptr<PrivateDisplay> display_;
    std::unique_ptr<ScreenWatch> screen_;
};

// A dialog of the family opened by a press in the game window, what the game logs once it is
// answered, and where its answering button lies, counted from the dialog's bottom-right corner.
struct MouseAnswer {
    const char* answered;
    int fromRight, fromBottom;
};

// Every modal dialog of the family opened by a left press in the game window: while it is up no
// window holds the pointer (another program's grab succeeds), a click on its button answers it,
// the button reads released right after and in the next step, and the next press is a press.
TEST_F(RealDialogs, OpenedByAPressTheyAnswerTheMouse) {
    const MouseAnswer kDialogs[] = {
        {"message answered ", 25, 15},   // OK
        {"question answered: 0", 25, 15},  // No
        {"string answered: ", 25, 30},   // Cancel
        {"open answered: [] ", 140, 25},   // Cancel
        {"save answered: [] ", 140, 25},   // Cancel
        {"error answered ", 224, 21},    // Ignore
    };
    ShownWindow game;
    const pid_t pid = Run("gtkmouse", &game);
    ASSERT_GT(pid, 0);
    // The game steps: a press now is not one of the start-up's.
    ASSERT_TRUE(WaitForOutput("a press opens the first "));
    const std::string pressX = std::to_string(game.x + game.width / 2);
    const std::string pressY = std::to_string(game.y + game.height / 2);
    int answered = 0;
    for (const MouseAnswer& d : kDialogs) {
        SCOPED_TRACE(d.answered);
        ASSERT_TRUE(display_->Xdotool({"mousemove", pressX, pressY, "mousedown", "1"}));
        ShownWindow dialog;
        ASSERT_TRUE(screen_->WaitForNewWindow(pid, {game}, &dialog));
        EXPECT_TRUE(screen_->PointerFree());
        ASSERT_TRUE(display_->Xdotool({"mouseup", "1"}));
        ASSERT_TRUE(Click(dialog.x + dialog.width - d.fromRight, dialog.y + dialog.height - d.fromBottom));
        ASSERT_TRUE(WaitForOutput(d.answered)) << ReadFile(dir_.Path("output.log"));
        ASSERT_TRUE(WaitForOutput("next step held: 0", ++answered)) << ReadFile(dir_.Path("output.log"));
        // The answered dialog leaves the screen; the next press, where it was, is the game's.
        ASSERT_TRUE(screen_->WaitUntilGone(dialog));
    }
    const Played r = Finish(pid);
    EXPECT_EQ(r.exitCode, 0) << r.debugOutput;
    for (const MouseAnswer& d : kDialogs) ExpectLines(r.output, {d.answered, "held after: 0", "next step held: 0"});
}

// A large message box closes and a small one opens in the same step: while the small one is up,
// the game window shows its last frame, the room's colour, where the large one was.
TEST_F(RealDialogs, AWindowUncoveredWhileOneIsUpShowsTheLastFrame) {
    ShownWindow game, large, small;
    const pid_t pid = Run("gtkexpose", &game);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(screen_->WaitForNewWindow(pid, {game}, &large));
    ASSERT_TRUE(Click(large.x + large.width - 25, large.y + large.height - 15));  // OK
    ASSERT_TRUE(screen_->WaitForNewWindow(pid, {game, large}, &small));
    const uint32_t room = ((kRoomColour & 0xFF) << 16) | (kRoomColour & 0xFF00) | ((kRoomColour >> 16) & 0xFF);
    std::vector<std::pair<int, int>> uncovered;
    for (int y = large.y; y < large.y + large.height; y += 7)
        for (int x = large.x; x < large.x + large.width; x += 7)
            if (game.Contains(x, y) && !small.Contains(x, y, 4)) uncovered.emplace_back(x, y);
    ASSERT_GT(uncovered.size(), 100u);
    const bool shown = WaitUntil([&] {
        for (const auto& [x, y] : uncovered)
            if (screen_->Pixel(x, y) != room) return false;
        return true;
    });
    EXPECT_TRUE(shown) << "where the first box was: " << std::hex << screen_->Pixel(uncovered[0].first, uncovered[0].second);
    ASSERT_TRUE(Click(small.x + small.width - 25, small.y + small.height - 15));  // OK
    const Played r = Finish(pid);
    EXPECT_EQ(r.exitCode, 0) << r.debugOutput;
}

}  // namespace KW_LOCAL
}  // namespace
