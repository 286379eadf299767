// The welkinor program as a process on a display of its own: it loads its built-in data file,
// opens its 1024 x 768 window and, while events of room0's objects are not built, stops at the
// first of them it reaches with the run-time error naming it.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/OSProcess.h"
#include "welkinor/link/tests/RoomEvents.h"

namespace {

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WelkinorProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/welkinor_program_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Runs the program to its end with the variables added to the environment; answers its
    // exit code.
    int Run(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& environment) {
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<std::string> argv{WELKINOR_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        OSProcessResult result;
        const bool ran = OSProcess_Spawn(argv, true, &result);
        for (const auto& entry : environment) unsetenv(entry.first.c_str());
        return ran && result.exited ? result.exitCode : -1;
    }

    std::string dir_;
};

TEST_F(WelkinorProgram, OpensItsWindowAndStopsAtTheFirstUnbuiltEvent) {
    const std::vector<std::string> unbuilt = Room0_UnbuiltEvents();
    if (unbuilt.empty()) GTEST_SKIP() << "every event of room0's objects is built: the editor tests run the program";
    // A screen larger than the window, so that nothing shrinks it to fit.
    PrivateDisplay display("1280x1024x24");
    if (!display.Ok()) GTEST_SKIP() << "no Xvfb";
    // Watch the top-level windows the program creates and sizes.
    Display* x = XOpenDisplay(display.Name().c_str());
    ASSERT_NE(x, nullptr);
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, False);

    const std::string log = dir_ + "/o.log", answers = dir_ + "/answers.txt", transcript = dir_ + "/transcript.txt";
    std::ofstream(answers) << "abort\n";
    const int code = Run({"-output", log, "-debugoutput", log}, {{"KW_DIALOG_SCRIPT", answers},
                                                                {"KW_DIALOG_TRANSCRIPT", transcript},
                                                                {"XDG_DATA_HOME", dir_ + "/data"},
                                                                {"XDG_CONFIG_HOME", dir_ + "/config"}});

    std::set<std::pair<int, int>> sizes;
    while (XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type == CreateNotify) sizes.insert({event.xcreatewindow.width, event.xcreatewindow.height});
        if (event.type == ConfigureNotify) sizes.insert({event.xconfigure.width, event.xconfigure.height});
    }
    XCloseDisplay(x);

    const std::string text = ReadFile(log);
    EXPECT_EQ(code, 1) << text;
    std::string seen;
    for (const auto& [w, h] : sizes) seen += " " + std::to_string(w) + "x" + std::to_string(h);
    EXPECT_TRUE(sizes.count({1024, 768})) << "windows:" << seen;
    EXPECT_NE(text.find("Preparing 72 objects:"), std::string::npos) << text;
    // The report names one of the placeholders, and the stack trace the event that reached it.
    const size_t at = text.find(" is not built yet\n", text.find("FATAL ERROR in\n"));
    ASSERT_NE(at, std::string::npos) << text;
    const size_t lineStart = text.rfind('\n', at) + 1;
    const std::string name = text.substr(lineStart, at - lineStart);
    EXPECT_NE(std::find(unbuilt.begin(), unbuilt.end(), name), unbuilt.end()) << name;
    EXPECT_NE(text.find("FATAL ERROR in\naction number 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("called from - " + name + " (line 1)\n"), std::string::npos) << text;
    const std::string shown = ReadFile(transcript);
    EXPECT_EQ(shown.rfind("error\t", 0), 0u) << shown;
    EXPECT_NE(shown.find(name + " is not built yet"), std::string::npos) << shown;
}

}  // namespace
