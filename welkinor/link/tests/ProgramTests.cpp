// The welkinor program as a process on a display of its own: it loads its built-in data file,
// opens its 1024 x 768 window and, while the controller's events are not built, stops at the
// first of them with the run-time error naming it.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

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

    // Runs the program to its end (killing it after a minute); answers its exit code, -1 when
    // it did not exit by itself.
    int Run(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
        std::vector<std::string> words{WELKINOR_PROGRAM};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.push_back(*e);
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string out = dir_ + "/stdout.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const bool started = posix_spawn(&pid, WELKINOR_PROGRAM, &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!started) return -1;
        int status = 0;
        for (int i = 0; i < 1200; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    std::string dir_;
};

TEST_F(WelkinorProgram, OpensItsWindowAndStopsAtTheFirstUnbuiltEvent) {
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
    const int code = Run({"-output", log, "-debugoutput", log},
                         {"KW_DIALOG_SCRIPT=" + answers, "KW_DIALOG_TRANSCRIPT=" + transcript,
                          "XDG_DATA_HOME=" + dir_ + "/data", "XDG_CONFIG_HOME=" + dir_ + "/config"});

    std::set<std::pair<int, int>> sizes;
    while (XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type == CreateNotify) sizes.insert({event.xcreatewindow.width, event.xcreatewindow.height});
        if (event.type == ConfigureNotify) sizes.insert({event.xconfigure.width, event.xconfigure.height});
    }
    XCloseDisplay(x);

    const std::string text = ReadFile(log);
    EXPECT_EQ(code, 1) << text << ReadFile(dir_ + "/stdout.txt");
    std::string seen;
    for (const auto& [w, h] : sizes) seen += " " + std::to_string(w) + "x" + std::to_string(h);
    EXPECT_TRUE(sizes.count({1024, 768})) << "windows:" << seen;
    EXPECT_NE(text.find("Preparing 72 objects:"), std::string::npos) << text;
    const std::string report =
        "FATAL ERROR in\naction number 1\nof Create Event\nfor object oController:\n\n\n"
        "ksc_Object_oController_Create_0 is not built yet\n";
    EXPECT_NE(text.find(report), std::string::npos) << text;
    EXPECT_NE(text.find("called from - ksc_Object_oController_Create_0 (line 1)\n"), std::string::npos) << text;
    const std::string shown = ReadFile(transcript);
    EXPECT_EQ(shown.rfind("error\t", 0), 0u) << shown;
    EXPECT_NE(shown.find("ksc_Object_oController_Create_0 is not built yet"), std::string::npos) << shown;
}

}  // namespace
