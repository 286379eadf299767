// Running time lines in the step: moments passed forward and backward, looping, positions that
// moments or scripts change, and the instances and states that are left alone.
#include <string>

#include "game/tests/timelines/TimeLineFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using Lines = std::vector<std::string>;

// Plays time lines on a single instance and checks which moments ran, through the event log, and
// where the position ended. StartWith builds and starts a game with the wanted moments, Run sets
// the instance's time-line fields, and then either DoAStep makes a whole step or HandleTimeLines
// advances the time lines alone. Moments run from the old position, which is included, to the new
// one, which is not. Tests that need more than the log replace the event callback to look at or
// change state while a moment runs.
constexpr int32_t ID = 100001;

class TimeLineRun : public timeline_test::TimeLineGameTest {
protected:
    // One object without events, one instance of it, and time line 0 with moments at the
    // given times, each running the logging event code.
    bool StartWith(std::initializer_list<int32_t> times) {
        DataFileWriter w;
        w.AddObject(Object("o", {}));
        Room r;
        r.instances = {Inst(0, ID)};
        w.AddRoom(r);
        TimeLine line{"tl", {}};
        for (int32_t t : times) line.moments.push_back(TimeLineMoment{t, {spine_test::CODE_EVENT}});
        w.AddTimeLine(line);
        std::vector<uint8_t> bytes;
        std::string error;
        DataFileLayout layout;
        // The order is fixed: building records the chunk's place, and loading fills g_GameData,
        // which the time-line loader below reads.
        if (!w.Build(bytes, &error, &layout) || !Load(bytes) || !Room_LoadFromGameData()) return false;
        const ChunkPlace* place = layout.Chunk("TMLN");
        if (!place || !TimeLine_Load(g_GameData.view, DataChunk{place->bodyOffset, place->length})) return false;
        if (!TimeLine_Prepare() || !Start()) return false;
        // Drops what starting the game logged, so that tests see only their own moments.
        TakeLog();
        return true;
    }
    CInstance* Instance() { return InstanceMap_Find(ID); }
    // Writes the fields directly, as if a script had set them. The previous position and the
    // destroyed and deactivated flags are not touched, so they carry over from earlier use.
    void Run(float position, float speed, bool loop = false) {
        Instance()->m_TimelineIndex = 0;
        Instance()->m_TimelinePosition = position;
        Instance()->m_TimelineSpeed = speed;
        Instance()->m_TimelineRunning = 1;
        Instance()->m_TimelineLoop = loop ? 1 : 0;
    }
    // The log line expected for a moment; time 10 gives "E100000.10:100001".
    static std::string Moment(int32_t time) { return "E100000." + std::to_string(time) + ":" + std::to_string(ID); }
};

TEST_F(TimeLineRun, ForwardRunsTheMomentsFromThePositionUpToTheNext) {
    ASSERT_TRUE(StartWith({10, 20, 30}));
    // The first step goes from 5 to 15 and passes 10, the second from 15 to 25 and passes 20.
    Run(5, 10);
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(10)}));
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 15);
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(20)}));
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 25);
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePrevious, 15);
}

TEST_F(TimeLineRun, BackwardRunsTheMomentsDownFromThePosition) {
    ASSERT_TRUE(StartWith({10, 20, 30}));
    // Going down, 25 to 15 passes 20, and 15 to 5 passes 10.
    Run(25, -10);
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(20)}));
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 15);
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(10)}));
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 5);
}

TEST_F(TimeLineRun, AMomentAtThePositionReachedRunsInTheNextStep) {
    ASSERT_TRUE(StartWith({10, 20, 30}));
    // The first step covers 0 up to but not including 10, so nothing runs. The second starts at 10
    // and runs that moment, but leaves 20 for the step after. This keeps a moment on the border
    // from running twice.
    Run(0, 10);
    DoAStep();
    EXPECT_TRUE(TakeLog().empty());
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(10)}));
}

TEST_F(TimeLineRun, ABigStepRunsEveryMomentPassedInOrder) {
    ASSERT_TRUE(StartWith({10, 20, 30}));
    Run(0, 100);
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(10), Moment(20), Moment(30)}));
    // The starting position counts going backward too, so 30 runs first, and the moments come in
    // falling order.
    Run(30, -100);
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(30), Moment(20), Moment(10)}));
}

TEST_F(TimeLineRun, TheMomentContextNamesTheTimeLineAndTime) {
    ASSERT_TRUE(StartWith({10}));
    // Values no time line would set here, so that the checks at the end can tell that the context
    // was restored.
    g_EventContext = EventContext{3, 4, 5, 0};
    EventContext seen;
    // Copies the context while the moment runs, as it is put back before HandleTimeLines returns.
    spine_test::OnEvent() = [&](CInstance*, int32_t, int32_t) { seen = g_EventContext; };
    Run(10, 1);
    HandleTimeLines();
    EXPECT_EQ(seen.type, EVENT_TIMELINE_MOMENT);
    EXPECT_EQ(seen.number, 10);
    EXPECT_EQ(seen.object, 0);
    EXPECT_EQ(g_EventContext.type, 3);
    EXPECT_EQ(g_EventContext.number, 4);
    EXPECT_EQ(g_EventContext.object, 5);
}

