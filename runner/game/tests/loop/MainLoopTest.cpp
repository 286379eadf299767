// Frame pacing and the clock: the wait a frame asks for, the sleep plan, and 60 frames at room
// speed 30 asking for about two seconds of waiting.
#include <numeric>

#include "core/Profiler.h"
#include "game/Timing.h"
#include "game/tests/loop/GameFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using spine_test::GameTest;

// The speed is in frames per second; elapsed and wait are in microseconds.
struct WaitCase {
    int32_t speed;
    int64_t elapsed;
    int64_t wait;
};

TEST(FrameWait, BudgetMinusElapsedClampedToZeroAndOneSecond) {
    // The budget is 1000000 divided by the speed, rounded down: 60 gives 16666, and less 16000
    // that leaves 666. At 30 the budget is 33333, so 40000 elapsed would give -6667 and is raised
    // to 0. Elapsed time of -5000000 at speed 1 would ask for 6000000 and is cut to 1000000.
    const WaitCase cases[] = {
        {30, 0, 33333},       {30, 40000, 0},  {60, 16000, 666}, {30, 33333, 0},
        {1, -5000000, 1000000},  // a clock jump: capped at one second
        {1, 0, 1000000},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.elapsed);
        EXPECT_EQ(Run_FrameWait(c.speed, c.elapsed), c.wait);
    }
}

// The request and the total are in microseconds, the margin and the timer part in milliseconds.
struct SleepCase {
    int64_t microseconds;
    int32_t margin;
    int64_t total;
    int64_t timerMs;
};

TEST(TimingSleep, PlanCapsAtThreeSecondsAndSleepsAllButTheMargin) {
    // The timer part is the capped total in milliseconds less the margin, and not below 0. So
    // 3500000 becomes 3000000 and 3000 - 10 = 2990, while 8000 is shorter than the margin of 10
    // and leaves the timer nothing. A negative request counts as 0.
    const SleepCase cases[] = {
        {3500000, 10, 3000000, 2990}, {8000, 10, 8000, 0}, {0, 10, 0, 0},
        {-5, 10, 0, 0},               {25000, 10, 25000, 15}, {25000, 0, 25000, 25},
    };
    for (const SleepCase& c : cases) {
        SCOPED_TRACE(c.microseconds);
        const SleepPlan plan = Timing_PlanSleep(c.microseconds, c.margin);
        EXPECT_EQ(plan.microseconds, c.total);
        EXPECT_EQ(plan.timerMilliseconds, c.timerMs);
    }
}

struct CountingMessages : IInputHooks {
    int32_t pumped = 0;
    bool ProcessMessages() override {
        ++pumped;
        return true;
    }
};

TEST(TimingSleep, ClockAdvancesAcrossAShortSleepWhileMessagesArePumped) {
    CountingMessages messages;
    Hooks_SetInput(&messages);
    const uint64_t before = Timing_Time();
    Timing_Sleep(2000);
    // Just a lower bound is checked, as the system may wake the thread later than asked.
    EXPECT_GE(Timing_Time() - before, 2000u);
    EXPECT_GE(messages.pumped, 1);
    // The hook is a local object, so it has to be taken out before the test returns or the
    // registered pointer would outlive it.
    Hooks_SetInput(nullptr);
}

class MainLoop : public GameTest {};

