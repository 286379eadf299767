// Random editing sessions: the editor driven by seeded random actions, every action checked by
// EditingSession; and the shortest action lists of earlier findings, replayed as regressions.
//
// ./test runs sixteen short sessions, seeds 1 to 16, each a test of its own (2,000 actions in
// all), and eight of 20 actions on a sky near the limit of the edge and triangle tables (160 in
// all), each a test of its own. tools/random-editing runs a long one: it sets
// KW_RANDOM_EDITING_SEED and KW_RANDOM_EDITING_MINUTES and runs the first test of a suite,
// where sessions of 2,000 actions follow one another, the seed counting up, until the minutes
// have passed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "welkinor/controller/tests/DeltaDebugging.h"
#include "welkinor/controller/tests/EditingSession.h"
#include "welkinor/controller/tests/NearLimitSky.h"

namespace {
namespace KW_LOCAL {

constexpr int kShortSessions = 16;
constexpr size_t kShortSessionActions = 125;
constexpr size_t kLongSessionActions = 2000;
// Near the limit every frame goes over some 67,000 edges, so the sessions there are short; their
// seeds are ones whose 20 actions reach the limit.
constexpr uint32_t kNearLimitSeeds[] = {119, 121, 122, 127, 132, 137, 138, 140};
constexpr size_t kNearLimitSessionActions = 20;

double Setting(const char* name, double fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atof(text) : fallback;
}

class RandomEditing : public EditingSession, public ::testing::WithParamInterface<int> {
protected:
    // The test's session of `count` actions from its seed (a long run: sessions of 2,000 actions
    // for as many minutes as asked, in the suite's first test alone, from KW_RANDOM_EDITING_SEED
    // on); each finding fails the test with the shortest action list found.
    void Sessions(uint32_t testSeed, size_t count) {
        const double minutes = Setting("KW_RANDOM_EDITING_MINUTES", 0);
        if (minutes > 0 && GetParam() > 0) GTEST_SKIP() << "a long session runs in the first test alone";
        const double given = Setting("KW_RANDOM_EDITING_SEED", -1);
        const auto seed = given >= 0 ? static_cast<uint32_t>(given) + static_cast<uint32_t>(GetParam()) : testSeed;
        if (minutes > 0) count = kLongSessionActions;
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double, std::ratio<60>>(minutes));
        size_t actions = 0;
        int64_t frames = 0;
        for (uint32_t s = seed;; ++s) {
            const SessionReport report =
                RandomSession(s, count, minutes > 0 ? until : std::chrono::steady_clock::time_point::max());
            actions += report.actions.size();
            frames += report.frames;
            std::printf("seed %u: %zu actions, %lld frames%s\n", s, report.actions.size(),
                        static_cast<long long>(report.frames), report.finding ? ", a finding" : "");
            std::fflush(stdout);
            if (report.finding) {
                const std::vector<EditingAction> shortest = Minimise(report, std::chrono::minutes(10));
                ADD_FAILURE() << "Seed " << s << ", action " << report.finding->action + 1 << " ("
                              << EditingAction_Text(report.actions[report.finding->action])
                              << "): " << report.finding->detail
                              << "\nThe shortest action list found that still fails (" << shortest.size()
                              << " actions):\n"
                              << EditingAction_ListText(shortest);
            }
            if (minutes <= 0 || std::chrono::steady_clock::now() >= until) break;
        }
        std::printf("%zu actions, %lld frames in %.0f s\n", actions, static_cast<long long>(frames),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
};

TEST_P(RandomEditing, Session) { Sessions(1 + static_cast<uint32_t>(GetParam()), kShortSessionActions); }

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditing, ::testing::Range(0, kShortSessions));

// Sessions on a closed sky 5 edges short of the limit of the edge and triangle tables, with
// the tools that add to the mesh (create, fill, autofill), the sketch pencil, the delete tool,
// copy and paste of whatever is selected: the sky reaches the limit, every edit that would pass
// it is refused with a message naming the limit, and the mesh stays sound with no run-time
// error (tools/random-editing SEED MINUTES near-limit runs a long one).
class RandomEditingNearTheLimit : public RandomEditing {
protected:
    void SetUp() override {
        RandomEditing::SetUp();
        static const NearLimitSky sky = NearLimitSky_WithRoomFor(5);
        StartWith(sky.project, true);
    }
};

TEST_P(RandomEditingNearTheLimit, Session) {
    Sessions(kNearLimitSeeds[GetParam()], kNearLimitSessionActions);
    if (Setting("KW_RANDOM_EDITING_MINUTES", 0) > 0) return;
    // The session reached the limit at least once.
    const std::vector<std::string> shown = ShownMessages();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& m) {
        return m.find(" (the editor holds at most 67109)") != std::string::npos;
    })) << Transcript();
}

