// Instances on paths: starting (relative, absolute, refused), the per-step advance with speed
// factors, scale and orientation, and the four end actions.
#include <gtest/gtest.h>

#include "core/tests/testgame/TestWorld.h"
#include "sprites/Path.h"

namespace {
namespace KW_LOCAL {

class PathFollow : public ::testing::Test {
protected:
    void SetUp() override {
        Path_FreeAll();
        world.AddObject(0, "obj");
        // 0: open (0, 0)-(100, 0), length 100.
        line = Path_Add();
        Path_Get(line)->SetClosed(false);
        Path_Get(line)->AddPoint(0, 0, 100);
        Path_Get(line)->AddPoint(100, 0, 100);
        in = world.Make(0, 500, 500);
    }
    void TearDown() override { Path_FreeAll(); }

    TestWorld world{0};
    int32_t line = -1;
    CInstance* in = nullptr;
};

TEST_F(PathFollow, StartingRefusesMissingAndEmptyPathsAndNegativeScales) {
    const int32_t empty = Path_Add();
    in->StartPath(empty, 4, 1, 0, true, 0);
    EXPECT_EQ(in->m_PathIndex, -1) << "a path of length 0";
    in->StartPath(42, 4, 1, 0, true, 0);
    EXPECT_EQ(in->m_PathIndex, -1) << "no such path";
    in->StartPath(line, 4, -1, 0, true, 0);
    EXPECT_EQ(in->m_PathIndex, -1) << "a negative scale";
    EXPECT_FLOAT_EQ(in->m_PathSpeed, 4) << "the speed is kept";
    in->m_PathSpeed = 9;
    in->StartPath(-5, 1, 1, 0, true, 0);
    EXPECT_EQ(in->m_PathIndex, -5) << "a negative index only sets the index";
    EXPECT_FLOAT_EQ(in->m_PathSpeed, 9);
    EXPECT_FALSE(in->AdvancePath());
}

TEST_F(PathFollow, RelativeStartsStayPutAbsoluteOnesJumpToTheirEnd) {
    in->StartPath(line, 4, 1, 0, true, 0);
    EXPECT_FLOAT_EQ(in->m_X, 500);
    EXPECT_FLOAT_EQ(in->m_PathOriginX, 500);
    EXPECT_FLOAT_EQ(in->m_PathPosition, 0);
    in->StartPath(line, -4, 1, 0, false, 0);
    EXPECT_FLOAT_EQ(in->m_X, 100);
    EXPECT_FLOAT_EQ(in->m_Y, 0);
    EXPECT_FLOAT_EQ(in->m_PathPosition, 1);
    EXPECT_FLOAT_EQ(in->m_PathPositionPrevious, 1);
    EXPECT_FLOAT_EQ(in->m_PathOriginX, 0);
}

TEST_F(PathFollow, TheStepAdvancesBySpeedOverLengthWithPointSpeedAndScale) {
    struct Case {
        float pointSpeed, scale, expected, moved;
    };
    for (const Case& c : {Case{100, 1, 0.04f, 4}, Case{50, 1, 0.02f, 2}, Case{100, 2, 0.02f, 4}}) {
        SCOPED_TRACE(c.pointSpeed);
        Path_Get(line)->ChangePoint(0, 0, 0, c.pointSpeed);
        Path_Get(line)->ChangePoint(1, 100, 0, c.pointSpeed);
        in->SetPosition(500, 500);
        in->StartPath(line, 4, c.scale, 0, true, 0);
        in->SetSpeed(3);
        EXPECT_FALSE(in->AdvancePath());
        EXPECT_FLOAT_EQ(in->m_PathPosition, c.expected);
        EXPECT_FLOAT_EQ(in->m_X, 500 + c.moved);
        EXPECT_FLOAT_EQ(in->m_Y, 500);
        // The move became the direction; the motion itself is spent.
        EXPECT_FLOAT_EQ(in->m_Direction, 0);
        EXPECT_EQ(in->m_Speed, 0.0f);
        EXPECT_EQ(in->m_HSpeed, 0.0f);
        EXPECT_EQ(in->m_VSpeed, 0.0f);
    }
}

TEST_F(PathFollow, OrientationTurnsThePathAboutItsFirstPoint) {
    in->StartPath(line, 10, 1, 90, true, 0);
    in->AdvancePath();
    EXPECT_NEAR(in->m_X, 500, 1e-3);
    EXPECT_NEAR(in->m_Y, 490, 1e-3);
    EXPECT_NEAR(in->m_Direction, 90, 1e-3);
}

TEST_F(PathFollow, EndActions) {
    // 0: stop at the end, once.
    in->StartPath(line, 60, 1, 0, true, 0);
    EXPECT_FALSE(in->AdvancePath());
    EXPECT_TRUE(in->AdvancePath());
    EXPECT_EQ(in->m_PathIndex, -1);
    EXPECT_FLOAT_EQ(in->m_PathPosition, 1);
    EXPECT_FLOAT_EQ(in->m_X, 600);
    EXPECT_FALSE(in->AdvancePath());

    // 1: round again, keeping the overshoot.
    in->SetPosition(0, 0);
    in->StartPath(line, 60, 1, 0, true, 1);
    in->AdvancePath();
    EXPECT_TRUE(in->AdvancePath());
    EXPECT_NEAR(in->m_PathPosition, 0.2f, 1e-6);
    EXPECT_EQ(in->m_PathIndex, line);

    // 2: continue from the end: the origin moves on by end minus start.
    in->SetPosition(0, 0);
    in->StartPath(line, 60, 1, 0, true, 2);
    in->AdvancePath();
    EXPECT_TRUE(in->AdvancePath());
    EXPECT_FLOAT_EQ(in->m_PathOriginX, 100);
    EXPECT_NEAR(in->m_X, 120, 1e-3);

    // 3: reverse at the end, and forwards again at the start.
    in->SetPosition(0, 0);
    in->StartPath(line, 60, 1, 0, true, 3);
    in->AdvancePath();
    EXPECT_TRUE(in->AdvancePath());
    EXPECT_NEAR(in->m_PathPosition, 0.8f, 1e-6);
    EXPECT_FLOAT_EQ(in->m_PathSpeed, -60);
    in->AdvancePath();
    EXPECT_TRUE(in->AdvancePath());
    EXPECT_NEAR(in->m_PathPosition, 0.4f, 1e-6);
    EXPECT_FLOAT_EQ(in->m_PathSpeed, 60);
}

// Running backwards at 25 on the line from (500, 0), the fourth step lands exactly on the start:
// each end action goes on from there as from the start, not from the end.
TEST_F(PathFollow, ABackwardRunLandingExactlyOnTheStartEndsThere) {
    const struct {
        int action;
        float position, speed, originX, x;
    } kActions[] = {
        {1, 1, -25, 500, 600},  // round again: on from the end
        {2, 1, -25, 400, 500},  // continue: the origin moves back by end minus start
        {3, 0, 25, 500, 500},   // reverse: forwards from the start
    };
    for (const auto& c : kActions) {
        SCOPED_TRACE(c.action);
        in->SetPosition(500, 0);
        in->StartPath(line, -25, 1, 0, true, c.action);
        EXPECT_FLOAT_EQ(in->m_PathPosition, 1);
        for (int step = 1; step <= 3; ++step) EXPECT_FALSE(in->AdvancePath());
        EXPECT_TRUE(in->AdvancePath());
        EXPECT_FLOAT_EQ(in->m_PathPosition, c.position);
        EXPECT_FLOAT_EQ(in->m_PathSpeed, c.speed);
        EXPECT_FLOAT_EQ(in->m_PathOriginX, c.originX);
        EXPECT_FLOAT_EQ(in->m_X, c.x);
    }
}

// The last step of a 368-pixel path at 8 pixels a step moves the instance by about 0.00006 (in
// single precision the position reaches 0.99999982 one step before the end): less than the
// distance under which a speed snaps to 0. Speed, hspeed and vspeed still end at 0, so the
// instance stays where the path left it.
TEST_F(PathFollow, AStepShorterThanTheSnappingDistanceLeavesNoMotion) {
    const int32_t long_ = Path_Add();
    Path_Get(long_)->SetClosed(false);
    Path_Get(long_)->AddPoint(0, 0, 100);
    Path_Get(long_)->AddPoint(368, 0, 100);
    in->StartPath(long_, 8, 1, 0, false, 0);
    int32_t steps = 0;
    while (!in->AdvancePath() && steps < 100) ++steps;
    EXPECT_EQ(steps, 46);
    EXPECT_EQ(in->m_PathIndex, -1);
    EXPECT_FLOAT_EQ(in->m_X, 368);
    EXPECT_FLOAT_EQ(in->m_Direction, 0);
    EXPECT_EQ(in->m_Speed, 0.0f);
    EXPECT_EQ(in->m_HSpeed, 0.0f);
    EXPECT_EQ(in->m_VSpeed, 0.0f);
}

TEST_F(PathFollow, AStandingPathWithEndActionStopKeepsThePath) {
    in->StartPath(line, 0, 1, 0, true, 0);
    EXPECT_FALSE(in->AdvancePath());
    EXPECT_EQ(in->m_PathIndex, line);
    EXPECT_FLOAT_EQ(in->m_PathPosition, 0);
}

}  // namespace KW_LOCAL
}  // namespace
