// Instance commands, queries and movements on a small world of 16 x 16 blocks.
#include "core/Instance.h"
#include "game/InstanceCommands.h"
#include "game/tests/builtinvars/SpineFixture.h"

namespace {
namespace KW_LOCAL {
using namespace spine_test;

// Runs the instance commands against objects and blocks that each test places itself, and checks
// the outcome in the instance's fields, in Runs and in Reports. Blocks cover 16 pixels with
// inclusive edges, so one at x = 40 spans 40 to 55; most expected positions follow from that.
// Blocks are solid unless told otherwise, which decides whether the movement commands stop at
// them.
class InstanceCommands : public SpineTest {};

TEST_F(InstanceCommands, CreatingAMissingObjectIsANonFatalError) {
    EXPECT_EQ(Command_CreateInstance(99, 0, 0), nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].message, "Creating instance for non-existing object: 99");
    EXPECT_FALSE(Reports()[0].fatal);
    // The failed call must not leave a half-made instance in the world.
    EXPECT_EQ(world.Active().count, 0);
}

TEST_F(InstanceCommands, CreatingPerformsTheCreateEvent) {
    Object(0, {{EVENT_CREATE, 0}});
    CInstance* in = Command_CreateInstance(0, 5, 6);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->m_X, 5.0f);
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Runs()[0].type, EVENT_CREATE);
    EXPECT_EQ(Runs()[0].instance, in->m_ID);
}

TEST_F(InstanceCommands, DestroyingTwicePerformsTheDestroyEventOnce) {
    Object(0, {{EVENT_DESTROY, 0}});
    CInstance* in = world.Make(0);
    Command_DestroyInstance(in);
    // The first call only marks the instance, so it can still be passed in and read; the mark
    // stops a second destroy event and takes it out of the count.
    Command_DestroyInstance(in);
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_TRUE(in->m_MarkedDestroyed);
    EXPECT_EQ(Command_InstanceNumber(0), 0);
}

TEST_F(InstanceCommands, ChangingIntoItsOwnObjectDoesNothing) {
    Object(0, {{EVENT_CREATE, 0}, {EVENT_DESTROY, 0}});
    Object(1, {{EVENT_CREATE, 0}});
    CInstance* in = world.Make(0);
    // Events are requested, yet neither event runs and nothing enters the changed list, because
    // the object stays the same.
    Command_ChangeInstance(in, 0, true);
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(g_ChangedObjectList.count == 0);
    Command_ChangeInstance(in, 1, true);
    // The old object's destroy event runs before the new object's create event.
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[0].type, EVENT_DESTROY);
    EXPECT_EQ(Runs()[1].type, EVENT_CREATE);
    EXPECT_EQ(in->m_ObjectIndex, 1);
    Command_ChangeInstance(in, 42, false);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].message, "Asking to change into non-existing object: 42");
}

TEST_F(InstanceCommands, SettingAMissingSpriteIsReported) {
    Object(0);
    CInstance* in = world.Make(0);
    Command_SetSprite(in, 7);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].message, "Setting instance to non-existing sprite: 7");
    Command_SetSprite(in, SPRITE_BLOCK);
    EXPECT_EQ(in->m_SpriteIndex, SPRITE_BLOCK);
}

TEST_F(InstanceCommands, CountingFollowsTheTarget) {
    Object(0);
    Object(1, {}, 0);
    CInstance* a = world.Make(0);
    world.Make(1);
    CInstance* c = world.Make(1);
    // Deactivated, so c drops out of the counts below, even when it is asked for by its own id.
    c->m_Deactivated = 1;
    EXPECT_EQ(Command_InstanceNumber(0), 2);  // the child's instance counts for the parent
    EXPECT_EQ(Command_InstanceNumber(1), 1);
    // -3 counts the active instances of both objects: a and the first child.
    EXPECT_EQ(Command_InstanceNumber(-3), 2);
    EXPECT_EQ(Command_InstanceNumber(a->m_ID), 1);
    EXPECT_EQ(Command_InstanceNumber(c->m_ID), 0);
    EXPECT_EQ(Command_InstanceNumber(77), 0);
}

