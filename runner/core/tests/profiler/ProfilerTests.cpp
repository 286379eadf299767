/*
 * These tests check how the profiler gathers its data: a tree of nodes keyed by call path, the
 * totals per frame and step, and the per-frame records kept for the debugger. Push and pop move a
 * current node down and up the tree, and time is charged to a node when it is popped. Markers made
 * through the IfEnabled calls, the step brackets and the scopes count only while sampling is on.
 * Sampling is switched on by Profiler_BeginFrame, and only if a profile was requested and is not
 * paused. All of this lives in the global profiler, which the fixture frees before and after each
 * test.
 */
#include "core/tests/profiler/ProfilerFixture.h"

namespace profiler_test {
namespace {
namespace KW_LOCAL {

// Without a file name the profiler is set up but idle, and its one node is the root. The request
// is looked at when a frame begins, so the first BeginFrame samples nothing and the one after the
// request does.
TEST_F(ProfilerTest, StartInDebuggerModeKeepsFrameRecordsAndWaitsToBeAsked) {
    Profiler_Start(nullptr, 0);
    EXPECT_TRUE(g_Profiler.initialised);
    EXPECT_TRUE(g_Profiler.keepFrameRecords);
    EXPECT_FALSE(g_Profiler.dumpToFile);
    EXPECT_FALSE(g_Profiler.requested);
    EXPECT_EQ(g_Profiler.nodeCount, 1);
    EXPECT_EQ(g_Profiler.nodeCapacity, PROFILER_NODE_START);
    EXPECT_EQ(g_Profiler.stackCapacity, PROFILER_STACK_GROWTH);
    EXPECT_EQ(g_Profiler.frameRecordCapacity, PROFILER_RECORD_START);

    Profiler_BeginFrame();
    EXPECT_FALSE(g_ProfilerSampling);  // not requested
    Profiler_SetRequested(true);
    Profiler_BeginFrame();
    EXPECT_TRUE(g_ProfilerSampling);
}

// Nodes are numbered in the order they are first reached: 1 is the step, 2 the built-in under it,
// 3 the alarm, 4 the built-in under the alarm. The same built-in therefore has two nodes, while
// its second call on the same path only adds to node 2.
TEST_F(ProfilerTest, MarkersBuildATreeKeyedByCallPath) {
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    Profiler_BeginFrame();
    // A built-in (index 7) called from two different steps, twice from the first.
    Profiler_Push(PROFILE_STEP, PROFILE_HANDLE_STEP);
    Marker(PROFILE_BUILTIN, 7, 100);
    Marker(PROFILE_BUILTIN, 7, 50);
    Profiler_Pop();
    Profiler_Push(PROFILE_STEP, PROFILE_HANDLE_ALARM);
    Marker(PROFILE_BUILTIN, 7, 30);
    Profiler_Pop();

    ASSERT_EQ(g_Profiler.nodeCount, 5);
    EXPECT_EQ(Node(0).firstChild, 1);
    EXPECT_EQ(Node(1).key, Key(PROFILE_STEP, PROFILE_HANDLE_STEP));
    EXPECT_EQ(Node(1).firstChild, 2);
    // Children of one parent are chained by index: the root points to node 1, and node 1 leads on
    // to node 3.
    EXPECT_EQ(Node(1).nextSibling, 3);
    EXPECT_EQ(Node(2).key, Key(PROFILE_BUILTIN, 7));
    EXPECT_EQ(Node(2).callCount, 2u);
    EXPECT_EQ(Node(2).totalTime, 150u);
    // The step spent no time of its own, so its total is just that of the calls inside it, 100 +
    // 50.
    EXPECT_EQ(Node(1).totalTime, 150u);
    EXPECT_EQ(Node(3).key, Key(PROFILE_STEP, PROFILE_HANDLE_ALARM));
    EXPECT_EQ(Node(3).firstChild, 4);
    EXPECT_EQ(Node(4).key, Key(PROFILE_BUILTIN, 7));
    EXPECT_EQ(Node(4).callCount, 1u);
    EXPECT_EQ(Node(4).totalTime, 30u);
    // Equal numbers of pushes and pops lead back to the root with an empty stack.
    EXPECT_EQ(g_Profiler.currentNode, 0);
    EXPECT_EQ(g_Profiler.stackCount, 0);
}

// The name 0x71234567 is cut to 0x1234567. Without the mask its top digit would run into the 4
// bits that hold the category.
TEST_F(ProfilerTest, TheKeyKeepsTheLowTwentyEightBitsOfTheName) {
    Profiler_Start(nullptr, 0);
    Profiler_Push(PROFILE_CODE, 0x1234567 | 0x70000000);
    EXPECT_EQ(Node(1).key, Key(PROFILE_CODE, 0x1234567));
    Profiler_Pop();
}

// Profiler_Push itself does not ask whether sampling is on, so no frame is needed here. The first
// loop builds a chain of 25 nodes, the second 200 siblings under the root.
TEST_F(ProfilerTest, DeepNestingGrowsTheStackAndManyChildrenGrowTheNodes) {
    Profiler_Start(nullptr, 0);
    for (int32_t i = 0; i < 25; ++i) Profiler_Push(PROFILE_CODE, i);
    EXPECT_EQ(g_Profiler.stackCount, 25);
    EXPECT_EQ(g_Profiler.stackCapacity, 30);
    for (int32_t i = 0; i < 25; ++i) Profiler_Pop();
    EXPECT_EQ(g_Profiler.currentNode, 0);

    for (int32_t i = 0; i < 200; ++i) {
        Profiler_Push(PROFILE_BUILTIN, i);
        Profiler_Pop();
    }
    // The root, 25 nested nodes and 200 siblings make 226, so the last sibling is at index 225.
    // Growing may move the array, so a reference from Node() should not be held across a push.
    EXPECT_EQ(g_Profiler.nodeCount, 226);
    EXPECT_EQ(g_Profiler.nodeCapacity, 256);
    EXPECT_EQ(Node(225).key, Key(PROFILE_BUILTIN, 199));
}

// With an empty stack there is nothing to close, so the pop must neither move the current node nor
// count a call on the root.
TEST_F(ProfilerTest, APopWithoutItsPushChangesNothing) {
    Profiler_Start(nullptr, 0);
    Profiler_Pop();
    EXPECT_EQ(g_Profiler.stackCount, 0);
    EXPECT_EQ(g_Profiler.currentNode, 0);
    EXPECT_EQ(Node(0).callCount, 0u);
}

TEST_F(ProfilerTest, TheProfilersOwnTimeIsLeftOutAndReportedForPacing) {
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    // Set after Profiler_Start, so from here on each reading moves time by 10 and the profiler's
    // own cost becomes visible.
    g_Tick = 10;  // every clock reading costs 10 microseconds
    Profiler_BeginFrame();
    const uint64_t frameStart = g_Profiler.frameStart;
    for (int i = 0; i < 3; ++i) {
        Profiler_Push(PROFILE_BUILTIN, 1);
        Profiler_Pop();
    }
    // Each push took one tick between its two readings.
    EXPECT_EQ(g_Profiler.overhead, 30);
    // Push: start = t1 - overhead; pop one reading later: the pop's tick is all that counts.
    EXPECT_EQ(Node(1).totalTime, 30u);
    // Read directly, because calling the clock would move it on. This is the time that the next
    // reading, made by EndFrame, will answer.
    const uint64_t end = g_Now;
    Profiler_EndFrame();
    EXPECT_EQ(g_Profiler.frameTotal, static_cast<int64_t>(end - frameStart - 30));
    Profiler_BeginFrame();
    // Beginning a frame hands the finished frame's overhead over for pacing and starts the new
    // count at zero.
    EXPECT_EQ(Profiler_LastFrameOverhead(), 30);
    EXPECT_EQ(g_Profiler.overhead, 0);
}

// The frames last 400 and 600 microseconds, 1000 in total. The second total runs from one frame's
// start to the next, 400 + 100 = 500, so two frames give only one such interval.
TEST_F(ProfilerTest, AFrameWithoutMarkersStillCounts) {
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    Profiler_BeginFrame();
    Advance(400);
    Profiler_EndFrame();
    Advance(100);
    Profiler_BeginFrame();
    Advance(600);
    Profiler_EndFrame();
    EXPECT_EQ(g_Profiler.frameCount, 2);
    EXPECT_EQ(g_Profiler.frameTotal, 1000);
    EXPECT_EQ(g_Profiler.frameToFrameTotal, 500);
}

// Stopping takes effect in the middle of a frame, resuming only at a frame's start. This way a
// frame is not counted with part of its markers missing.
TEST_F(ProfilerTest, PausingStopsMarkersAtOnceAndTheyResumeAtTheNextFrameAfterUnpausing) {
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    Profiler_BeginFrame();
    Marker(PROFILE_BUILTIN, 1, 10);
    Profiler_SetPaused(true);
    EXPECT_FALSE(g_ProfilerSampling);
    Marker(PROFILE_BUILTIN, 2, 10);
    Profiler_EndFrame();
    EXPECT_EQ(g_Profiler.nodeCount, 2);
    // The frame was cut short by the pause, so its end does not count it. The node made before the
    // pause stays in the tree.
    EXPECT_EQ(g_Profiler.frameCount, 0);

    Profiler_BeginFrame();  // still paused
    EXPECT_FALSE(g_ProfilerSampling);
    Profiler_SetPaused(false);
    // Sampling is still off although the pause is over, because no new frame has begun; the marker
    // leaves no node.
    Marker(PROFILE_BUILTIN, 2, 10);
    EXPECT_EQ(g_Profiler.nodeCount, 2);
    Profiler_BeginFrame();
    EXPECT_TRUE(g_ProfilerSampling);
    Marker(PROFILE_BUILTIN, 2, 10);
    EXPECT_EQ(g_Profiler.nodeCount, 3);

    // Withdrawing the request stops sampling at once, just as pausing does.
    Profiler_SetRequested(false);
    EXPECT_FALSE(g_ProfilerSampling);
}

// The step brackets push a marker of their own as well as adding to the step totals. That marker
// is node 1 and covers 70 + 30 = 100 microseconds, and the built-in inside it is node 2.
TEST_F(ProfilerTest, TheStepIsMarkedAndTimed) {
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    Profiler_BeginFrame();
    Profiler_BeginStep();
    Marker(PROFILE_BUILTIN, 3, 70);
    Advance(30);
    Profiler_EndStep();
    Profiler_EndFrame();
    EXPECT_EQ(g_Profiler.stepTotal, 100);
    EXPECT_EQ(g_Profiler.lastStepTime, 100);
    EXPECT_EQ(Node(1).key, Key(PROFILE_STEP, PROFILE_DO_A_STEP));
    EXPECT_EQ(Node(1).totalTime, 100u);
    EXPECT_EQ(Node(2).totalTime, 70u);
}

// No profile was requested, so BeginFrame leaves sampling off. Both brackets then have to skip
// their marker as well as their timing.
TEST_F(ProfilerTest, StepBracketsDoNothingWhileNotSampling) {
    Profiler_Start(nullptr, 0);
    Profiler_BeginFrame();
    Profiler_BeginStep();
    Profiler_EndStep();
    EXPECT_EQ(g_Profiler.nodeCount, 1);
    EXPECT_EQ(g_Profiler.stepTotal, 0);
}

// A frame's record is 3 words plus 3 for each node, here 3 + 3 * 3 = 12. The frame time is 40 + 60
// = 100, and the 60 spent outside the markers appears in neither of the two marked nodes.
TEST_F(ProfilerTest, FrameRecordsHoldEachNodesTimeInTheFrame) {
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    Profiler_BeginFrame();
    Profiler_Push(PROFILE_STEP, PROFILE_DRAW_ROOM);
    Marker(PROFILE_BUILTIN, 5, 40);
    Profiler_Pop();
    Advance(60);
    Profiler_EndFrame();

    const uint32_t* r = g_Profiler.frameRecords;
    ASSERT_EQ(g_Profiler.frameRecordCount, 3 + 3 * 3);
    EXPECT_EQ(r[0], 100u);  // frame time
    EXPECT_EQ(r[1], 0u);    // no step this frame
    EXPECT_EQ(r[2], 3u);
    // root, [DrawRoom], built-in 5: id, time in frame, next sibling << 16 | first child.
    EXPECT_EQ(r[3], 0u);
    // The upper half is 0xffff because the root has no sibling, and the lower half names node 1 as
    // its child.
    EXPECT_EQ(r[5], (0xffffu << 16) | 1u);
    // A step's id is offset, giving 600012 here, while a built-in such as 5 keeps its plain index.
    // This keeps the two kinds apart in a single word.
    EXPECT_EQ(r[6], 6u * 100000u + 12u);
    EXPECT_EQ(r[7], 40u);
    EXPECT_EQ(r[8], (0xffffu << 16) | 2u);
    EXPECT_EQ(r[9], 5u);
    EXPECT_EQ(r[10], 40u);
    EXPECT_EQ(r[11], 0xffffffffu);
    // Emptied once recorded; otherwise the next frame's record would count this time again.
    EXPECT_EQ(Node(1).frameTime, 0);  // taken into the record

    Profiler_BeginFrame();
    Profiler_EndFrame();  // a frame after it: three more words and the nodes again
    // Nodes stay in the tree and are written for each frame even if they were not called, so an
    // empty frame also adds 12 words.
    EXPECT_EQ(g_Profiler.frameRecordCount, 24);
}

// The 300 built-ins and the root make 301 nodes, so each frame adds 3 + 3 * 301 = 906 words. The
// later frames push no markers but record the whole tree all the same.
TEST_F(ProfilerTest, FrameRecordsGrowByDoubling) {
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    for (int32_t i = 0; i < 300; ++i) Marker(PROFILE_BUILTIN, i, 1);  // before any frame: not sampled
    EXPECT_EQ(g_Profiler.nodeCount, 1);
    Profiler_BeginFrame();
    for (int32_t i = 0; i < 300; ++i) Marker(PROFILE_BUILTIN, i, 1);
    int32_t frames = 0;
    // Goes on while one more record fits in the starting capacity. The EndFrame after the loop is
    // then the first that has to grow the array, and one doubling is enough.
    while (g_Profiler.frameRecordCount + 3 + 3 * 301 <= PROFILER_RECORD_START) {
        Profiler_EndFrame();
        Profiler_BeginFrame();
        ++frames;
    }
    Profiler_EndFrame();
    ++frames;
    EXPECT_EQ(g_Profiler.frameRecordCapacity, 2 * PROFILER_RECORD_START);
    EXPECT_EQ(g_Profiler.frameRecordCount, frames * (3 + 3 * 301));
}

// Starting the profiler installs the code hooks and freeing it removes them. A null push hook is
// thus the sign that no profiler is running.
TEST_F(ProfilerTest, BytecodeRunsAreMarkedThroughTheCodeHooksWhileStarted) {
    EXPECT_EQ(g_CodeProfilerHooks.push, nullptr);
    Profiler_Start(nullptr, 0);
    ASSERT_NE(g_CodeProfilerHooks.push, nullptr);
    Profiler_SetRequested(true);
    Profiler_BeginFrame();
    // The hook takes only the code's index; the key shows that it is filed under the code
    // category.
    g_CodeProfilerHooks.push(42);
    Advance(5);
    g_CodeProfilerHooks.pop();
    EXPECT_EQ(Node(1).key, Key(PROFILE_CODE, 42));
    EXPECT_EQ(Node(1).totalTime, 5u);
    Profiler_Free();
    EXPECT_EQ(g_CodeProfilerHooks.push, nullptr);
    EXPECT_FALSE(g_Profiler.initialised);
}

// The scope pushes when it is made and pops when it is destroyed, so the 9 microseconds have to
// pass inside the inner braces. The first scope comes before any sampled frame and leaves no node.
TEST_F(ProfilerTest, AStepScopeMarksOnlyWhileSampling) {
    Profiler_Start(nullptr, 0);
    { ProfileScope scope(PROFILE_GRAPHICS_FLUSH); }
    EXPECT_EQ(g_Profiler.nodeCount, 1);
    Profiler_SetRequested(true);
    Profiler_BeginFrame();
    {
        ProfileScope scope(PROFILE_GRAPHICS_FLUSH);
        Advance(9);
    }
    EXPECT_EQ(Node(1).key, Key(PROFILE_STEP, PROFILE_GRAPHICS_FLUSH));
    EXPECT_EQ(Node(1).totalTime, 9u);
}

// After a reset the root is still there but has no child, and it is the current node again, so the
// next push starts a new tree from node 1.
TEST_F(ProfilerTest, ResetStartsTheTreeAndTotalsAgain) {
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    Profiler_BeginFrame();
    Marker(PROFILE_BUILTIN, 1, 10);
    Profiler_EndFrame();
    Profiler_Reset();
    EXPECT_EQ(g_Profiler.frameCount, 0);
    EXPECT_EQ(g_Profiler.frameTotal, 0);
    EXPECT_EQ(g_Profiler.nodeCount, 1);
    EXPECT_EQ(Node(0).key, 0u);
    EXPECT_EQ(Node(0).firstChild, -1);
    EXPECT_EQ(g_Profiler.currentNode, 0);
}

// Steps 0 to 26 have names. The cases take both ends of that range and the index just outside
// each, where the answer is null and not a placeholder text.
TEST_F(ProfilerTest, StepNamesByIndex) {
    const struct {
        int32_t step;
        const char* name;
    } cases[] = {{0, "HandleCollision"}, {2, "Compute_BoundingBox"}, {11, "ParticleSystem_UpdateAll"},
                 {21, "DoAStep"}, {26, "End_Frame"}, {27, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        const char* name = Profiler_StepName(c.step);
        if (c.name)
            EXPECT_STREQ(name, c.name) << c.step;
        else
            EXPECT_EQ(name, nullptr) << c.step;
    }
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace profiler_test
