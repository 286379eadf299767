/*
 * Checks how runtime errors are reported and how consoles route their text. The error tests run a
 * call inside CatchExit, which yields the exit code, or -12345 when the call simply returns, and
 * then read what TestExitGuard collected. Global flags choose between a report that exits, a
 * swallowed error and an ended game, so each test that sets one puts it back before it finishes.
 * The console tests write through real files and compare the whole content, which pins down order
 * as well as text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/Console.h"
#include "core/DebuggerLink.h"
#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"

namespace {
namespace KW_LOCAL {

TEST(Errors, StackChainPushesAndPops) {
    EXPECT_EQ(g_pStackTraceHead, nullptr);
    {
        // Construction puts the entry at the head of the chain and leaving the scope takes it off,
        // so entries must be destroyed in the reverse order of their creation.
        StackTraceEntry outer("ksc_Script_outer", 1);
        {
            StackTraceEntry inner("ksc_Script_inner", 4);
            inner.line = 6;
            EXPECT_EQ(g_pStackTraceHead, &inner);
            EXPECT_EQ(inner.next, &outer);
        }
        EXPECT_EQ(g_pStackTraceHead, &outer);
    }
    EXPECT_EQ(g_pStackTraceHead, nullptr);
}

TEST(Errors, ReportShowsMessageAndStackThenExitsWithOne) {
    TestExitGuard guard;
    StackTraceEntry entry("ksc_Script_edge_destroy", 12);
    // A fatal error ends in exit code 1; the lambda keeps that exit from ending the test program.
    EXPECT_EQ(CatchExit([] { Runtime_Error("bad thing %d", 42); }), 1);
    std::string text = guard.MainText();
    EXPECT_NE(text.find("bad thing 42"), std::string::npos);
    EXPECT_NE(text.find("called from - ksc_Script_edge_destroy (line 12)\n"), std::string::npos);
}

TEST(Errors, LongMessageIsCutTo1023) {
    TestExitGuard guard;
    std::string message;
    // The replacement reporter prints the message's length instead of its text, so the cut can be
    // read off exactly. The previous reporter comes back from the call and is restored below, or
    // later tests would report through this one.
    RuntimeErrorReporter previous = Runtime_SetErrorReporter([](const char* m, bool fatal) {
        g_pOutputConsole->Output("[%zu%s]", std::string(m).size(), fatal ? " fatal" : "");
    });
    std::string big(2000, 'x');
    EXPECT_EQ(CatchExit([&] { Runtime_Error("%s", big.c_str()); }), 1);
    Runtime_SetErrorReporter(previous);
    EXPECT_EQ(guard.OutputText(), "[1023 fatal]");
}

TEST(Errors, NonFatalErrorReturns) {
    TestExitGuard guard;
    EXPECT_EQ(CatchExit([] { Runtime_NonFatalError("soft %s", "thing"); }), -12345);
    EXPECT_NE(guard.MainText().find("ERROR!!! :: ERROR\nsoft thing\n"), std::string::npos);
}

TEST(Errors, DebuggerEvaluationSwallowsTheError) {
    TestExitGuard guard;
    // While the debugger evaluates, an error leaves no text and does not exit: the call returns
    // and the occurred flag is its sole trace here.
    g_DebuggerEvaluating = true;
    g_DebuggerErrorOccurred = false;
    EXPECT_EQ(CatchExit([] { Runtime_Error("quiet"); }), -12345);
    EXPECT_TRUE(g_DebuggerErrorOccurred);
    EXPECT_EQ(guard.MainText(), "");
    g_DebuggerEvaluating = false;
    g_DebuggerErrorOccurred = false;
}

TEST(Errors, ExitPathEndsTheGameInstead) {
    TestExitGuard guard;
    g_GameExitPathSet = true;
    // Starting from -1 shows that the error itself sets -100; the process exit is replaced by this
    // room change code.
    RoomChangeCode = -1;
    EXPECT_EQ(CatchExit([] { Runtime_Error("soft"); }), -12345);
    EXPECT_EQ(RoomChangeCode, -100);
    g_GameExitPathSet = false;
    RoomChangeCode = -1;
}

TEST(Consoles, OutputFileGetsEveryLineInOrder) {
    char pattern[] = "/tmp/kwconsoleXXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    // mkstemp serves to obtain an unused name, written over the X's in the array. The empty file
    // is removed so that the console has to create it.
    std::remove(pattern);
    std::string debugName = std::string(pattern) + ".debug";
    Console_SetOutputFiles(pattern, debugName.c_str());
    // The flag picks the file: false writes to the first name given above, true to the debug one.
    TConsole output(false), main(true);
    output.Output("first %d\n", 1);
    output.Output("second\n");
    main.Output("to the debug file\n");
    // Null names detach both files, so the next line must not show up in the first.
    Console_SetOutputFiles(nullptr, nullptr);
    output.Output("not in the file\n");
    std::stringstream a, b;
    a << std::ifstream(pattern).rdbuf();
    b << std::ifstream(debugName).rdbuf();
    EXPECT_EQ(a.str(), "first 1\nsecond\n");
    EXPECT_EQ(b.str(), "to the debug file\n");
    std::remove(pattern);
    std::remove(debugName.c_str());
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string FileText(const std::string& name) {
    std::stringstream text;
    text << std::ifstream(name).rdbuf();
    return text.str();
}

// A line whose file cannot be opened is held: the lines held are written, in order, before the
// next line that can open it. Past 4 MB the newest are held, and the file says how many of the
// older ones were lost.
TEST(Consoles, LinesWhoseFileCannotBeOpenedReachItBeforeTheNextLineThatCan) {
    kwtest::TempFolder folder("kwconsole_");
    const std::string later = folder.Path() + "/later";
    const std::string name = later + "/log.txt";
    const bool headless = g_RunHeadless;
    g_RunHeadless = true;
    // The parent folder does not exist yet, so opening the log fails until the mkdir below.
    Console_SetOutputFiles(name.c_str(), nullptr);
    TConsole output(false);
    output.Output("one\n");
    output.Output("two %d\n", 2);
    ASSERT_EQ(::mkdir(later.c_str(), 0700), 0);
    output.Output("three\n");
    EXPECT_EQ(FileText(name), "one\ntwo 2\nthree\n");

    // 5,000 lines of 1,024 bytes while the file cannot be opened: the newest 4,096 fill the 4 MB.
    std::filesystem::remove_all(later);
    std::string expected = "(904 earlier log lines were lost: the log file could not be opened)\n";
    for (int k = 0; k < 5000; ++k) {
        char line[1025];
        // Four digits, 1,019 zeros and the newline make 1,024 characters; the array has one more
        // for the terminator. The leading number makes each line distinct, so a wrong order would
        // show.
        std::snprintf(line, sizeof line, "%04d%01019d\n", k, 0);
        output.Output("%s", line);
        if (k >= 904) expected += line;
    }
    ASSERT_EQ(::mkdir(later.c_str(), 0700), 0);
    output.Output("after\n");
    expected += "after\n";
    const std::string text = FileText(name);
    EXPECT_EQ(text.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text; the first 200
    // characters show the notice.
    EXPECT_TRUE(text == expected) << text.substr(0, 200);
    Console_SetOutputFiles(nullptr, nullptr);
    g_RunHeadless = headless;
}

TEST(Consoles, ErrStreamGrowsWithoutLosingText) {
    TErrStreamConsole console;
    std::string line(999, 'a');
    for (int i = 0; i < 200; ++i) console.Output("%s\n", line.c_str());
    // 200 lines of 999 letters and a newline. The length is taken up to the first terminator, so
    // one left in the middle by a growth step would make it smaller.
    EXPECT_EQ(std::string(console.Text()).size(), 200000u);
    EXPECT_GT(console.m_Capacity, 102400 + 2 * 1024);
    EXPECT_EQ(std::string(console.Text()).find('\0'), std::string::npos);
}

}  // namespace KW_LOCAL
}  // namespace