INSTANTIATE_TEST_SUITE_P(NearLimit, RandomEditingNearTheLimit,
                         ::testing::Range(0, static_cast<int>(std::size(kNearLimitSeeds))));

// The shortest action lists of the sessions' findings, each after its mend.
const struct {
    const char* name;
    const char* actions;
} kRegressions[] = {
    {"Ctrl+Z right after a selection-menu command takes back the command alone", R"(
stroke L - 197,216 157,208 187,237 512,233 544,222
menu select 3
keys Ctrl+Z
)"},
    {"A Shift click of the create tool that flips nothing keeps its vertex", R"(
click oButCreate
stroke L Shift 302,259
)"},
    {"A project saved after New and a paste opens again", R"(
keys Shift+A
keys Ctrl+C
keys Ctrl+V
click oButNew
save 0
load 0
)"},
};

class RandomEditingRegressions : public EditingSession {};

TEST_F(RandomEditingRegressions, ReplayWithoutAFinding) {
    for (const auto& r : kRegressions) {
        SCOPED_TRACE(r.name);
        std::string error;
        const std::vector<EditingAction> actions = EditingAction_Parse(r.actions, &error);
        ASSERT_EQ(error, "");
        const SessionReport report = Replay(actions);
        if (report.finding) ADD_FAILURE() << "action " << report.finding->action + 1 << ": " << report.finding->detail;
    }
}


// The shortest list keeps exactly the elements that fail only together, in their order.
TEST(DeltaDebugging, KeepsTheElementsThatFailTogether) {
    const struct {
        std::vector<int> needed;
        size_t size;
    } cases[] = {{{0}, 1}, {{3, 12}, 20}, {{0, 5, 9}, 10}, {{2, 3, 4, 5}, 6}, {{15}, 16}};
    for (const auto& c : cases) {
        std::vector<int> list;
        for (size_t i = 0; i < c.size; ++i) list.push_back(static_cast<int>(i));
        auto fails = [&](const std::vector<int>& candidate) {
            return std::includes(candidate.begin(), candidate.end(), c.needed.begin(), c.needed.end());
        };
        EXPECT_EQ(DeltaDebug(list, fails), c.needed);
    }
}

// Each action's text reads back as the same action; what is no action is refused by its line.
TEST(EditingActions, TextReadsBackAsTheSameAction) {
    const std::string lines[] = {"click oButFill",       "hold oButBrushBig 4",     "stroke L Shift 300,200 320,215",
                                 "stroke R Shift+Ctrl 5,6", "stroke M - 1,2 3,4",   "wheel up 400,300",
                                 "wheel down 1,1",       "keys Ctrl+Z",             "keys Num+",
                                 "keys Ctrl+Num-",       "keys Shift+7",            "keys Delete",
                                 "menu select 2",        "menu camera 7",           "save 1",
                                 "load 0",               "undoredo 3"};
    for (const std::string& line : lines) {
        std::string error;
        const std::vector<EditingAction> actions = EditingAction_Parse(line, &error);
        ASSERT_EQ(error, "") << line;
        ASSERT_EQ(actions.size(), 1u) << line;
        EXPECT_EQ(EditingAction_Text(actions[0]), line);
    }
    for (const std::string bad : {"click", "stroke X - 1,2", "keys Ctrl+", "keys Alt", "menu file 1", "wheel up 1",
                                  "hold oButBrushBig many", "jump 1"}) {
        std::string error;
        EXPECT_TRUE(EditingAction_Parse("keys Ctrl+Z\n" + bad + "\n", &error).empty()) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

}  // namespace KW_LOCAL
}  // namespace
