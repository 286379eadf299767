// Instance bodies: the automatic body from the object's shape and the instance's scales, the
// body type, the offset between body and instance, the physics variables, the value checks
// made before the library sees a value, and a body dying with its instance's change of object.
#include "physics/tests/PhysicsTest.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

class Bodies : public PhysicsTest {};

// The radius in metres of the first fixture; the instance must already have a body.
float Radius(CInstance* in) { return in->m_pPhysicsObject->Fixture(0)->GetShape()->m_radius; }

TEST_F(Bodies, CirclesScaleWithEqualImageScalesOnly) {
    MakeWorld(0.1f);
    // At 0.1 metres a pixel, a radius of 10 pixels is 1 metre at scale 1.
    PhysicsObject(0, 0, Circle(10), 1.0f);
    struct Case {
        float xs, ys, radius;
        bool message;
    };
    // Equal scales multiply the radius: 10 x 2 x 0.1 = 2. Unequal ones leave it at 1 and show the
    // message, while -1 on both axes counts as equal and must not turn the radius negative.
    for (const Case& c : {Case{1, 1, 1.0f, false}, Case{2, 2, 2.0f, false}, Case{2, 1, 1.0f, true},
                          Case{-1, -1, 1.0f, false}}) {
        SCOPED_TRACE(c.xs);
        // Cleared so that a message from the case before cannot pass for this one's.
        DynValue_SetString(&g_LastError, "");
        CInstance* in = Body(0, 100, 100, c.xs, c.ys);
        ASSERT_NE(in->m_pPhysicsObject, nullptr);
        EXPECT_FLOAT_EQ(Radius(in), c.radius);
        EXPECT_EQ(LastShown(), c.message ? "Image scale for physics object using circle collision should not vary across "
                                           "axes: obj\n"
                                         : "");
        world.Destroy(in);
    }
}

TEST_F(Bodies, ShortCircleDataAndMissingShapesMakeNoBody) {
    MakeWorld();
    // One point alone is too short for a circle, which takes two, as in TheOffsetTurnsWithTheBody.
    PhysicsObject(0, 0, {{0, 0}}, 1.0f);
    CInstance* in = Body(0, 100, 100);
    EXPECT_EQ(in->m_pPhysicsObject, nullptr);
    EXPECT_EQ(LastShown(), "No fixture shape data present for obj\n");
    EXPECT_TRUE(g_ErrorAborted) << "a fixture without a shape aborts the run";
    EXPECT_EQ(RoomChangeCode, -400);
}

TEST_F(Bodies, NoSpriteOrNoWorldMakesNoBody) {
    PhysicsObject(0, 0, Circle(8), 1.0f);
    CInstance* noWorld = Body(0, 100, 100);
    EXPECT_EQ(noWorld->m_pPhysicsObject, nullptr);
    // Made after the first instance, so that one lacks a world and the next lacks nothing but its
    // sprite.
    MakeWorld();
    // Make leaves the instance without a body, which gives time to take the sprite away before the
    // fixtures are asked for.
    CInstance* noSprite = world.Make(0, 100, 100);
    noSprite->SetSpriteIndex(-1);
    Physics_CreateInstanceFixtures(noSprite, &room);
    EXPECT_EQ(noSprite->m_pPhysicsObject, nullptr);
}

TEST_F(Bodies, DensityAndTheKinematicFlagChooseTheType) {
    MakeWorld();
    struct Case {
        float density;
        uint8_t kinematic;
        b2BodyType type;
    };
    int32_t o = 0;
    // A density above zero gives a dynamic body; at zero density the flag decides between
    // kinematic and static. A set flag together with a density is not tried here.
    for (const Case& c : {Case{1, 0, b2_dynamicBody}, Case{0, 1, b2_kinematicBody}, Case{0, 0, b2_staticBody}}) {
        // Each case defines an object index of its own, so no case changes the object of an
        // earlier body.
        PhysicsObject(o, 1, Box(16, 16), c.density)->m_Kinematic = c.kinematic;
        CInstance* in = Body(o++, 100, 100);
        EXPECT_EQ(in->m_pPhysicsObject->m_pBody->GetType(), c.type);
    }
}

TEST_F(Bodies, MirroredBoxesStayValidPolygons) {
    MakeWorld();
    PhysicsObject(0, 1, Box(16, 8), 1.0f);
    // Mirroring along one axis reverses the direction in which the corners run, which a polygon's
    // winding depends on.
    for (float xs : {1.0f, -1.0f}) {
        CInstance* in = Body(0, 100, 100, xs, 1);
        ASSERT_NE(in->m_pPhysicsObject, nullptr) << xs;
        // 16 x 8 pixels are 1.6 x 0.8 metres, so at density 1 the mass is 1.28 for either sign of
        // the scale.
        EXPECT_NEAR(in->m_pPhysicsObject->m_pBody->GetMass(), 1.6f * 0.8f, 1e-4f);
        EXPECT_TRUE(Reports().empty()) << Reports().front().message;
    }
}