TEST_F(InstanceCommands, NearestAndFurthest) {
    Object(0);
    CInstance* a = world.Make(0, 0, 0);
    CInstance* b = world.Make(0, 10, 0);
    CInstance* c = world.Make(0, 10, 0);
    // b and c are both 1 pixel away from (9, 0), while a is 9 away.
    EXPECT_EQ(Command_InstanceNearest(9, 0, 0), b);  // ties keep the first
    EXPECT_EQ(Command_InstanceFurthest(9, 0, -3), a);
    // An instance id finds nothing here, unlike in Command_InstanceNumber.
    EXPECT_EQ(Command_InstanceNearest(0, 0, c->m_ID), nullptr);
    EXPECT_EQ(Command_InstanceFurthest(0, 0, c->m_ID), nullptr);
}

TEST_F(InstanceCommands, CollisionQueriesUseTheBoxes) {
    Object(0);
    CInstance* a = Block(0, 0, 0);
    CInstance* b = Block(0, 40, 0);
    EXPECT_EQ(Command_CollisionPoint(nullptr, 5, 5, 0, false, false), a);
    // The last argument leaves out the calling instance, and the next check shows that naming it
    // by id does not bring it back.
    EXPECT_EQ(Command_CollisionPoint(a, 5, 5, 0, false, true), nullptr);
    EXPECT_EQ(Command_CollisionPoint(a, 5, 5, a->m_ID, false, true), nullptr);
    EXPECT_EQ(Command_CollisionRectangle(nullptr, 20, 0, 45, 5, -3, false, false), b);
    EXPECT_EQ(Command_CollisionLine(nullptr, 20, 8, 60, 8, -3, false, false), b);
    EXPECT_EQ(Command_CollisionLine(nullptr, 20, 30, 60, 30, -3, false, false), nullptr);
    // The ellipse has its centre at (36, 5) and radii 6 and 5, so it reaches x = 42 and crosses
    // b's left edge at 40.
    EXPECT_EQ(Command_CollisionEllipse(nullptr, 30, 0, 42, 10, -3, false, false), b);
    // Row 15 is the block's last, so it still counts as a hit.
    EXPECT_EQ(Command_InstancePosition(41, 15, 0), b);
    EXPECT_FALSE(Command_PositionMeeting(30, 5, -3));
    // Placed at 30, a would span 30 to 45 and overlap b from 40 on.
    EXPECT_EQ(Command_InstancePlace(a, 30, 0, -3), b);
    EXPECT_EQ(a->m_X, 0.0f);  // moved back
    EXPECT_TRUE(Command_PlaceMeeting(a, 0, 30, 0));
    // At 20 it spans 20 to 35 and stays short of b.
    EXPECT_TRUE(Command_PlaceFree(a, 20, 0));
    b->m_Solid = 0;
    // A non-solid b no longer blocks Command_PlaceFree, but Command_PlaceEmpty below still counts
    // it.
    EXPECT_TRUE(Command_PlaceFree(a, 30, 0));
    EXPECT_FALSE(Command_PlaceEmpty(a, 30, 0));
}

TEST_F(InstanceCommands, MoveContactWithoutMaximumMovesAtMostAThousandPixels) {
    Object(0);
    CInstance* mover = Block(0, 0, 0);
    Command_MoveContact(mover, 0, 0, false);
    // A maximum of 0 selects the limit of 1000. The y check allows a small error from the
    // direction arithmetic.
    EXPECT_FLOAT_EQ(mover->m_X, 1000.0f);
    EXPECT_NEAR(mover->m_Y, 0.0f, 1e-3);
}

TEST_F(InstanceCommands, MoveContactStopsAgainstASolid) {
    Object(0);
    CInstance* mover = Block(0, 0, 0);
    Block(0, 50, 0);
    Command_MoveContact(mover, 0, 0, false);
    // At 34 the mover spans 34 to 49, touching the block at 50 without overlapping it.
    EXPECT_FLOAT_EQ(mover->m_X, 34.0f);
    // Started inside a solid instance it does not move at all.
    CInstance* stuck = Block(0, 52, 0);
    Command_MoveContact(stuck, 0, 10, false);
    EXPECT_FLOAT_EQ(stuck->m_X, 52.0f);
}

TEST_F(InstanceCommands, MoveOutsideLeavesTheOverlap) {
    Object(0);
    Block(0, 0, 0);
    CInstance* mover = Block(0, 10, 0);
    EXPECT_TRUE(Command_MoveOutside(mover, 0, 0, false));
    // The mover starts at 10 inside a block that spans 0 to 15, so 16 is the first free x to the
    // right.
    EXPECT_FLOAT_EQ(mover->m_X, 16.0f);
}

