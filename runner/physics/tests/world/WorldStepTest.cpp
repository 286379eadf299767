// The world's frame: substeps of the update speed within the room speed, pausing with path
// instances still moving their non-dynamic bodies, gravity waking sleeping bodies, worlds that
// are not made, and freeing worlds that are not the current room's.
#include "physics/tests/PhysicsTest.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

// Path following that moves the instance 5 pixels right per step.
class SlidingPaths final : public ISpriteHooks {
public:
    // Moves the instance directly, so any change of m_X by 5 in the paused test can only have come
    // from the path call.
    bool AdvancePath(CInstance* instance) override {
        instance->m_X += 5;
        return false;
    }
};

class WorldStep : public PhysicsTest {};

TEST_F(WorldStep, SubstepsAddUpToTheFramesShareOfTheUpdateSpeed) {
    // The velocity a free fall of gravity 10 gains is 10 x the simulated time.
    struct Case {
        int32_t updateSpeed, roomSpeed;
        float simulated;
    };
    // Each expected time is one room frame, 1 / roomSpeed. At 60 updates and room speed 25 that is
    // 2.4 updates of 1/60 s, or 0.04 s, so a fraction of an update must count too. A room speed of
    // zero or below must simulate nothing.
    for (const Case& c : {Case{60, 60, 1.0f / 60}, Case{60, 30, 2.0f / 60}, Case{60, 25, 2.4f / 60},
                          Case{45, 30, 1.5f / 45}, Case{60, 0, 0.0f}, Case{60, -5, 0.0f}}) {
        SCOPED_TRACE(c.roomSpeed);
        MakeWorld(0.1f, c.updateSpeed);
        PhysicsObject(0, 0, Circle(8), 1.0f);
        CInstance* ball = Body(0, 100, 100);
        ASSERT_NE(ball->m_pPhysicsObject, nullptr);
        // Goes through the room because the loop doesn't keep MakeWorld's return value; each case
        // makes a new world.
        room.m_pPhysicsWorld->Update(c.roomSpeed, false);
        EXPECT_NEAR(ball->m_pPhysicsObject->m_pBody->GetLinearVelocity().y, 10.0f * c.simulated, 1e-5f);
        world.Destroy(ball);
    }
}

TEST_F(WorldStep, PausedWorldsMoveOnlyPathInstancesAndTheirNonDynamicBodies) {
    SlidingPaths paths;
    Hooks_SetSprites(&paths);
    CPhysicsWorld* w = MakeWorld(0.1f, 60);
    PhysicsObject(0, 0, Circle(8), 1.0f, {{EVENT_COLLISION, 1}});
    // Density 0 gives the static body of this test, density 1 the dynamic one.
    PhysicsObject(1, 0, Circle(8), 0.0f, {{EVENT_COLLISION, 0}});
    SetPairs({{0, 1}});
    CInstance* dynamicOnPath = Body(0, 100, 100);
    CInstance* staticOnPath = Body(1, 300, 100);
    // The centres are 15 pixels apart and the radii add up to 16, so the circles overlap by one
    // pixel without any movement.
    CInstance* touching = Body(1, 100, 115);  // overlaps the dynamic ball
    dynamicOnPath->m_PathIndex = 0;
    staticOnPath->m_PathIndex = 0;
    w->SetPaused(true);
    w->Update(30, true);
    EXPECT_FLOAT_EQ(staticOnPath->m_X, 305);
    // Bodies use world units: 305 pixels x scale 0.1 = 30.5. The dynamic body below stays at 100 x
    // 0.1 = 10.
    EXPECT_FLOAT_EQ(staticOnPath->m_pPhysicsObject->m_pBody->GetPosition().x, 30.5f);
    EXPECT_FLOAT_EQ(dynamicOnPath->m_X, 105) << "the instance moves along its path";
    EXPECT_FLOAT_EQ(dynamicOnPath->m_pPhysicsObject->m_pBody->GetPosition().x, 10.0f) << "its dynamic body does not";
    // Gravity would have added speed if even one substep had run.
    EXPECT_EQ(dynamicOnPath->m_pPhysicsObject->m_pBody->GetLinearVelocity().y, 0.0f);
    EXPECT_TRUE(Runs().empty()) << "no collision events while paused";
    (void)touching;
    w->SetPaused(false);
    w->Update(30, false);
    EXPECT_FALSE(Runs().empty()) << "the touching pair's events come once the world runs";
    // The hook points at a local object, so it must be cleared before the test returns.
    Hooks_SetSprites(nullptr);
}