TEST_F(Bodies, TheOffsetTurnsWithTheBody) {
    CPhysicsWorld* w = MakeWorld(0.1f, 60, 0, 0);
    // The circle's centre lies 16 pixels left of the instance's origin.
    PhysicsObject(0, 0, {{-16, 0}, {8, 0}}, 1.0f);
    CInstance* in = Body(0, 100, 100);
    b2Body* body = in->m_pPhysicsObject->m_pBody;
    // The body sits at the circle's centre, not at the instance: (100 - 16) x 0.1 = 8.4.
    EXPECT_FLOAT_EQ(body->GetPosition().x, 8.4f);
    EXPECT_TRUE(Set("phy_rotation", 90, in));
    w->Update(30, false);
    // The instance lies 16 pixels right of the body before the turn. A quarter turn with y
    // pointing down carries that offset from (16, 0) to (0, 16), so the instance lands at (84, 100
    // + 16).
    EXPECT_NEAR(in->m_X, 84, 1e-4);
    EXPECT_NEAR(in->m_Y, 116, 1e-4) << "16 pixels below the body's origin";
    // The two angles run in opposite directions: a phy_rotation of 90 reads as an image angle of
    // -90.
    EXPECT_FLOAT_EQ(in->m_ImageAngle, -90);
}

TEST_F(Bodies, VariablesConvertBetweenPixelsAndMetres) {
    MakeWorld(0.1f, 60, 0, 0);
    // Zero density without the kinematic flag makes the body static, which the velocity stores
    // below start from.
    PhysicsObject(0, 0, Circle(8), 0.0f);
    CInstance* in = Body(0, 10, 20);
    // 1 m at 0.1 m per pixel (divided in double precision by the single-precision scale).
    EXPECT_NEAR(Real("phy_position_x", in), 10, 1e-6);
    EXPECT_DOUBLE_EQ(Real("phy_dynamic", in), 0);
    // A static body given a velocity turns kinematic; a zero velocity leaves it static.
    EXPECT_TRUE(Set("phy_linear_velocity_x", 0, in));
    // Checked before any velocity other than zero is stored, since that store changes the type.
    EXPECT_EQ(in->m_pPhysicsObject->m_pBody->GetType(), b2_staticBody);
    EXPECT_TRUE(Set("phy_linear_velocity_x", 30, in));
    EXPECT_EQ(Real("phy_kinematic", in), 1);
    EXPECT_NEAR(Real("phy_linear_velocity_x", in), 30, 1e-4);
    // 30 pixels a second spread over 30 steps a second is 1 pixel a step.
    EXPECT_NEAR(Real("phy_speed_x", in), 1, 1e-6) << "per step at room speed 30";
    EXPECT_TRUE(Set("phy_position_y", 55, in));
    EXPECT_NEAR(Real("phy_position_y", in), 55, 1e-4);
    EXPECT_TRUE(Set("phy_bullet", 0.6, in));
    // The value is kept as a flag, so 0.6 reads back as 1 and not as 0.6.
    EXPECT_EQ(Real("phy_bullet", in), 1);
    EXPECT_TRUE(Set("phy_active", 0, in));
    EXPECT_EQ(Real("phy_active", in), 0);
    EXPECT_FALSE(Set("phy_mass", 3, in)) << "read-only";
}

TEST_F(Bodies, InertiaIsAboutTheBodysOrigin) {
    MakeWorld(0.1f, 60, 0, 0);
    PhysicsObject(0, 1, {{10, 0}, {30, 0}, {30, 20}, {10, 20}}, 1.0f);
    // The body's origin is the instance's own position here, not the middle of the box as it is
    // with a circle, so the box's distance from it counts in the inertia.
    CInstance* in = Body(0, 0, 0);
    // A 2 m x 2 m box of density 1 centred 2 m right and 1 m below the origin.
    const double mass = 4, aboutCentre = mass * (2 * 2 + 2 * 2) / 12.0;
    EXPECT_NEAR(Real("phy_mass", in), mass, 1e-4);
    // The parallel axis theorem: 4 x 8 / 12 = 2.667 about the centre, plus 4 x 5 = 20 for the
    // distance to the origin, makes 22.667.
    EXPECT_NEAR(Real("phy_inertia", in), aboutCentre + mass * (2 * 2 + 1 * 1), 1e-3);
}