TEST_F(InstanceCommands, BounceOffADiagonalCornerReversesBothSpeeds) {
    Object(0);
    CInstance* ball = Block(0, 0, 0, false);
    Block(0, 20, 20);
    ball->SetHSpeed(8);
    ball->SetVSpeed(8);
    // Moving by 8 on one axis alone stays clear of the block at (20, 20). Only the combined move,
    // to 8 to 23 on both axes, overlaps it, so both speeds turn round.
    Command_MoveBounce(ball, false, false);
    EXPECT_FLOAT_EQ(ball->m_HSpeed, -8.0f);
    EXPECT_FLOAT_EQ(ball->m_VSpeed, -8.0f);
}

TEST_F(InstanceCommands, BounceOffAWallReversesOneSpeed) {
    Object(0);
    CInstance* ball = Block(0, 0, 0, false);
    // Five blocks 16 apart form a wall from y = -40 to 39 without gaps. The horizontal move hits
    // it and the vertical one does not, so only the horizontal speed changes sign.
    Block(0, 20, -40);
    Block(0, 20, -24);
    Block(0, 20, -8);
    Block(0, 20, 8);
    Block(0, 20, 24);
    ball->SetHSpeed(8);
    ball->SetVSpeed(2);
    Command_MoveBounce(ball, false, false);
    EXPECT_FLOAT_EQ(ball->m_HSpeed, -8.0f);
    EXPECT_FLOAT_EQ(ball->m_VSpeed, 2.0f);
}

TEST_F(InstanceCommands, SnapWrapAndSteer) {
    Object(0);
    CInstance* in = world.Make(0, 13, 27);
    // A snap size of 0 leaves that axis alone; 13 / 10 rounds to 1, giving 10.
    Command_MoveSnap(in, 10, 0);
    EXPECT_EQ(in->m_X, 10.0f);
    EXPECT_EQ(in->m_Y, 27.0f);
    Command_MoveSnap(in, 0, 18);  // 27 / 18 = 1.5 rounds to even
    EXPECT_EQ(in->m_Y, 36.0f);
    // Snapped onto the line through 0 from its left: +0.
    in->SetPosition(-3, -4);
    Command_MoveSnap(in, 10, 10);
    // -3 / 10 rounds to negative zero, which compares equal to 0, so only the sign bit can tell
    // the two apart.
    EXPECT_FALSE(std::signbit(in->m_X));
    EXPECT_FALSE(std::signbit(in->m_Y));

    room.m_Width = 100;
    in->SetSpriteIndex(SPRITE_BLOCK);
    in->SetPosition(-1, 0);
    in->SetHSpeed(-2);
    Command_Wrap(in, true, false);
    // Room width and sprite width are both added: -1 + 100 + 16 = 115.
    EXPECT_EQ(in->m_X, 115.0f);

    in->SetPosition(0, 0);
    Command_MoveTowardsPoint(in, 30, 40, 10);
    // The point is 50 away, so a speed of 10 splits into 10 * 30 / 50 = 6 and 10 * 40 / 50 = 8.
    EXPECT_FLOAT_EQ(in->m_HSpeed, 6.0f);
    EXPECT_FLOAT_EQ(in->m_VSpeed, 8.0f);
}

TEST_F(InstanceCommands, PositionDestroyAndChange) {
    Object(0, {{EVENT_DESTROY, 0}});
    Object(1);
    CInstance* a = Block(0, 0, 0);
    CInstance* b = Block(0, 40, 0);
    // Only a covers (5, 5); b starts at x = 40 and must survive for the changes below.
    Command_PositionDestroy(5, 5);
    EXPECT_TRUE(a->m_MarkedDestroyed);
    EXPECT_FALSE(b->m_MarkedDestroyed);
    EXPECT_EQ(Runs().size(), 1u);
    Command_PositionChange(45, 5, 1, false);
    EXPECT_EQ(b->m_ObjectIndex, 1);
    Command_PositionChange(45, 5, 9, false);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].message, "Asking to change into non-existing object: 9");
}

}  // namespace KW_LOCAL
}  // namespace
