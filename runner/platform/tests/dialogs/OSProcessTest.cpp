/*
 * Runs real programs through OSProcess_Spawn and OSProcess_OpenURL and judges them by what they
 * leave behind: exit codes, a process id, files on disk. The fixture gives each test a temporary
 * folder for the touched files and for a fake xdg-open. The flag after the argument list chooses
 * between waiting for the child and returning at once; a child not waited for is collected later
 * by OSProcess_Reap.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/tests/support/TempFolder.h"
#include "core/tests/support/WaitFor.h"
#include "platform/dialogs/OSProcess.h"

namespace {
namespace KW_LOCAL {

class OSProcessTest : public ::testing::Test {
protected:
    bool Exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
    kwtest::TempFolder m_Dir{"kw-process-"};
};

TEST_F(OSProcessTest, ArgumentsReachTheProgramUntouched) {
    // Characters a shell would act on must arrive as they are.
    const std::string names[] = {"a b", "$(touch x)", "semi;colon", "quote'\"", "*", "back`tick`"};
    for (const std::string& name : names) {
        OSProcessResult result;
        ASSERT_TRUE(OSProcess_Spawn({"touch", m_Dir.Path(name)}, true, &result)) << name;
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(Exists(m_Dir.Path(name))) << name;
    }
    // A shell would have run "$(touch x)" and left a file x, most likely in the working directory,
    // so both places are checked.
    EXPECT_FALSE(Exists(m_Dir.Path("x")));
    EXPECT_FALSE(Exists("x"));
}

TEST_F(OSProcessTest, ExitCodesAndFailures) {
    OSProcessResult result;
    ASSERT_TRUE(OSProcess_Spawn({"false"}, true, &result));
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 1);
    ASSERT_TRUE(OSProcess_Spawn({"/bin/sh", "-c", "exit 7"}, true, &result));
    EXPECT_EQ(result.exitCode, 7);
    // The shell ends itself with SIGTERM, signal 15, so it has no exit code of its own; 128 + 15 =
    // 143 is expected, as shells report it.
    ASSERT_TRUE(OSProcess_Spawn({"/bin/sh", "-c", "kill -TERM $$"}, true, &result));
    EXPECT_EQ(result.exitCode, 128 + 15);
    EXPECT_FALSE(OSProcess_Spawn({"kw-no-such-program-here"}, true, &result));
    EXPECT_FALSE(OSProcess_Spawn({m_Dir.Path("missing")}, true, &result));
    EXPECT_FALSE(OSProcess_Spawn({}, true, &result));
    EXPECT_FALSE(OSProcess_Spawn({""}, true, &result));
}

TEST_F(OSProcessTest, UnwaitedChildrenAreReaped) {
    OSProcessResult result;
    ASSERT_TRUE(OSProcess_Spawn({"true"}, false, &result));
    ASSERT_GT(result.pid, 0);
    EXPECT_FALSE(result.exited);
    // Once it has ended, a reap collects it: it is no longer our child to wait for.
    EXPECT_TRUE(kwtest::WaitFor([&] {
        // Signal 0 delivers nothing and only asks whether the pid exists. An ended child still
        // counts as existing until it is reaped, so the reap must come first in each round.
        OSProcess_Reap();
        return kill(result.pid, 0) != 0;
    }));
}

TEST_F(OSProcessTest, UrlsGoToXdgOpenAsOneArgument) {
    std::string out = m_Dir.Path("args.txt");
    {
        std::ofstream script(m_Dir.Path("xdg-open"));
        // Writes the argument count, then each argument on its own line. The final mv makes the
        // output appear under its awaited name only once it is complete, so the wait below can't
        // read half a file.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << out << ".tmp\"\nmv \"" << out
               << ".tmp\" \"" << out << "\"\n";
    }
    ASSERT_EQ(chmod(m_Dir.Path("xdg-open").c_str(), 0755), 0);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (m_Dir.Path() + ":" + oldPath).c_str(), 1);
    const std::string url = "https://example.com/a b?x=1&y=$(id);z";
    bool started = OSProcess_OpenURL(url);
    EXPECT_FALSE(OSProcess_OpenURL(""));
    // PATH is restored before the assertion on started, because a failing ASSERT leaves the test
    // and later tests would inherit the changed PATH.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(started);
    kwtest::WaitFor([&] { return Exists(out); });
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\n" + url + "\n");
    OSProcess_Reap();
}

}  // namespace KW_LOCAL
}  // namespace