TEST_F(Bodies, RefusedValuesReachNeitherTheLibraryNorTheBody) {
    MakeWorld(0.1f, 60, 0, 0);
    PhysicsObject(0, 0, Circle(8), 1.0f);
    CInstance* nanAngle = Body(0, 10, 10, 1, 1, std::nanf(""));
    EXPECT_EQ(nanAngle->m_pPhysicsObject, nullptr) << "a NaN angle makes no body";
    CInstance* in = Body(0, 10, 10);
    b2Body* body = in->m_pPhysicsObject->m_pBody;
    // A copy, not a reference into the body, so that a later move would show as a difference.
    const b2Vec2 before = body->GetPosition();
    // The stores go through (a store that fails ends the game); the body keeps its values.
    for (const char* name : {"phy_position_x", "phy_rotation", "phy_linear_velocity_y", "phy_angular_velocity",
                             "phy_speed_x", "phy_linear_damping"})
        EXPECT_TRUE(Set(name, std::nan(""), in)) << name;
    // Infinity is turned away just as a value that is not a number is.
    EXPECT_TRUE(Set("phy_linear_velocity_x", INFINITY, in));
    // Compared exactly: a refused store must not touch the value at all, so no tolerance is due.
    EXPECT_EQ(body->GetPosition().x, before.x);
    EXPECT_EQ(body->GetAngle(), 0.0f);
    EXPECT_EQ(body->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(body->GetLinearDamping(), 0.0f);
    EXPECT_TRUE(Reports().empty()) << "silent without the assert handler";
    // Switched on after the silent stores, so the single report counted below belongs to the one
    // store that follows.
    g_RunnerSettings.physicsAssertHandler = true;
    EXPECT_TRUE(Set("phy_position_y", std::nan(""), in));
    // Stops the test here if the count is wrong, because the next line indexes the first report.
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].message, "position.IsValid() ");
}