TEST_F(WorldStep, GravityOtherThanZeroWakesSleepingDynamicBodies) {
    // Starts without gravity, so that the later SetGravity call is what wakes the body.
    CPhysicsWorld* w = MakeWorld(0.1f, 60, 0, 0);
    PhysicsObject(0, 0, Circle(8), 1.0f);
    PhysicsObject(1, 0, Circle(8), 0.0f);
    b2Body* dynamicBody = Body(0, 100, 100)->m_pPhysicsObject->m_pBody;
    b2Body* staticBody = Body(1, 200, 100)->m_pPhysicsObject->m_pBody;
    dynamicBody->SetAwake(false);
    w->SetGravity(0, 0);
    EXPECT_FALSE(dynamicBody->IsAwake());
    w->SetGravity(0, 10);
    EXPECT_TRUE(dynamicBody->IsAwake());
    EXPECT_FALSE(staticBody->IsAwake());
    EXPECT_EQ(w->World()->GetGravity().y, 10.0f);
    // One bad component rejects the whole vector: the valid y of 1 isn't applied either.
    w->SetGravity(std::nanf(""), 1);
    EXPECT_EQ(w->World()->GetGravity().y, 10.0f) << "a gravity that is not a number changes nothing";
}

TEST_F(WorldStep, ScalesThatAreNotPositiveNumbersMakeNoWorld) {
    // Infinity is greater than zero, so a check for a positive scale alone would let it through.
    for (float scale : {0.0f, -0.1f, std::nanf(""), INFINITY}) EXPECT_EQ(MakeWorld(scale), nullptr) << scale;
    EXPECT_NE(MakeWorld(0.1f), nullptr);
}

TEST_F(WorldStep, FreeingAnotherRoomsWorldReleasesItsInstancesBodies) {
    PhysicsObject(0, 0, Circle(8), 1.0f);
    // This world is never assigned to the room; the MakeWorld call after it supplies the current
    // one.
    CPhysicsWorld* other = Hooks_Physics().CreateWorld(0.1f, 30, 0, 10);
    MakeWorld();
    // The body is attached by hand below, because it has to go into the other world and not the
    // room's.
    CInstance* inOther = world.Make(0, 10, 10);
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetCircleShape(1);
    fixture->m_Density = 1;
    EXPECT_EQ(other->CreateBody(fixture, inOther, 0, 0), 0);
    CInstance* here = Body(0, 50, 50);
    Hooks_Physics().DestroyWorld(other);
    // The instance outlives its world, so its pointer must be cleared or it would dangle.
    EXPECT_EQ(inOther->m_pPhysicsObject, nullptr);
    ASSERT_NE(here->m_pPhysicsObject, nullptr) << "the current room's bodies stay";
    // Steps the remaining world once to show that it still runs after the other is gone.
    room.m_pPhysicsWorld->Update(30, false);
    world.Destroy(inOther);
}

TEST_F(WorldStep, CopiedWorldsKeepSettingsAndGravityButNoBodies) {
    // Every setting differs from the others, so a copy that mixed up two of them would fail. 0.25
    // is exact in binary, which allows the plain equality check.
    CPhysicsWorld* w = MakeWorld(0.25f, 45, 3, -2);
    PhysicsObject(0, 0, Circle(8), 1.0f);
    Body(0, 10, 10);
    CPhysicsWorld* copy = Hooks_Physics().CopyWorld(w);
    EXPECT_EQ(copy->Scale(), 0.25f);
    EXPECT_EQ(copy->UpdateSpeed(), 45);
    EXPECT_EQ(copy->Iterations(), 10);
    EXPECT_EQ(copy->World()->GetGravity().x, 3.0f);
    EXPECT_EQ(copy->World()->GetGravity().y, -2.0f);
    EXPECT_EQ(copy->World()->GetBodyCount(), 0);
    // The copy doesn't belong to the room, so the test frees it itself.
    Hooks_Physics().DestroyWorld(copy);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
