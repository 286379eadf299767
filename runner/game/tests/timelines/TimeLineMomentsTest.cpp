// The moment operations of a time line and the time-line table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/TimeLine.h"

namespace {
namespace KW_LOCAL {

// Exercises time lines built by hand, without a game or a data file. The first tests add, replace,
// delete and search moments on a local CTimeLine and compare its whole contents through two
// helpers that list the times and the scripts in index order. The later ones use the global table
// through its functions, starting from an empty table and freeing it afterwards. Indexes shift on
// insertion and deletion, so they stay valid only until the next change.
std::vector<int32_t> Times(const CTimeLine& t) {
    std::vector<int32_t> times;
    for (int32_t i = 0; i < t.GetMomentCount(); ++i) times.push_back(t.GetMomentTime(i));
    return times;
}
// A moment that holds no script is listed as -1, so a wrong kind of action shows up in the
// comparison.
std::vector<int32_t> Scripts(const CTimeLine& t) {
    std::vector<int32_t> scripts;
    for (int32_t i = 0; i < t.GetMomentCount(); ++i) {
        const TimeLineAction a = t.GetMomentEvent(i);
        scripts.push_back(a.kind == TimeLineAction::SCRIPT ? a.script : -1);
    }
    return scripts;
}

TEST(TimeLineMoments, ScriptMomentsAreKeptInTimeOrder) {
    CTimeLine t;
    EXPECT_EQ(t.m_pSelf, &t);
    // Added out of order on purpose: the time line itself has to sort them.
    t.AddMomentScript(30, 3);
    t.AddMomentScript(10, 1);
    t.AddMomentScript(20, 2);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(Scripts(t), (std::vector<int32_t>{1, 2, 3}));

    t.AddMomentScript(20, 9);  // a moment with that time is there already
    EXPECT_EQ(Scripts(t), (std::vector<int32_t>{1, 2, 3}));
    t.SetMomentScript(20, 9);  // what timeline_moment_add_script does when it finds the time
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(Scripts(t), (std::vector<int32_t>{1, 9, 3}));

    // Inserts before the first moment and after the last, the two ends of the order.
    t.AddMomentScript(-5, 4);
    t.AddMomentScript(40, 5);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{-5, 10, 20, 30, 40}));
}

TEST(TimeLineMoments, DeletingAMoment) {
    CTimeLine t;
    t.DeleteMoment(10);  // no moments
    EXPECT_EQ(t.GetMomentCount(), 0);
    // Script numbers follow the times, 10 with 1 up to 30 with 3, so a deletion that moved times
    // without their actions would be noticed.
    for (int32_t time : {10, 20, 30}) t.AddMomentScript(time, time / 10);

    t.DeleteMoment(20);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 30}));
    EXPECT_EQ(Scripts(t), (std::vector<int32_t>{1, 3}));
    // No moment has these times: one falls in a gap, one before the first and one after the last.
    for (int32_t missing : {25, 5, 40}) {
        t.DeleteMoment(missing);
        EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 30})) << missing;
    }
    t.DeleteMoment(30);
    t.DeleteMoment(10);
    EXPECT_EQ(t.GetMomentCount(), 0);
    t.AddMomentScript(7, 7);  // usable again after emptying
    EXPECT_EQ(Times(t), (std::vector<int32_t>{7}));
}

TEST(TimeLineMoments, Searches) {
    CTimeLine empty;
    // Without moments the forward search answers the count, 0, and the backward search -1. Neither
    // is a usable index.
    EXPECT_EQ(empty.FindMomentAtOrAfter(3), 0);
    EXPECT_EQ(empty.FindMomentAtOrBefore(3), -1);
    EXPECT_EQ(empty.FindMoment(3), -1);

    CTimeLine t;
    for (int32_t time : {10, 20, 30}) t.AddMomentScript(time, 0);
    // For 10.5 the neighbours are 10 at index 0 and 20 at index 1, giving 1 and 0. Past the last
    // moment, at 31, the forward search answers 3, which is the count, so a caller must check it
    // before using it.
    const struct {
        double x;
        int32_t atOrAfter, atOrBefore;
    } cases[] = {
        {5, 0, -1}, {10, 0, 0}, {10.5, 1, 0}, {20, 1, 1}, {29.99, 2, 1}, {30, 2, 2}, {31, 3, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.FindMomentAtOrAfter(c.x), c.atOrAfter) << c.x;
        EXPECT_EQ(t.FindMomentAtOrBefore(c.x), c.atOrBefore) << c.x;
    }
    EXPECT_EQ(t.FindMoment(20), 1);
    EXPECT_EQ(t.FindMoment(21), -1);
}