TEST_F(Bodies, NegativeDampingIsStoredAsGiven) {
    MakeWorld(0.1f, 60, 0, 0);
    PhysicsObject(0, 0, Circle(8), 1.0f);
    CInstance* in = Body(0, 10, 10);
    // With the handler on, a refusal would leave a report, so the empty list at the end shows that
    // none was made.
    g_RunnerSettings.physicsAssertHandler = true;
    EXPECT_TRUE(Set("phy_linear_damping", -0.5, in));
    EXPECT_TRUE(Set("phy_angular_damping", -1, in));
    // Exact comparison works because -0.5 and -1 have exact single-precision forms.
    EXPECT_EQ(Real("phy_linear_damping", in), -0.5);
    EXPECT_EQ(Real("phy_angular_damping", in), -1);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(Bodies, ChangingObjectReplacesTheBodyInItsWorld) {
    CPhysicsWorld* w = MakeWorld();
    PhysicsObject(0, 0, Circle(8), 1.0f);
    PhysicsObject(1, 1, Box(16, 16), 0.0f);
    CInstance* in = Body(0, 10, 10);
    // The old object is a dynamic circle and the new one a static box, so the type tells which
    // object the body was made from.
    in->ChangeObject(1);
    ASSERT_NE(in->m_pPhysicsObject, nullptr);
    EXPECT_EQ(in->m_pPhysicsObject->m_pBody->GetType(), b2_staticBody);
    // A count of 2 would mean that the old body stayed behind in the world.
    EXPECT_EQ(w->World()->GetBodyCount(), 1);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {
namespace KW_LOCAL {

class BodyForces : public PhysicsTest {};

TEST_F(BodyForces, ForcesAndImpulsesMoveOnlyDynamicBodies) {
    MakeWorld(0.1f, 60, 0, 0);
    PhysicsObject(0, 0, Circle(10), 1.0f);
    PhysicsObject(1, 0, Circle(10), 0.0f)->m_Kinematic = 1;
    using Apply = void (*)(CPhysicsObject*);
    // Impulses change the velocity at once, whereas a force or torque acts during a step, so those
    // two entries step the world themselves.
    const Apply pushes[] = {
        [](CPhysicsObject* o) { o->ApplyImpulse(o->m_pBody->GetPosition(), {1, 0}); },
        [](CPhysicsObject* o) { o->ApplyLocalImpulse({0, 0}, {1, 0}); },
        [](CPhysicsObject* o) { o->ApplyAngularImpulse(1); },
        [](CPhysicsObject* o) {
            // 60 newtons over a sixtieth of a second amount to an impulse of 1, the same as the
            // first entry gives.
            o->ApplyForce(o->m_pBody->GetPosition(), {60, 0});
            o->m_pWorld->World()->Step(1.0f / 60, 10, 10);
        },
        [](CPhysicsObject* o) {
            o->ApplyTorque(60);
            o->m_pWorld->World()->Step(1.0f / 60, 10, 10);
        },
    };
    for (const Apply& push : pushes) {
        // Both balls are new for every push, so no motion is left from the one before. They stand
        // 20 metres apart with radii of 1 metre, so they cannot touch and pass motion on.
        CInstance* dynamicBall = Body(0, 100, 100);
        CInstance* kinematicBall = Body(1, 300, 100);
        push(dynamicBall->m_pPhysicsObject);
        push(kinematicBall->m_pPhysicsObject);
        b2Body* d = dynamicBall->m_pPhysicsObject->m_pBody;
        b2Body* k = kinematicBall->m_pPhysicsObject->m_pBody;
        // Adding speed and turning rate lets one check serve pushes that move the ball and pushes
        // that spin it.
        EXPECT_GT(d->GetLinearVelocity().Length() + std::fabs(d->GetAngularVelocity()), 0.0f);
        EXPECT_EQ(k->GetLinearVelocity().Length() + std::fabs(k->GetAngularVelocity()), 0.0f);
        world.Destroy(dynamicBall);
        world.Destroy(kinematicBall);
    }
}

TEST_F(BodyForces, FixturePropertiesAndMassByIndex) {
    MakeWorld(0.1f, 60, 0, 0);
    PhysicsObject(0, 0, Circle(10), 1.0f);
    CInstance* in = Body(0, 100, 100);
    CPhysicsObject* o = in->m_pPhysicsObject;
    o->SetFriction(0, 0.7f);
    o->SetRestitution(0, 0.4f);
    o->SetDensity(0, 2);
    EXPECT_FLOAT_EQ(o->GetFriction(0), 0.7f);
    EXPECT_FLOAT_EQ(o->GetRestitution(0), 0.4f);
    EXPECT_FLOAT_EQ(o->GetDensity(0), 2);
    // Box2D leaves the mass alone when a fixture's density changes until the mass data is reset,
    // so SetDensity has to see to that too: density 2 times an area of pi.
    EXPECT_NEAR(o->m_pBody->GetMass(), 2 * b2_pi, 1e-4) << "the mass follows the density";
    // An index without a fixture reads as 0.
    EXPECT_EQ(o->GetFriction(5), 0.0f);
    o->SetFriction(5, 1);  // no fixture: nothing
    EXPECT_TRUE(o->SetMassData(3, 0, 0, 2));
    EXPECT_FLOAT_EQ(o->m_pBody->GetMass(), 3);
    // The inertia is given about the body's origin. Moved to a centre 1 metre away it becomes 2 -
    // 3 x 1 = -1, while the call before, with its centre at the origin, keeps 2.
    EXPECT_FALSE(o->SetMassData(3, 1, 0, 2)) << "an inertia about the centre below zero is refused";
    EXPECT_FALSE(o->SetMassData(std::nanf(""), 0, 0, 2));
    // Neither refused call changed the mass set earlier.
    EXPECT_FLOAT_EQ(o->m_pBody->GetMass(), 3);
    EXPECT_TRUE(o->RemoveFixture(0));
    // The first removal took the sole fixture, so index 0 names nothing now.
    EXPECT_FALSE(o->RemoveFixture(0));
}

TEST_F(BodyForces, OverlapTestsPlaceTheFirstBody) {
    MakeWorld(0.1f, 60, 0, 0);
    PhysicsObject(0, 0, Circle(10), 1.0f);
    CInstance* a = Body(0, 100, 100);
    CInstance* b = Body(0, 300, 100);
    CInstance* bodiless = world.Make(0, 0, 0);
    // The place is given in metres: (10, 10) is where the first ball already stands, 20 metres
    // from the other at (30, 10).
    EXPECT_FALSE(Physics_TestOverlap(a, b, 10, 10, 0));
    // Placed at (29, 10) the centres are 1 metre apart, less than the two radii of 1 metre
    // together.
    EXPECT_TRUE(Physics_TestOverlap(a, b, 29, 10, 0));
    // An instance without a body overlaps nothing, even at the place that has just succeeded.
    EXPECT_FALSE(Physics_TestOverlap(a, bodiless, 29, 10, 0));
    EXPECT_FALSE(Physics_TestOverlap(a, b, std::nanf(""), 10, 0));
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
