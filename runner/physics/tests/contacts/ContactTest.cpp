// Contacts and collision events: one record per fixture pair per frame with one manifold per
// substep, records dispatched last first, sensors recorded when they begin to touch, the
// read-outs of the current contact, the manifold limit, and bodies that die during the events.
#include <algorithm>

#include "core/Console.h"
#include "physics/tests/PhysicsTest.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

constexpr int32_t BALL = 0, GROUND = 1, SENSOR = 2, PLAIN = 3, FALLING = 4;

class Contacts : public PhysicsTest {
protected:
    // A ball (radius 8) and the ground (a static box whose top is at y = 200), each with a
    // collision event with the other.
    void Scene(float gravity = 10) {
        MakeWorld(0.1f, 60, 0, gravity);
        PhysicsObject(BALL, 0, Circle(8), 1.0f, {{EVENT_COLLISION, GROUND}, {EVENT_COLLISION, BALL}});
        PhysicsObject(GROUND, 1, Box(400, 20), 0.0f, {{EVENT_COLLISION, BALL}});
        PhysicsObject(PLAIN, 1, Box(16, 16), 0.0f);
        SetPairs({{BALL, GROUND}, {BALL, BALL}});
        ground = Body(GROUND, 0, 200);
    }
    CInstance* ground = nullptr;
};

TEST_F(Contacts, ARestingBallGivesOneEventPairOfTwoManifolds) {
    Scene();
    CInstance* ball = Body(BALL, 100, 192);
    room.m_pPhysicsWorld->Update(30, false);
    ASSERT_EQ(Seen().size(), 2u);
    // Fixture A's instance first, then fixture B's, each with the other.
    EXPECT_EQ(std::min(Seen()[0].self, Seen()[0].other), std::min(ball->m_ID, ground->m_ID));
    EXPECT_EQ(std::max(Seen()[0].self, Seen()[0].other), std::max(ball->m_ID, ground->m_ID));
    EXPECT_EQ(Seen()[1].self, Seen()[0].other);
    EXPECT_EQ(Seen()[1].other, Seen()[0].self);
    for (const ContactSeen& s : Seen()) {
        EXPECT_EQ(s.points, 2) << "one point from each substep's manifold";
        EXPECT_TRUE(s.hasPoint1) << "point 1 is the second manifold's";
        EXPECT_NEAR(s.point1Y, 200, 0.5);
        EXPECT_NEAR(std::fabs(s.normal1Y), 1, 1e-4);
        EXPECT_FALSE(s.hasPoint2);
    }
    EXPECT_EQ(room.m_pPhysicsWorld->Contacts().Count(), 0);
    double x = 0;
    EXPECT_FALSE(ReadPhysics(ball, "phy_collision_x", 0, &x)) << "no contact outside a collision event";
    EXPECT_EQ(room.m_pPhysicsWorld->GetCollisionPointCount(ball), 0);
}

TEST_F(Contacts, RecordsLeaveLastFirstTwoEventsEach) {
    Scene();
    CInstance* lower = Body(BALL, 100, 192);
    CInstance* upper = Body(BALL, 100, 177);
    CPhysicsWorld* w = room.m_pPhysicsWorld;
    w->World()->Step(1.0f / 60, 10, 10);
    ASSERT_EQ(w->Contacts().Count(), 2);
    const PhysicsContact last = w->Contacts().At(1);
    w->DispatchCollisions();
    ASSERT_EQ(Seen().size(), 4u);
    EXPECT_EQ(Seen()[0].self, Physics_BodyInstance(last.fixtureA->GetBody())->m_ID);
    EXPECT_EQ(Seen()[1].self, Physics_BodyInstance(last.fixtureB->GetBody())->m_ID);
    (void)lower, (void)upper;
}

TEST_F(Contacts, ASensorIsRecordedOnlyWhenItBeginsToTouch) {
    Scene(0);
    CObjectDef* sensor = PhysicsObject(SENSOR, 0, Circle(20), 0.0f, {{EVENT_COLLISION, BALL}});
    sensor->m_IsSensor = 1;
    auto* event = new CEvent;
    event->Load(0);
    *ObjectMap_Find(BALL)->EventSlot(EVENT_COLLISION, SENSOR) = event;
    SetPairs({{BALL, GROUND}, {BALL, SENSOR}});
    Body(SENSOR, 300, 100);
    Body(BALL, 305, 100);
    room.m_pPhysicsWorld->Update(30, false);
    EXPECT_EQ(Seen().size(), 2u);
    room.m_pPhysicsWorld->Update(30, false);
    EXPECT_EQ(Seen().size(), 2u) << "no events on later frames";
}