TEST_F(MainLoop, SixtyFramesAtSpeedThirtyAskForAboutTwoSeconds) {
    DataFileWriter w;
    w.AddObject(Object("o", {{kEventStep, 0}}));
    Room r;
    r.speed = 30;
    r.instances = {Inst(0, 100001)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    // Start's lines are dropped, so the count of 60 below is exactly one step event per frame.
    spine_test::Log().clear();
    // Run_Frame returns the room speed it worked with.
    for (int f = 0; f < 60; ++f) EXPECT_EQ(Run_Frame(), 30);
    ASSERT_EQ(graphics_.waits.size(), 60u);
    // The 64-bit start value makes accumulate add in 64 bits, whatever type the list holds.
    const int64_t total = std::accumulate(graphics_.waits.begin(), graphics_.waits.end(), int64_t{0});
    // The work of a frame is counted against its budget, so the sum stays just under 2 s.
    EXPECT_LE(total, 2000000);
    // Sixty budgets of 33333 make 1999980. The lower bound allows the frames 199980 microseconds
    // of work in total, about 3333 each, before the test fails on a slow machine.
    EXPECT_GE(total, 1800000);
    EXPECT_EQ(spine_test::Log().size(), 60u);
    EXPECT_EQ(graphics_.presented, 60);
}

TEST_F(MainLoop, RoomSpeedBelowOneIsCorrectedInTheRoom) {
    DataFileWriter w;
    Room r;
    r.speed = 0;
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    // A speed of 0 has no usable budget, so the frame works with 1 and writes that back into the
    // room. The budget is then 1000000, which is the figure the wait below is measured from.
    EXPECT_EQ(Run_Frame(), 1);
    EXPECT_EQ(Run_CurrentRoom()->m_Speed, 1);
    EXPECT_EQ(graphics_.waits.back(), 1000000 - g_FrameTiming.elapsed);
}

TEST_F(MainLoop, EndCodeStopsTheLoop) {
    DataFileWriter w;
    w.AddRoom(Room{});
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    Game_EndRequest();
    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_FALSE(Run_IsRunning());
    // The frame that ends the game is still shown (its code is below 0); the loop then leaves
    // at once.
    EXPECT_EQ(graphics_.presented, 1);
    // The loop must return without running a frame; one more frame would raise the presented count
    // to 2.
    Run_Loop();
    EXPECT_EQ(graphics_.presented, 1);
}

// The answer comes from a flag, so a test can start the game first and announce the change
// afterwards.
struct GameChange : IRunnerHooks {
    bool pending = false;
    bool GameChangePending() override { return pending; }
};

TEST_F(MainLoop, AGameChangeTurnsTheCodeIntoAbortAfterTheFrame) {
    DataFileWriter w;
    w.AddRoom(Room{});
    w.AddRoom(Room{});
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    GameChange change;
    Hooks_SetRunner(&change);
    change.pending = true;
    // A room request is pending as well, to show which one wins: the code becomes -400 and the
    // current room stays 0.
    Room_GotoRequest(1);
    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_EQ(RoomChangeCode, -400);
    EXPECT_FALSE(Run_IsRunning());
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
    Hooks_SetRunner(nullptr);
}

struct FailingExtensions : INetworkHooks {
    bool RunExtensionInit() override { return false; }
};

TEST_F(MainLoop, FailedExtensionInitialisationRunsFramesWithoutARoom) {
    DataFileWriter w;
    w.AddObject(Object("o", {{kEventCreate, 0}}));
    Room r;
    r.instances = {Inst(0, 100001)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    FailingExtensions extensions;
    // Installed before Start, since that is where the result of the extension initialisation is
    // acted on.
    Hooks_SetNetwork(&extensions);
    // Start still reports success; the failure shows as a missing room and an empty log, because
    // the instance in the room is never created.
    ASSERT_TRUE(Start());
    EXPECT_EQ(Run_CurrentRoom(), nullptr);
    EXPECT_TRUE(spine_test::Log().empty());
    // Without a room there is no room speed to read, and the frame is paced at 60.
    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_TRUE(Run_IsRunning());
    EXPECT_EQ(graphics_.waits.back(), Run_FrameWait(60, g_FrameTiming.elapsed));
    Hooks_SetNetwork(nullptr);
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

// The node reached from `parent` through a child with the key; -1 when there is none.
int32_t ChildWithKey(int32_t parent, uint32_t key) {
    // Children form a linked list through nextSibling, and a negative index ends it. A parent
    // without children has a negative firstChild, so the loop body is skipped.
    for (int32_t n = g_Profiler.nodes[parent].firstChild; n >= 0; n = g_Profiler.nodes[n].nextSibling) {
        if (g_Profiler.nodes[n].key == key) return n;
    }
    return -1;
}

// The kind sits in the top four bits and the step number in the low 28, so the number must stay
// below 2 to the power 28 or it would spill into the kind.
uint32_t StepKey(int32_t step) { return static_cast<uint32_t>(PROFILE_STEP) << 28 | static_cast<uint32_t>(step); }

TEST_F(MainLoop, EveryFrameIsProfiledWithItsWaitAndItsStep) {
    DataFileWriter w;
    w.AddObject(Object("o", {{kEventStep, 0}}));
    Room r;
    r.instances = {Inst(0, 100001)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    // Started after the game, so the work of starting it is not part of any profiled frame.
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    for (int f = 0; f < 3; ++f) Run_Frame();

    EXPECT_EQ(g_Profiler.frameCount, 3);
    EXPECT_FALSE(g_Profiler.inFrame);
    const int32_t wait = ChildWithKey(0, StepKey(PROFILE_ROOM_SPEED_SYNC));
    const int32_t step = ChildWithKey(0, StepKey(PROFILE_DO_A_STEP));
    // Asserted rather than expected, because -1 would index outside the nodes just below.
    ASSERT_GE(wait, 0);
    ASSERT_GE(step, 0);
    // Repeated calls add up in one node under the root: three frames give one node with a count of
    // 3, not three siblings.
    EXPECT_EQ(g_Profiler.nodes[wait].callCount, 3u);
    EXPECT_EQ(g_Profiler.nodes[step].callCount, 3u);
    // The step is part of the frame.
    EXPECT_LE(g_Profiler.stepTotal, g_Profiler.frameTotal);
    Profiler_Free();
}

TEST_F(MainLoop, AFrameThatStopsTheGameBeforeItsStepStillEndsItsProfile) {
    DataFileWriter w;
    w.AddRoom(Room{});
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    // Cleared directly, without an end request, so that Run_Frame finds the game stopped before it
    // reaches the step.
    g_RunState.running = false;
    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_EQ(g_Profiler.frameCount, 1);
    EXPECT_FALSE(g_Profiler.inFrame);
    // The frame is counted and closed although no step was entered, so there is no step node to
    // find.
    EXPECT_EQ(ChildWithKey(0, StepKey(PROFILE_DO_A_STEP)), -1);
    Profiler_Free();
}

}  // namespace KW_LOCAL
}  // namespace
