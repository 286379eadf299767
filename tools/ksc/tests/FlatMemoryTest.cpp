// KscFlatMemory: levels that end from inside a switch, a repeat or another block that keeps a
// value on the stack, each called a thousand times with a fresh text of some 10,000 bytes, leave
// the memory the game uses where ten calls leave it. The game plays in a window: the memory
// manager's total is logged once the first room has started ("Total memory used = N bytes"), and
// the room's creation code ends the game. Two forms: KSC source, whose returns the compiler lays
// out so that nothing lies beneath a "ret"; and bytecode laid out as another compiler may lay it
// out, with values still beneath a "ret", an "exit" or the code's end, at a called script's level
// and at the event's own, which the runner releases as the bytecode check knows them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {
namespace {
namespace KW_LOCAL {

using games::Ksc;

// A fresh text: 10,000 "x" and the round's number.
const std::string kFresh = R"(string_repeat("x", 10000) + string(i))";

// The game's driver, obj_caller: its creation event makes `calls` rounds of the statements given
// (i the round's number, total a sum they may add to) and logs "calls <i>" and "total <total>".
// Answers the object, which takes the user events the rounds perform.
int32_t AddCaller(games::GameBuilder& b, int calls, const std::string& round) {
    const int32_t caller = b.Object("obj_caller");
    b.Event(caller, 0, 0,
            Ksc("var i, total = 0\n"
                "for (i = 0; i < " + std::to_string(calls) + "; i++) {\n" + round + "}\n"
                "show_debug_message(\"@ calls \" + string(i))\n"
                "show_debug_message(\"@ total \" + string(total))\n"));
    b.Room("rm_calls", {{0, 0, caller}}, Ksc("game_end()"));
    return caller;
}

// User event n of an object is its other-event 10 + n.
constexpr uint32_t kOtherEvent = 7;
constexpr uint32_t kUserEvent0 = 10;

games::SampleGame KscReturnsGame(int calls) {
    games::SampleGame g("ksc returns inside blocks");
    games::GameBuilder& b = g.game;
    // 1 for a text that is not empty, after leaving a switch, a repeat and a switch again.
    b.Script("scr_pick", Ksc(R"(
        switch (argument0) {
            case "": return 0
            default: repeat (2) { switch (string_length(argument0)) { case 0: exit; default: return 1 } }
        }
        return -1
    )"));
    const int32_t caller = AddCaller(b, calls, "total += scr_pick(" + kFresh + ")\nglobal.text = " + kFresh +
                                                   "\nevent_user(0)\n");
    // A return at the level of the event's own run, not a called script's.
    b.Event(caller, kOtherEvent, kUserEvent0, Ksc("switch (global.text) { case global.text: return 1 }"));
    g.expected = {"calls " + std::to_string(calls), "total " + std::to_string(calls)};
    return g;
}

games::SampleGame LaidOutReturnsGame(int calls) {
    games::SampleGame g("returns above values on the stack");
    games::GameBuilder& b = g.game;
    // switch (argument0) { case "": return 0 } and then return string_length(argument0), laid
    // out with the switch's value left beneath both returned values.
    b.Script("scr_pick", R"(
        push.v $argument0$ [-1]
        dup.v 0
        push.s ""
        conv.s.v
        set.v.v [0x300]
        bt empty
        push.v $argument0$ [-1]
        call.i string_length [1]
        ret.v
    empty:
        push.e 0
        conv.i.v
        ret.v
    )", {}, 1);
    // An "exit", and the code's end, of a called script above two copies of its argument.
    const std::string twoCopies = "    push.v $argument0$ [-1]\n    push.v $argument0$ [-1]\n";
    b.Script("scr_exit", twoCopies + "    exit.i\n", {}, 1);
    b.Script("scr_end", twoCopies, {}, 1);
    const std::string fresh = "global.text = " + kFresh + "\n";
    const int32_t caller = AddCaller(b, calls,
                                     "total += scr_pick(" + kFresh + ")\nscr_exit(" + kFresh + ")\nscr_end(" + kFresh +
                                         ")\n" + fresh + "event_user(0)\n" + fresh + "event_user(1)\n");
    // At the event's own level: a "ret" above a switch's value, and an "exit" above two values.
    b.Event(caller, kOtherEvent, kUserEvent0, R"(
        push.v $text$ [-5]
        dup.v 0
        push.v $text$ [-5]
        set.v.v [0x300]
        bt same
        exit.i
    same:
        push.e 1
        conv.i.v
        ret.v
    )");
    b.Event(caller, kOtherEvent, kUserEvent0 + 1, "    push.v $text$ [-5]\n    push.v $text$ [-5]\n    exit.i\n");
    // string_length of each round's text: 10,000 and the digits of the round's number.
    int64_t total = 0;
    for (int i = 0; i < calls; ++i) total += 10000 + static_cast<int64_t>(std::to_string(i).size());
    g.expected = {"calls " + std::to_string(calls), "total " + std::to_string(total)};
    return g;
}

struct FlatCase {
    const char* name;
    std::function<games::SampleGame(int calls)> make;
};

void PrintTo(const FlatCase& c, std::ostream* out) { *out << c.name; }

// The memory manager's total the run logged; -1 when it logged none.
int64_t TotalMemoryUsed(const std::string& log) {
    const std::string mark = "Total memory used = ";
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(mark, 0) == 0) return std::stoll(line.substr(mark.size()));
    return -1;
}

class KscFlatMemory : public ::testing::TestWithParam<FlatCase> {};

TEST_P(KscFlatMemory, AThousandCallsUseWhatTenUse) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    int64_t used[2];
    const int calls[2] = {10, 1000};
    for (int k = 0; k < 2; ++k) {
        games::SampleGame game = GetParam().make(calls[k]);
        games::GameFolder folder;
        std::string error;
        ASSERT_TRUE(folder.Write(game, "game.win", &error)) << error;
        const games::Played played = folder.Finish(folder.Start("game.win", game.headless), "game.win");
        ASSERT_EQ(played.exitCode, 0) << played.log << played.stdoutText;
        ASSERT_EQ(games::GameLines(played.log), game.expected) << played.log;
        used[k] = TotalMemoryUsed(played.log);
        ASSERT_GT(used[k], 0) << played.log;
    }
    // A text left behind by each of the 990 rounds more would hold some 10 MB.
    EXPECT_LT(used[1] - used[0], 256 * 1024) << used[0] << " bytes after ten calls, " << used[1] << " after 1000";
}

INSTANTIATE_TEST_SUITE_P(Forms, KscFlatMemory,
                         ::testing::Values(FlatCase{"KscSource", KscReturnsGame},
                                           FlatCase{"LaidOutWithValuesBeneath", LaidOutReturnsGame}),
                         [](const ::testing::TestParamInfo<FlatCase>& info) { return info.param.name; });

}  // namespace KW_LOCAL
}  // namespace
}  // namespace kscgames