TEST_F(Contacts, ManifoldsPastEightAreWarnedAboutAndDropped) {
    struct Capture final : tagIConsole {
        void Output(const char* format, ...) override { lines.push_back(format); }
        std::vector<std::string> lines;
    } capture;
    tagIConsole* previous = g_pMainConsole;
    g_pMainConsole = &capture;
    PhysicsContact record{};
    b2Manifold manifold{};
    manifold.pointCount = 1;
    b2WorldManifold worldManifold;
    worldManifold.normal = {0, 1};
    for (int32_t i = 0; i < 10; ++i) PhysicsContactStack::AddManifold(&record, manifold, worldManifold);
    g_pMainConsole = previous;
    EXPECT_EQ(record.manifoldCount, 8);
    EXPECT_EQ(capture.lines, std::vector<std::string>(2, "WARNING: Too many manifolds in collision\n"));
}

TEST_F(Contacts, ChangingObjectInACollisionEventForgetsTheBodysContacts) {
    Scene();
    CInstance* lower = Body(BALL, 100, 192);
    Body(BALL, 100, 177);
    Body(BALL, 300, 192);
    ChangeToInEvent() = PLAIN;
    room.m_pPhysicsWorld->Update(30, false);
    // The changed instance's other records were skipped; nothing touched a destroyed fixture.
    EXPECT_FALSE(Seen().empty());
    room.m_pPhysicsWorld->Update(30, false);
    (void)lower;
}

TEST_F(Contacts, ObjectsWithoutEventsCollideWithNothing) {
    Scene();
    PhysicsObject(FALLING, 0, Circle(8), 1.0f);
    CInstance* plain = Body(FALLING, 100, 150);
    for (int32_t i = 0; i < 60; ++i) room.m_pPhysicsWorld->Update(30, false);
    EXPECT_GT(plain->m_Y, 260) << "it fell through the ground";
    EXPECT_TRUE(Seen().empty());
}

// A ball inside a loop wound as polygons are (clockwise on the screen) rests on the loop's other
// winding: its contacts are the loop's, under the loop's index.
TEST_F(Contacts, ABodyHeldByAChainsOtherWindingMeetsTheChain) {
    MakeWorld(0.1f, 60, 0, 10);
    PhysicsObject(BALL, 0, Circle(8), 1.0f, {{EVENT_COLLISION, PLAIN}});
    Object(PLAIN);
    SetPairs({{BALL, PLAIN}});
    CInstance* walls = world.Make(PLAIN, 0, 0);
    CPhysicsFixture* f = PhysicsFixture_Create();
    f->SetChainShape(true);
    for (b2Vec2 p : {b2Vec2(0, 0), b2Vec2(20, 0), b2Vec2(20, 20), b2Vec2(0, 20)}) f->AddPoint(p.x, p.y);
    ASSERT_EQ(PhysicsFixture_Bind(f->Id(), walls->m_ID, 0, 0, nullptr), 0);
    Body(BALL, 100, 192);
    CPhysicsWorld* w = room.m_pPhysicsWorld;
    w->World()->Step(1.0f / 60, 10, 10);
    ASSERT_EQ(w->Contacts().Count(), 1);
    const PhysicsContact& record = w->Contacts().At(0);
    b2Fixture* chain = walls->m_pPhysicsObject->Fixture(0);
    EXPECT_TRUE(record.fixtureA == chain || record.fixtureB == chain);
    w->DispatchCollisions();
    ASSERT_EQ(Seen().size(), 1u) << "the ball's event (the loop's object has none)";
    EXPECT_EQ(Seen()[0].points, 1) << "the floor's point";
}

// A sensor meets a chain on whichever side it lies; the chain's other winding adds nothing to
// its record.
TEST_F(Contacts, ASensorOverAChainIsRecordedOnceWhicheverWayTheChainRuns) {
    MakeWorld(0.1f, 60, 0, 0);
    CObjectDef* sensor = PhysicsObject(SENSOR, 0, Circle(20), 1.0f, {{EVENT_COLLISION, PLAIN}});
    sensor->m_IsSensor = 1;
    Object(PLAIN);
    SetPairs({{SENSOR, PLAIN}});
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        CInstance* line = world.Make(PLAIN, 0, 100);
        CPhysicsFixture* f = PhysicsFixture_Create();
        f->SetChainShape(false);
        for (float x : {0.0f, 10.0f, 20.0f}) f->AddPoint(reversed ? 20.0f - x : x, 0);
        ASSERT_EQ(PhysicsFixture_Bind(f->Id(), line->m_ID, 0, 0, nullptr), 0);
        // Across the chain's first edge, at 50 pixels from its start.
        CInstance* overlapping = Body(SENSOR, 50, 105);
        CPhysicsWorld* w = room.m_pPhysicsWorld;
        w->World()->Step(1.0f / 60, 10, 10);
        ASSERT_EQ(w->Contacts().Count(), 1);
        EXPECT_EQ(w->Contacts().At(0).manifoldCount, 1);
        w->DispatchCollisions();
        Physics_DestroyBody(overlapping);
        Physics_DestroyBody(line);
    }
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
