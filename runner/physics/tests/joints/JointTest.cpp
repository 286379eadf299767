// Joints through their built-ins: ids, the read-outs in pixels of the joint's world, the values
// that can be set, ropes and springs made from the library's distance joint, gears, and records
// that go with their bodies and worlds.
#include <cmath>

#include "physics/PhysicsJoint.h"
#include "physics/tests/PhysicsTest.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

// Makes joints through the built-ins a game calls, then checks them against the library's own
// joint objects, the joint records and the movement of the bodies. The fixture's helpers create,
// read, set and step. Ids travel as doubles, like other script numbers, and are cast to int32_t
// for PhysicsJoint_Find, which gives null once a record is gone. Each test makes its world before
// its bodies, and its bodies before its joints. Properties are chosen by number, and a number that
// does not belong to a joint's type reads as 0.
constexpr int32_t kDynamic = 0, kStatic = 1;

class Joints : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        PhysicsObject(kDynamic, 1, Box(16, 16), 1.0f);
        PhysicsObject(kStatic, 1, Box(16, 16), 0.0f);
    }
    // The first instance is passed as -1, which stands for the caller a. The anchors are in pixels
    // and the length is the distance between them, so (100, 100) to (200, 100) makes a joint 100
    // pixels long.
    double Distance(CInstance* a, CInstance* b, double ax, double ay, double bx, double by) {
        return Call(F_PhysicsJointDistanceCreate, a, {-1, static_cast<double>(b->m_ID), ax, ay, bx, by, 0});
    }
    // Limits of -45 to 45 degrees, switched on.
    double Revolute(CInstance* a, CInstance* b, double x, double y) {
        return Call(F_PhysicsJointRevoluteCreate, a, {-1, static_cast<double>(b->m_ID), x, y, -45, 45, 1, 10, 0, 0, 0});
    }
    // Slides along the x axis, with its limits switched on and a maximum motor force of 10.
    double Prismatic(CInstance* a, CInstance* b, double x, double y) {
        return Call(F_PhysicsJointPrismaticCreate, a,
                    {-1, static_cast<double>(b->m_ID), x, y, 1, 0, -10, 10, 1, 10, 0, 0, 0});
    }
    double Get(double joint, double code) { return Call(F_PhysicsJointGetValue, nullptr, {joint, code}); }
    void SetValue(double joint, double code, double value) { Call(F_PhysicsJointSetValue, nullptr, {joint, code, value}); }
    // Each frame is one update at 60 a second, so 90 frames are 1.5 seconds.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) room.m_pPhysicsWorld->Update(60, false);
    }
};

TEST_F(Joints, IdsFollowOneAnotherAndAreNeverGivenAgain) {
    MakeWorld();
    CInstance* a = Body(kDynamic, 100, 100);
    CInstance* b = Body(kDynamic, 200, 100);
    const double first = Distance(a, b, 100, 100, 200, 100);
    const double second = Revolute(a, b, 150, 100);
    // Not compared with 1 exactly, because earlier tests in the same process may have used up ids.
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, first + 1);
    Call(F_PhysicsJointDelete, nullptr, {second});
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(second)), nullptr);
    // The joint deleted had the highest id, the one a counter worked out from the living joints
    // would hand out again.
    EXPECT_EQ(Distance(a, b, 100, 100, 200, 100), second + 1);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(Joints, LengthsAreReadInPixelsAndSetInMetres) {
    for (float scale : {0.1f, 0.05f}) {
        SCOPED_TRACE(scale);
        MakeWorld(scale);
        CInstance* a = Body(kDynamic, 100, 100);
        CInstance* b = Body(kDynamic, 200, 100);
        const double joint = Distance(a, b, 100, 100, 200, 100);
        // The same 100 pixels are 10 metres at scale 0.1 and 5 metres at 0.05. Reading 100 at both
        // shows that the length is turned back into pixels.
        EXPECT_NEAR(Get(joint, 15), 100.0, 1e-3);
        EXPECT_NEAR(Get(joint, 0), 100.0, 1e-3);  // anchor 1 x
        EXPECT_NEAR(Get(joint, 2), 200.0, 1e-3);  // anchor 2 x
        // The instances go before the next MakeWorld, so that none is left over with a body from
        // the earlier world.
        world.Destroy(a);
        world.Destroy(b);
    }
    MakeWorld(0.1f);
    CInstance* a = Body(kDynamic, 100, 100);
    CInstance* b = Body(kDynamic, 200, 100);
    const double joint = Distance(a, b, 100, 100, 200, 100);
    SetValue(joint, 15, 100);
    // Writing takes metres and reading gives pixels, so 100 metres at 0.1 metres a pixel come back
    // as 1000.
    EXPECT_NEAR(Get(joint, 15), 1000.0, 1e-2);
}