TEST_F(TimeLineRun, LoopingForwardGoesBackToZero) {
    ASSERT_TRUE(StartWith({0, 10}));
    // The position would become 11, past the last moment, so it goes to 0. The overshoot is not
    // carried over, and the moment at 0 runs in the next step because a step includes its start.
    Run(10, 1, true);
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(10)}));
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 0);
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(0)}));
}

TEST_F(TimeLineRun, LoopingBackwardGoesToTheLastMoment) {
    ASSERT_TRUE(StartWith({0, 10}));
    // The position would become -1, before the first moment, so it goes to 10, the time of the
    // last one.
    Run(0, -1, true);
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(0)}));
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 10);
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(10)}));
}

TEST_F(TimeLineRun, APositionAMomentStoresIsKept) {
    ASSERT_TRUE(StartWith({10, 20, 30}));
    // Without the callback this step would end at 15. The value stored by the moment has to win,
    // while the previous position still records the 5 the step began with.
    spine_test::OnEvent() = [](CInstance* self, int32_t, int32_t) { self->m_TimelinePosition = 0; };
    Run(5, 10);
    DoAStep();
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 0);
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePrevious, 5);
}

TEST_F(TimeLineRun, AtSpeedZeroAScriptsJumpForwardRunsTheMomentsSkipped) {
    ASSERT_TRUE(StartWith({10, 20, 30}));
    // With no speed, movement is found by comparing the position with the previous one. The first
    // step settles both at 5; after the jump to 25 the moments at 10 and 20 lie between them, and
    // 30 does not. The last step finds no difference and runs nothing.
    Run(5, 0);
    DoAStep();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 5);
    Instance()->m_TimelinePosition = 25;  // as a script sets timeline_position
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(10), Moment(20)}));
    DoAStep();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(TimeLineRun, InstancesThatDoNotRunATimeLineAreLeftAlone) {
    ASSERT_TRUE(StartWith({10}));
    const struct {
        const char* what;
        void (*set)(CInstance*);
    } cases[] = {
        {"not running", [](CInstance* i) { i->m_TimelineRunning = 0; }},
        {"no time line", [](CInstance* i) { i->m_TimelineIndex = -1; }},
        {"unknown time line", [](CInstance* i) { i->m_TimelineIndex = 7; }},
        {"destroyed", [](CInstance* i) { i->m_MarkedDestroyed = 1; }},
        {"deactivated", [](CInstance* i) { i->m_Deactivated = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Run(5, 10);
        c.set(Instance());
        HandleTimeLines();
        EXPECT_TRUE(TakeLog().empty());
        EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 5);
        // Run does not reset these two flags, so they would leak into the following case.
        Instance()->m_MarkedDestroyed = 0;
        Instance()->m_Deactivated = 0;
    }
}

TEST_F(TimeLineRun, AnEmptyTimeLineLeavesThePosition) {
    ASSERT_TRUE(StartWith({10}));
    TimeLine_Data(0)->Clear();
    Run(5, 10);
    HandleTimeLines();
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 5);
}

TEST_F(TimeLineRun, WhileARoomChangeIsPendingPositionsAdvanceButNoMomentRuns) {
    ASSERT_TRUE(StartWith({10, 20, 30}));
    Run(5, 10);
    // Room 0 counts as a pending change and -1 as none, so the value is put back before anything
    // else runs.
    RoomChangeCode = 0;
    HandleTimeLines();
    RoomChangeCode = -1;
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 15);
}

TEST_F(TimeLineRun, AMomentThatDeletesItsTimeLineEndsTheRun) {
    ASSERT_TRUE(StartWith({10, 20, 30}));
    // The time line disappears while its moments are being run, so the run may not go on to 20 and
    // 30 through it. The position still gets the full step, 0 to 100.
    spine_test::OnEvent() = [](CInstance*, int32_t, int32_t) { TimeLine_Delete(0); };
    Run(0, 100);
    HandleTimeLines();
    EXPECT_EQ(TakeLog(), (Lines{Moment(10)}));
    EXPECT_EQ(TimeLine_Count(), 0);
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 100);
}

TEST_F(TimeLineRun, ScriptMomentsRunTheScript) {
    ASSERT_TRUE(StartWith({}));
    // A script index no script has: the moment is passed to the script table, which answers
    // that nothing ran, and the step goes on.
    TimeLine_Data(0)->AddMomentScript(10, 55);
    Run(5, 10);
    HandleTimeLines();
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 15);
}

TEST_F(TimeLineRun, TheStepAdvancesTimeLinesOnlyWhenAnInstanceRunsOne) {
    ASSERT_TRUE(StartWith({10}));
    Run(5, 10);
    // Run has just switched the time line on, so it is switched off again for the first step.
    // Switched on once more, the second step goes from 5 to 15 and passes 10.
    Instance()->m_TimelineRunning = 0;
    DoAStep();
    EXPECT_FLOAT_EQ(Instance()->m_TimelinePosition, 5);
    Instance()->m_TimelineRunning = 1;
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{Moment(10)}));
}

}  // namespace KW_LOCAL
}  // namespace
