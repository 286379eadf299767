// Run-time errors of a game run as a process: the report in the log, the exit code, the error
// form's scripted answer and the crash path of a fatal signal.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/TestGame.h"

namespace {
namespace KW_LOCAL {

// The first create event of the game raises the error, so everything checked here happens while
// the game is starting. The run is headless, which lets the test work without a display, and the
// report has to be found in the log file.
TEST_F(KilnRunProcess, FatalErrorInACreateEventLogsTheWholeReportAndFails) {
    const std::string game = Write(TestGameFile({{"obj_error", {{0, 0, TESTGAME_ERROR_CREATE}}}}, true), "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 1) << r.log;
    // The report is searched for as one unbroken string, so the 92-character rules, the three line
    // breaks after the object's name and the quoted source with its line number all count. A
    // change to any of them in the runner must be made here too.
    const std::string report = std::string("ERROR!!! :: ") + std::string(92, '#') +
                               "\nFATAL ERROR in\naction number 1\nof Create Event\nfor object obj_error:\n\n\n"
                               "deliberate failure in a create event\n" +
                               std::string(92, '#') + "\n" + std::string(92, '-') +
                               "\ncalled from - " + TESTGAME_ERROR_CREATE + " (line 3)\n";
    EXPECT_NE(r.log.find(report), std::string::npos) << r.log;
    // Neither text may appear: a fatal error has to end the event at the failing statement and
    // keep the game from going on to the room.
    EXPECT_EQ(r.log.find("after the error"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("room creation code"), std::string::npos) << r.log;
}

// A headless run whose game went on from a non-fatal report still ends with exit code 0; the
// report is in the log.
TEST_F(KilnRunProcess, HeadlessRunWithANonFatalErrorEndsWithExitCodeZero) {
    const std::string game = Write(TestGameFile({{"obj_warn", {{0, 0, TESTGAME_WARN_CREATE}}}}), "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("ERROR!!! :: "), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("a recoverable problem"), std::string::npos) << r.log;
    // The report begins with the same "ERROR!!! :: " as a fatal one, so it cannot show that the
    // game survived. This line and the main loop's do.
    EXPECT_NE(r.log.find("went on after the error\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Entering main loop.\n"), std::string::npos) << r.log;
}

TEST_F(KilnRunProcess, ErrorFormIsAnsweredByTheScriptedAnswerer) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string game = Write(TestGameFile({{"obj_error", {{0, 0, TESTGAME_ERROR_CREATE}}}}), "t.win");
    const std::string script = dir_ + "/answers.txt";
    const std::string transcript = dir_ + "/transcript.txt";
    // The temporary stream closes at the end of the statement, so the answers are on disk before
    // the game starts.
    std::ofstream(script) << "copy clear abort\n";
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-output", log_, "-debugoutput", log_},
                            {"KW_DIALOG_SCRIPT=" + script, "KW_DIALOG_TRANSCRIPT=" + transcript});
    EXPECT_EQ(r.exitCode, 1) << r.log;
    const std::string shown = ReadFile(transcript);
    // rfind with position 0 tests for a prefix: the error form must be the first entry in the
    // transcript.
    EXPECT_EQ(shown.rfind("error\t", 0), 0u) << shown;
    EXPECT_NE(shown.find("deliberate failure in a create event"), std::string::npos) << shown;
    EXPECT_NE(shown.find("abort-only"), std::string::npos) << shown;
    EXPECT_NE(r.log.find("ERROR!!! :: "), std::string::npos) << r.log;
}

TEST_F(KilnRunProcess, FatalSignalTakesTheCrashPathOnlyWhenHeadless) {
    const std::string game = Write(TestGameFile({{"obj_crash", {{0, 0, TESTGAME_CRASH_CREATE}}}}), "t.win");
    const RunResult headless = Run(TESTGAME_PATH, {"-game", game, "-headless", "-debugoutput", log_});
    EXPECT_EQ(headless.exitCode, 1);
    EXPECT_NE(headless.stdoutText.find("Exception detected during the unit tests!\n"), std::string::npos)
        << headless.stdoutText;
    // A plain return keeps the headless half's result; a skip would report the whole test as
    // skipped.
    if (!HasDisplay()) return;
    const RunResult plain = Run(TESTGAME_PATH, {"-game", game, "-debugoutput", log_});
    // Without -headless the process must die of the signal itself, so the signal is compared and
    // not an exit code.
    EXPECT_EQ(plain.signal, SIGSEGV) << plain.exitCode << plain.stdoutText;
}

}  // namespace KW_LOCAL
}  // namespace