TEST_F(Joints, DistanceJointsAreRigidUntilGivenAFrequency) {
    MakeWorld();
    CInstance* a = Body(kDynamic, 100, 100);
    CInstance* b = Body(kDynamic, 200, 100);
    const double joint = Distance(a, b, 100, 100, 200, 100);
    // The cast holds because the joint came from the distance built-in. The pointer is good only
    // while the joint lives.
    auto* d = static_cast<b2DistanceJoint*>(PhysicsJoint_Find(static_cast<int32_t>(joint))->m_pJoint);
    // Equal limits are what make the joint rigid, as its length then has no room to change.
    EXPECT_FLOAT_EQ(d->GetMinLength(), d->GetMaxLength());
    SetValue(joint, 18, 4);
    SetValue(joint, 17, 0.5);
    EXPECT_EQ(Get(joint, 18), 4.0);
    EXPECT_EQ(Get(joint, 17), 0.5);
    EXPECT_LT(d->GetMinLength(), d->GetMaxLength()) << "a spring has no limits";
    EXPECT_GT(d->GetStiffness(), 0.0f);
    // Back at frequency 0 the range has to close on the joint's length again, or the joint would
    // stay slack.
    SetValue(joint, 18, 0);
    EXPECT_FLOAT_EQ(d->GetMinLength(), d->GetLength());
    EXPECT_FLOAT_EQ(d->GetMaxLength(), d->GetLength());
}

