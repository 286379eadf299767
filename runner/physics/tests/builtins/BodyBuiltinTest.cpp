// The built-ins of the calling instance's body: forces in pixels, mass properties, overlap
// tests against targets, and fixtures removed by index.
#include <cmath>

#include "physics/tests/PhysicsTest.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

class BodyBuiltins : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        MakeWorld(0.1f);
        PhysicsObject(0, 1, Box(16, 16), 1.0f);
        PhysicsObject(1, 0, Circle(8), 0.0f);
    }
};

TEST_F(BodyBuiltins, ForcesAndMassAreGivenInPixelsAndChecked) {
    CInstance* self = Body(0, 100, 100);
    b2Body* body = self->m_pPhysicsObject->m_pBody;
    Call(F_PhysicsApplyImpulse, self, {100, 108, 2, 0});  // at the body's left edge, half way down
    EXPECT_NEAR(body->GetLinearVelocity().x, 2.0f / body->GetMass(), 1e-4f);
    EXPECT_NEAR(body->GetAngularVelocity(), 0.0f, 1e-4f) << "pushed through its centre";
    Call(F_PhysicsApplyAngularImpulse, self, {1});
    EXPECT_GT(body->GetAngularVelocity(), 0.0f);

    Call(F_PhysicsMassProperties, self, {3, 8, 8, 5});
    EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
    EXPECT_FLOAT_EQ(body->GetLocalCenter().x, 0.8f);
    // An inertia not above mass x |centre|^2 is refused.
    g_RunnerSettings.physicsAssertHandler = true;
    Call(F_PhysicsMassProperties, self, {3, 8, 8, 3 * 1.28});
    EXPECT_EQ(TakeReports().size(), 1u);
    EXPECT_FLOAT_EQ(body->GetInertia(), 5.0f);
    // The torque is given without a world too.
    CPhysicsWorld* saved = room.m_pPhysicsWorld;
    room.m_pPhysicsWorld = nullptr;
    const float spin = body->GetAngularVelocity();
    Call(F_PhysicsApplyTorque, self, {100});
    room.m_pPhysicsWorld = saved;
    saved->Update(60, false);
    EXPECT_GT(body->GetAngularVelocity(), spin);
}

TEST_F(BodyBuiltins, OverlapTestsPlaceTheBodyAgainstTheirTargets) {
    CInstance* self = Body(0, 100, 100);
    CInstance* ball = Body(1, 300, 100);  // a circle of 8 pixels about (300, 100)
    EXPECT_EQ(Call(F_PhysicsTestOverlap, self, {100, 100, 0, -1}), 1) << "itself where it is";
    EXPECT_EQ(Call(F_PhysicsTestOverlap, self, {290, 95, 0, ball->m_ID * 1.0}), 1);
    EXPECT_EQ(Call(F_PhysicsTestOverlap, self, {200, 100, 0, ball->m_ID * 1.0}), 0);
    EXPECT_EQ(Call(F_PhysicsTestOverlap, self, {290, 95, 0, 1}), 1) << "the object's instances";
    EXPECT_EQ(Call(F_PhysicsTestOverlap, self, {290, 95, 0, 7}), 0) << "an object that does not exist";
    EXPECT_EQ(Call(F_PhysicsTestOverlap, self, {290, 95, 0, -3}), 1);
    EXPECT_EQ(Call(F_PhysicsTestOverlap, self, {500, 500, 0, -3}), 0);
    // Turned by 90 degrees about its corner (clockwise on screen), the box reaches back to the
    // ball; turned the other way it does not.
    EXPECT_EQ(Call(F_PhysicsTestOverlap, self, {310, 92, 0, ball->m_ID * 1.0}), 0);
    EXPECT_EQ(Call(F_PhysicsTestOverlap, self, {310, 92, 90, ball->m_ID * 1.0}), 1);
    EXPECT_EQ(Call(F_PhysicsTestOverlap, self, {310, 92, -90, ball->m_ID * 1.0}), 0);
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(Call(F_PhysicsTestOverlap, self, {0, 0, 0, 123456}), 0);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"physics_test_overlap:   is not valid."});
}

TEST_F(BodyBuiltins, FixturesAreRemovedByIndexFromTheirTargets) {
    CInstance* self = Body(0, 100, 100);
    CInstance* first = Body(1, 200, 100);
    CInstance* second = Body(1, 300, 100);
    EXPECT_EQ(Call(F_PhysicsRemoveFixture, self, {-1, 0}), 1);
    EXPECT_EQ(Call(F_PhysicsRemoveFixture, self, {-1, 0}), 0);
    EXPECT_EQ(self->m_pPhysicsObject->m_pBody->GetFixtureList(), nullptr);
    EXPECT_EQ(Call(F_PhysicsRemoveFixture, self, {first->m_ID * 1.0, 0}), 1);
    EXPECT_EQ(Call(F_PhysicsRemoveFixture, self, {1, 0}), 1) << "the last of the object's instances";
    EXPECT_EQ(second->m_pPhysicsObject->m_pBody->GetFixtureList(), nullptr);
    EXPECT_EQ(Call(F_PhysicsRemoveFixture, self, {-3, 0}), 0);
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(Call(F_PhysicsRemoveFixture, self, {123456, 0}), -1);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"  is not valid."});
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
