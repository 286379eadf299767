// The linear and potential planners: directions, single steps, blocked goals, turning on the
// spot, the settings' clamps, and the path searches that leave the instance where it was.
#include <cmath>

#include "sprites/tests/motion/MotionWorld.h"

namespace {
namespace KW_LOCAL {

using MotionPlanning = MotionWorld;

// The screen's y grows downwards, so a point below, (0, 10), is at 270 and one above at 90. The
// sign check is there because -0.0 would pass the comparison with 0 and still be a negative zero.
TEST(MotionDirection, DegreesCounterClockwiseWithYDown) {
    struct Case {
        float x, y, degrees;
    };
    for (const Case& c : {Case{0, 10, 270}, Case{10, 0, 0}, Case{0, -10, 90}, Case{-10, 0, 180}, Case{0, 0, 0},
                          Case{10, -10, 45}, Case{-10, 10, 225}}) {
        const float d = Motion_DirectionTo(0, 0, c.x, c.y);
        EXPECT_NEAR(d, c.degrees, 1e-4) << c.x << "," << c.y;
        EXPECT_FALSE(std::signbit(d)) << c.x << "," << c.y;
    }
}

TEST_F(MotionPlanning, ALinearStepLandsOnANearGoalOrMovesOneStep) {
    CInstance* in = Mover(0, 0);
    // The distance 3 is within the step of 5, so the mover lands exactly on the goal and the
    // answer is true. The next goal is 6 beyond what its step of 4 can reach: it moves 4 down and
    // answers false.
    EXPECT_TRUE(Motion_LinearStep(in, 3, 0, 5, MOTION_OBSTACLES_ALL, false));
    EXPECT_FLOAT_EQ(in->m_X, 3);
    EXPECT_FALSE(Motion_LinearStep(in, 3, 10, 4, MOTION_OBSTACLES_ALL, false));
    EXPECT_FLOAT_EQ(in->m_Y, 4);
    EXPECT_FLOAT_EQ(in->m_Direction, 270);
    // Standing on the goal: true, nothing changes, the direction included.
    in->SetDirection(123);
    EXPECT_TRUE(Motion_LinearStep(in, 3, 4, 4, MOTION_OBSTACLES_ALL, false));
    EXPECT_FLOAT_EQ(in->m_Direction, 123);
}

TEST_F(MotionPlanning, ABlockedStepStaysPutButAGoalWithinReachStillAnswersTrue) {
    CInstance* in = Mover(0, 0);
    // The mover is 4 pixels wide. At the goal x 3 it would cover 3 to 6 and meet the wall's edge
    // at 6, so it stays, yet the answer is true because the goal was within the step.
    Wall(6, -20, 10, 40);
    EXPECT_TRUE(Motion_LinearStep(in, 3, 0, 5, MOTION_OBSTACLES_ALL, false));
    EXPECT_FLOAT_EQ(in->m_X, 0) << "the goal itself is blocked";
    EXPECT_FALSE(Motion_LinearStep(in, 50, 0, 5, MOTION_OBSTACLES_ALL, false));
    EXPECT_FLOAT_EQ(in->m_X, 0);
}

TEST_F(MotionPlanning, ObstaclesAreSolidInstancesAllInstancesOrOneObject) {
    CInstance* in = Mover(0, 0);
    // This wall is not solid, so it only stops the mover when all instances are checked or its
    // object is named.
    Wall(6, -20, 10, 40, false);
    struct Case {
        int32_t object;
        bool checkAll;
        bool moves;
    };
    // In the last row only the mover's own object counts as an obstacle, and it must not block
    // itself.
    for (const Case& c : {Case{MOTION_OBSTACLES_ALL, false, true}, Case{MOTION_OBSTACLES_ALL, true, false},
                          Case{OBJECT_WALL, true, false}, Case{OBJECT_MOVER, true, true}}) {
        // Each row starts from the same place, so x is 5 after a step and 0 after a blocked one.
        in->SetPosition(0, 0);
        Motion_LinearStep(in, 50, 0, 5, c.object, c.checkAll);
        EXPECT_EQ(in->m_X == 5.0f, c.moves) << c.object << " " << c.checkAll;
    }
}

TEST_F(MotionPlanning, APotentialStepTurnsWithinItsLimitAndOtherwiseOnTheSpot) {
    CInstance* in = Mover(0, 0);
    // Free way: straight at the goal.
    EXPECT_FALSE(Motion_PotentialStep(in, 100, 0, 2, MOTION_OBSTACLES_ALL, false));
    EXPECT_FLOAT_EQ(in->m_X, 2);
    // A wall three steps ahead across every direction within 30 degrees of the instance's own.
    in->SetPosition(0, 0);
    in->SetDirection(0);
    Wall(8, -40, 10, 80);
    // The arguments are the largest turn per step, the spacing of the directions tried, the number
    // of steps looked ahead, and turning on the spot. A step of 2 looked at 3 ahead reaches 6,
    // where the 4-wide mover meets the wall at 8.
    Motion_PotentialSettings(30, 10, 3, false);
    EXPECT_FALSE(Motion_PotentialStep(in, 100, 0, 2, MOTION_OBSTACLES_ALL, false));
    EXPECT_FLOAT_EQ(in->m_Direction, 0) << "not turning on the spot";
    Motion_PotentialSettings(30, 10, 3, true);
    EXPECT_FALSE(Motion_PotentialStep(in, 100, 0, 2, MOTION_OBSTACLES_ALL, false));
    EXPECT_FLOAT_EQ(in->m_X, 0);
    EXPECT_FLOAT_EQ(in->m_Y, 0);
    EXPECT_FLOAT_EQ(in->m_Direction, 30) << "turned by maxrot on the spot";
    // Now 50 degrees is within reach of the new direction, and free.
    EXPECT_FALSE(Motion_PotentialStep(in, 100, 0, 2, MOTION_OBSTACLES_ALL, false));
    // At 40 degrees the look-ahead is at x 6 × cos 40 = 4.6, and the mover still meets the wall;
    // at 50 it is 3.9 and clears it. From direction 30 the reach is 0 to 60, so the matching way
    // down at -50 is out of range.
    EXPECT_FLOAT_EQ(in->m_Direction, 50);
    EXPECT_LT(in->m_Y, 0.0f);
}

TEST_F(MotionPlanning, PotentialSettingsBelowOneBecomeOne) {
    // Each value is raised to 1 on its own.
    Motion_PotentialSettings(0.5f, 0.5f, 0.5f, false);
    EXPECT_EQ(g_MotionPotentialSettings.maxRotation, 1.0f);
    EXPECT_EQ(g_MotionPotentialSettings.rotationStep, 1.0f);
    EXPECT_EQ(g_MotionPotentialSettings.ahead, 1.0f);
    EXPECT_FALSE(g_MotionPotentialSettings.onSpot);
}

TEST_F(MotionPlanning, ALinearPathToAnUnreachableGoalKeepsTheWalkAndPutsTheInstanceBack) {
    CInstance* in = Mover(0, 0);
    in->SetDirection(77);
    Wall(20, -20, 10, 40);
    const int32_t path = Path_Add();
    // The search walks the instance itself, so position and direction have to be restored
    // afterwards. The points walked so far remain in the path even though the answer is false.
    EXPECT_FALSE(Motion_LinearPath(in, path, 100, 0, 2, MOTION_OBSTACLES_ALL, false));
    EXPECT_FLOAT_EQ(in->m_X, 0);
    EXPECT_FLOAT_EQ(in->m_Direction, 77);
    // 0, 2, ... 16: at 18 the mover's box (18..21) meets the wall.
    const PathResource* walk = Path_Get(path);
    // Positions 0 to 16 in steps of 2 are nine points, the start included.
    ASSERT_EQ(walk->GetPointCount(), 9);
    EXPECT_FLOAT_EQ(PathPoint_Get(walk, 8).x, 16);
    EXPECT_FALSE(walk->GetClosed());
    EXPECT_EQ(walk->GetKind(), PATH_KIND_STRAIGHT);
}

TEST_F(MotionPlanning, PathSearchesEndAtTheGoal) {
    CInstance* in = Mover(0, 0);
    const int32_t path = Path_Add();
    EXPECT_TRUE(Motion_LinearPath(in, path, 9, 0, 2, MOTION_OBSTACLES_ALL, false));
    const PathResource* walk = Path_Get(path);
    EXPECT_FLOAT_EQ(PathPoint_Get(walk, 0).x, 0);
    EXPECT_FLOAT_EQ(PathPoint_Get(walk, walk->GetPointCount() - 1).x, 9);
    // With a step of 2 the walk passes 8 and closes the last pixel with a shorter step; a length
    // of 9 shows that it does not overshoot.
    EXPECT_FLOAT_EQ(walk->GetLength(), 9);

    // Facing down, the instance already points at the goal, so the first step needs no turn.
    in->SetDirection(270);
    EXPECT_TRUE(Motion_PotentialPath(in, path, 0, 9, 2, 1.5f, MOTION_OBSTACLES_ALL, false));
    // The pointer taken before is used again: the second search rewrites the same path resource,
    // whose last y was 0 until then.
    EXPECT_FLOAT_EQ(PathPoint_Get(walk, walk->GetPointCount() - 1).y, 9);
    EXPECT_FLOAT_EQ(in->m_Y, 0);
}

TEST_F(MotionPlanning, PathSearchesRefuseBadArgumentsWithoutTouchingThePath) {
    CInstance* in = Mover(0, 0);
    const int32_t path = Path_Add();
    // The single point must survive, showing that arguments are checked before the path is
    // cleared.
    Path_Get(path)->AddPoint(5, 5, 100);
    EXPECT_FALSE(Motion_PotentialPath(in, path, 50, 0, 2, 0.5f, MOTION_OBSTACLES_ALL, false)) << "factor below 1";
    EXPECT_FALSE(Motion_LinearPath(in, path, 50, 0, 0, MOTION_OBSTACLES_ALL, false)) << "no step";
    EXPECT_FALSE(Motion_PotentialPath(in, path, 50, 0, -1, 2, MOTION_OBSTACLES_ALL, false)) << "no step";
    EXPECT_EQ(Path_Get(path)->GetPointCount(), 1);
    EXPECT_FALSE(Motion_LinearPath(in, 99, 50, 0, 2, MOTION_OBSTACLES_ALL, false)) << "no path";
}

TEST_F(MotionPlanning, APotentialPathThatCannotReachTheGoalFailsAndPutsTheInstanceBack) {
    // Walled in: the walk wanders inside the walls until it grows too long or stops making
    // progress.
    CInstance* in = Mover(0, 0);
    // The four walls enclose x and y from -16 to 19. A mover 4 pixels wide can stand at -16 to 16,
    // which the bounds of ±17 below express.
    Wall(-20, -20, 44, 4);
    Wall(-20, 20, 44, 4);
    Wall(-20, -16, 4, 36);
    Wall(20, -16, 4, 36);
    const int32_t path = Path_Add();
    EXPECT_FALSE(Motion_PotentialPath(in, path, 200, 0, 2, 10, MOTION_OBSTACLES_ALL, false));
    EXPECT_FLOAT_EQ(in->m_X, 0);
    EXPECT_FLOAT_EQ(in->m_Y, 0);
    // Every recorded point is checked, so a step through a wall would show even if the walk came
    // back inside.
    for (const PathPoint& p : Path_Get(path)->ControlPoints()) {
        EXPECT_GT(p.x, -17.0f);
        EXPECT_LT(p.x, 17.0f);
    }
}

}  // namespace KW_LOCAL
}  // namespace