TEST_F(Joints, ValuesOfOtherJointTypesAreLeftAlone) {
    MakeWorld();
    CInstance* a = Body(kDynamic, 100, 100);
    CInstance* b = Body(kDynamic, 200, 100);
    const double prismatic = Prismatic(a, b, 150, 100);
    auto* p = static_cast<b2PrismaticJoint*>(PhysicsJoint_Find(static_cast<int32_t>(prismatic))->m_pJoint);
    const float lower = p->GetLowerLimit();
    // None of these codes belongs to a prismatic joint. Codes 19 and 20 are a revolute joint's
    // limits, so the prismatic joint's own lower limit is compared to show they did not reach it.
    for (double code : {15.0, 17.0, 18.0, 19.0, 20.0, 22.0, 23.0}) SetValue(prismatic, code, 3);
    EXPECT_EQ(p->GetLowerLimit(), lower);
    EXPECT_EQ(Get(prismatic, 19), 0.0);
    EXPECT_EQ(Get(prismatic, 15), 0.0);
    EXPECT_NEAR(Get(prismatic, 14), 10.0, 1e-6);  // its maximum motor force
    SetValue(prismatic, 14, 7);
    EXPECT_NEAR(Get(prismatic, 14), 7.0, 1e-6);

    const double revolute = Revolute(a, b, 150, 100);
    EXPECT_NEAR(Get(revolute, 19), -45.0, 1e-3);
    EXPECT_NEAR(Get(revolute, 20), 45.0, 1e-3);
    EXPECT_EQ(Get(revolute, 21), 1.0);
    SetValue(revolute, 19, -30);
    SetValue(revolute, 21, 0.5);
    EXPECT_NEAR(Get(revolute, 19), -30.0, 1e-3);
    // Code 21 is the switch for the limits and reads back as 0 or 1. A value of 0.5 counts as off.
    EXPECT_EQ(Get(revolute, 21), 0.0);
    SetValue(revolute, 7, 2.5);
    EXPECT_FLOAT_EQ(Get(revolute, 7), 2.5);
    // Codes that do not fit the type are passed over in silence, without a report.
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(Joints, ARopeHoldsFallingBodiesWithinItsLength) {
    MakeWorld(0.1f);
    CInstance* a = Body(kDynamic, 100, 100);
    CInstance* b = Body(kDynamic, 150, 100);
    // The rope is 60 pixels long and the bodies start 50 apart, so it begins with 10 pixels of
    // slack.
    const double rope = Call(F_PhysicsJointRopeCreate, a, {-1, static_cast<double>(b->m_ID), 100, 100, 150, 100, 60, 0});
    ASSERT_GE(rope, 1);
    EXPECT_NEAR(Get(rope, 22), 60.0, 1e-3);
    EXPECT_EQ(Get(rope, 15), 0.0) << "a rope is not a distance joint to scripts";
    // The second body is thrown sideways; both fall.
    b->m_pPhysicsObject->m_pBody->SetLinearVelocity({30.0f, 0.0f});
    // At 30 m/s, or 300 pixels a second, the slack is used up in about two frames. The distance is
    // taken after every frame, as the greatest stretch may come at any point of the fall.
    double longest = 0;
    for (int i = 0; i < 90; ++i) {
        Step(1);
        longest = std::max(longest, static_cast<double>(std::hypot(b->m_X - a->m_X, b->m_Y - a->m_Y)));
    }
    EXPECT_GT(a->m_Y, 150) << "the bodies fell";
    EXPECT_GT(longest, 55.0) << "the rope was pulled tight";
    // One pixel over the length is allowed for the solver's give.
    EXPECT_LT(longest, 61.0);
    SetValue(rope, 22, 8);  // metres
    EXPECT_NEAR(Get(rope, 22), 80.0, 1e-3);
}

TEST_F(Joints, GearsCoupleRevoluteAndPrismaticJointsOnly) {
    MakeWorld();
    CInstance* ground = Body(kStatic, 0, 0);
    CInstance* wheel = Body(kDynamic, 100, 100);
    CInstance* rack = Body(kDynamic, 200, 100);
    // The ground is the first body of each joint, which leaves the moving wheel and rack as the
    // second bodies. A gear is refused over a joint whose second body is static.
    const double revolute = Revolute(ground, wheel, 100, 100);
    const double prismatic = Prismatic(ground, rack, 200, 100);
    const double distance = Distance(ground, rack, 0, 0, 200, 100);
    const double gears[] = {wheel->m_ID * 1.0, rack->m_ID * 1.0};
    EXPECT_EQ(Call(F_PhysicsJointGearCreate, nullptr, {gears[0], gears[1], revolute, distance, 1}), -1);
    const double gear = Call(F_PhysicsJointGearCreate, nullptr, {gears[0], gears[1], revolute, prismatic, 2});
    EXPECT_GE(gear, 1);
    // A distance joint is refused with -1 alone, without a report.
    EXPECT_TRUE(TakeReports().empty());

    // Deleting a joint the gear uses deletes the gear first.
    Call(F_PhysicsJointDelete, nullptr, {prismatic});
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(gear)), nullptr);
    Step(5);  // the library would step the gear over the destroyed joint
    // Likewise when the joint goes with a body.
    const double again = Prismatic(ground, rack, 200, 100);
    const double gear2 = Call(F_PhysicsJointGearCreate, nullptr, {gears[0], gears[1], revolute, again, 1});
    ASSERT_GE(gear2, 1);
    // The wheel takes its revolute joint with it, and gear2 along with that. The prismatic joint
    // stays, since it holds only the ground and the rack.
    Physics_DestroyBody(wheel);
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(revolute)), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(gear2)), nullptr);
    EXPECT_NE(PhysicsJoint_Find(static_cast<int32_t>(again)), nullptr);
    Step(5);
}

