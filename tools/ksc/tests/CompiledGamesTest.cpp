// KscGames.<game>: the games of KSC source, compiled by tools/ksc, written by the data-file
// writer, loaded by kilnrun's loader (with its bytecode check) and played as a process; their
// "@ " lines are compared with what the language's forms must give.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {
namespace {
namespace KW_LOCAL {

struct GameCase {
    const char* name;
    std::function<games::SampleGame()> make;
};

void PrintTo(const GameCase& game, std::ostream* out) { *out << game.name; }

class KscGames : public ::testing::TestWithParam<GameCase> {
protected:
    // Plays the game, with the arguments given added to kilnrun's, and compares its lines.
    void PlayAndCompare(const std::vector<std::string>& arguments) {
        games::SampleGame game = GetParam().make();
        games::GameFolder folder;
        std::string error;
        ASSERT_TRUE(folder.Write(game, "game.win", &error)) << error;
        const games::Played played =
            folder.Finish(folder.Start("game.win", game.headless, {}, arguments), "game.win");
        EXPECT_EQ(played.exitCode, 0) << played.log << played.stdoutText;
        EXPECT_EQ(games::GameLines(played.log), game.expected) << played.log;
    }
};

TEST_P(KscGames, PlaysWithTheAnswersOfTheLanguage) { PlayAndCompare({}); }

// With the debugger's server listening (nobody attached) the code runs through the debugging
// loop, every instruction by its handler: the answers are the same.
TEST_P(KscGames, PlaysTheSameInTheDebuggingLoop) {
    const std::string port = FreeLoopbackPort();
    ASSERT_FALSE(port.empty());
    PlayAndCompare({"-debugger", port});
}

INSTANTIATE_TEST_SUITE_P(Forms, KscGames,
                         ::testing::Values(GameCase{"ControlFlow", ControlFlowGame},
                                           GameCase{"Expressions", ExpressionsGame},
                                           GameCase{"WithAndTry", WithAndTryGame},
                                           GameCase{"ObjectModel", ObjectModelGame},
                                           GameCase{"PropertyStores", PropertyStoresGame},
                                           GameCase{"Callbacks", CallbacksGame},
                                           GameCase{"FarDates", FarDatesGame},
                                           GameCase{"StructCalls", StructCallsGame},
                                           GameCase{"StructProperties", StructPropertiesGame},
                                           GameCase{"SwitchCases", SwitchCasesGame},
                                           GameCase{"TwoDimensionalArrays", TwoDimensionalArraysGame},
                                           GameCase{"ShortTexts", ShortTextsGame}),
                         [](const ::testing::TestParamInfo<GameCase>& info) { return info.param.name; });

}  // namespace KW_LOCAL
}  // namespace
}  // namespace kscgames