TEST(TimeLineMoments, OutsideTheMomentsAnswersNothing) {
    CTimeLine t;
    t.AddMomentScript(10, 4);
    // Index 1 equals the count and is the first one outside. The time 0 answered there could also
    // be a real moment's time, so only the empty action tells them apart.
    for (int32_t i : {-1, 1, 100}) {
        EXPECT_EQ(t.GetMomentTime(i), 0) << i;
        EXPECT_TRUE(t.GetMomentEvent(i).IsNone()) << i;
    }
    EXPECT_EQ(t.GetMomentEvent(0).script, 4);
    t.Clear();
    EXPECT_EQ(t.GetMomentCount(), 0);
    EXPECT_TRUE(t.GetMomentEvent(0).IsNone());
}

class TimeLineTable : public ::testing::Test {
protected:
    // The table is shared by the whole process, so each test starts by emptying it.
    void SetUp() override { TimeLine_Init(); }
    void TearDown() override { TimeLine_FreeAll(); }
};

TEST_F(TimeLineTable, AddedTimeLinesAreNamedByTheirIndex) {
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(TimeLine_Add(), i);
    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    EXPECT_EQ(TimeLine_Count(), 4);
    EXPECT_EQ(TimeLine_Find("__newtimeline2"), 2);
    EXPECT_EQ(TimeLine_Find("__newtimeline9"), -1);
    EXPECT_EQ(TimeLine_Find(nullptr), -1);
    EXPECT_TRUE(TimeLine_Exists(0));
    EXPECT_NE(TimeLine_Data(3), nullptr);
    EXPECT_EQ(TimeLine_Data(3)->GetMomentCount(), 0);
}

TEST_F(TimeLineTable, InvalidIndexes) {
    TimeLine_Add();
    // Only index 0 exists, so 1 is just past the end.
    for (int32_t index : {-1, 1, 1000}) {
        EXPECT_FALSE(TimeLine_Exists(index)) << index;
        EXPECT_STREQ(TimeLine_GetName(index), "<undefined>") << index;
        EXPECT_EQ(TimeLine_Data(index), nullptr) << index;
        EXPECT_FALSE(TimeLine_Delete(index)) << index;
    }
    EXPECT_EQ(TimeLine_Count(), 1);
}

TEST_F(TimeLineTable, DeletingMovesLaterTimeLinesDown) {
    for (int32_t i = 0; i < 3; ++i) TimeLine_Add();
    // The pointer is kept to show that the time line object itself moves to index 1 and is not
    // rebuilt.
    CTimeLine* last = TimeLine_Data(2);
    EXPECT_TRUE(TimeLine_Delete(1));
    EXPECT_EQ(TimeLine_Count(), 2);
    EXPECT_EQ(TimeLine_Data(1), last);
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline2");
    EXPECT_EQ(TimeLine_Find("__newtimeline1"), -1);
    // The name is made from the index at creation and does not follow later moves. The time line
    // created at 2 now sits at 1 under its old name, and the new one at 2 gets the same name.
    EXPECT_EQ(TimeLine_Add(), 2);
    EXPECT_STREQ(TimeLine_GetName(2), "__newtimeline2");  // a second one of that name
    EXPECT_EQ(TimeLine_Find("__newtimeline2"), 1);        // the first in index order
    // The remaining time lines move down after each deletion, so index 0 can be deleted three
    // times.
    EXPECT_TRUE(TimeLine_Delete(0));
    EXPECT_TRUE(TimeLine_Delete(0));
    EXPECT_TRUE(TimeLine_Delete(0));
    EXPECT_EQ(TimeLine_Count(), 0);
}

}  // namespace KW_LOCAL
}  // namespace