TEST_F(Joints, DeletingABodyOrItsWorldRemovesTheRecords) {
    MakeWorld();
    CInstance* a = Body(kDynamic, 100, 100);
    CInstance* b = Body(kDynamic, 200, 100);
    CInstance* c = Body(kDynamic, 300, 100);
    const int32_t before = PhysicsJoint_Count();
    const double ab = Distance(a, b, 100, 100, 200, 100);
    const double bc = Distance(b, c, 200, 100, 300, 100);
    Physics_DestroyBody(a);
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(ab)), nullptr);
    EXPECT_NE(PhysicsJoint_Find(static_cast<int32_t>(bc)), nullptr);
    // Counted from before, so records that were already there do not matter. Two joints were added
    // and ab went with body a, which leaves one more than at the start.
    EXPECT_EQ(PhysicsJoint_Count(), before + 1);
    Step(3);
    // The world goes with its joints' records.
    Hooks_Physics().DestroyWorld(room.m_pPhysicsWorld);
    room.m_pPhysicsWorld = nullptr;
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(bc)), nullptr);
    EXPECT_EQ(PhysicsJoint_Count(), before);
}

TEST_F(Joints, JointsAreReadSetAndDeletedInTheirOwnWorld) {
    CPhysicsWorld* first = MakeWorld(0.1f);
    CInstance* a = Body(kDynamic, 100, 100);
    CInstance* b = Body(kDynamic, 200, 100);
    const double joint = Distance(a, b, 100, 100, 200, 100);
    // Another room's world becomes current.
    room.m_pPhysicsWorld = Hooks_Physics().CreateWorld(0.5f, 60, 0, 10);
    EXPECT_NEAR(Get(joint, 15), 100.0, 1e-3) << "read at the scale of the joint's world";
    Call(F_PhysicsJointDelete, nullptr, {joint});
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(joint)), nullptr);
    // The joint has to leave the world it was made in, although the room now points at another.
    EXPECT_EQ(first->World()->GetJointCount(), 0);
    Hooks_Physics().DestroyWorld(room.m_pPhysicsWorld);
    // Puts the first world back, so that the room does not keep pointing at the destroyed one.
    room.m_pPhysicsWorld = first;
}

TEST_F(Joints, TwoBoxesOnARevoluteJointFallOntoAFloorAndStop) {
    MakeWorld(0.1f);
    // Bodies collide with the objects they have collision events with.
    PhysicsObject(2, 1, Box(400, 16), 0.0f, {{EVENT_COLLISION, kDynamic}});
    // Both boxes are instances of one object, so one event and one pair cover them both.
    SetPairs({{2, kDynamic}});
    Body(2, 0, 300);
    CInstance* a = Body(kDynamic, 100, 100);
    CInstance* b = Body(kDynamic, 116, 100);
    ASSERT_GE(Call(F_PhysicsJointRevoluteCreate, a, {-1, static_cast<double>(b->m_ID), 116, 108, 0, 0, 0, 0, 0, 0, 0}), 1);
    Step(300);
    // The position is the box's top edge, so 16 is added to reach its underside, which started 184
    // pixels above the floor.
    EXPECT_NEAR(a->m_Y + 16, 300, 2.0) << "resting on the floor";
    EXPECT_LT(b->m_pPhysicsObject->m_pBody->GetLinearVelocity().Length(), 0.05f);
    EXPECT_NEAR(std::hypot(b->m_X - a->m_X, b->m_Y - a->m_Y), 16.0, 0.5) << "still joined";
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
