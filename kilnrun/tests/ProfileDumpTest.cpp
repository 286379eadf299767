// The profile a run with -profiledump writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/TestGame.h"

// A run with -profiledump writes the profile of its frames: the step (with the room drawing in
// it) and the frame's end with the present, each as its share of the frame.
namespace {
namespace KW_LOCAL {

TEST_F(KilnRunProcess, AProfileDumpNamesTheStepDrawingAndFrameEnd) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    games::GameBuilder w = TestGameFile({{"obj_input", {{3, 0, TESTGAME_INPUT_STEP}}}});
    w.Writer().RoomAt(0).speed = 1000;  // the step limit is reached in well under a second of pacing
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

}  // namespace KW_LOCAL
}  // namespace
