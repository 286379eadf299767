// The world and fixture built-ins: their messages without a room, a world, a fixture or a body,
// a world made again in its room, and fixtures built and bound step by step.
#include <cmath>
#include <limits>

#include "physics/tests/PhysicsTest.h"
#include "core/tests/support/BuiltinCall.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

// Calls the world and fixture built-ins through their handlers and checks what they return, what
// they report and how they leave the world. One test runs a table of calls that lack a room, a
// world, a fixture or a body, another creates the world twice in one room, and the others describe
// fixtures by id and then bind them to an instance. The room is found through g_InstanceHooks, so
// a test can take it away by swapping the hook. Reports are emptied as they are taken, so a check
// sees just what was reported since the last one.
constexpr const char* M1 = "No room is available to create a physics world for";
constexpr const char* M2 = "The current room does not have a physics world representation";
constexpr const char* M3 = "The physics fixture does not exist";
constexpr const char* M4 = "The instance does not have an associated physics representation";

class WorldBuiltins : public PhysicsTest {
protected:
    // Swaps the hook and does not put it back, so the caller must have saved the old one. The cast
    // gives the lambda the pointer return type that the hook needs.
    void WithoutRoom() {
        g_InstanceHooks.currentRoom = [] { return static_cast<CGameRoom*>(nullptr); };
    }
};

TEST_F(WorldBuiltins, EachCheckReportsItsMessage) {
    PhysicsObject(0, 1, Box(16, 16), 1.0f);
    CInstance* plain = world.Make(0, 10, 10);  // no world yet: no body
    // A fixture can be made without a world. The pixel and binding cases need this real id, or
    // they would report M3 before the world is looked for.
    const double fixture = Call(F_PhysicsFixtureCreate, nullptr);
    const auto withRoom = g_InstanceHooks.currentRoom;
    struct Case {
        const char* what;
        BuiltinHandler handler;
        std::vector<double> args;
        bool room;
        const char* message;
    };
    // The room column separates cases with equal arguments: gravity {0, 10} reports M1 without a
    // room and M2 in a room without a world. Debug drawing answers M2 even when the room itself is
    // missing.
    const std::vector<Case> cases = {
        {"create without a room", F_PhysicsWorldCreate, {0.1}, false, M1},
        {"gravity without a room", F_PhysicsWorldGravity, {0, 10}, false, M1},
        {"gravity without a world", F_PhysicsWorldGravity, {0, 10}, true, M2},
        {"update speed", F_PhysicsWorldUpdateSpeed, {30}, true, M2},
        {"iterations", F_PhysicsWorldUpdateIterations, {5}, true, M2},
        {"debug drawing without a room", F_PhysicsWorldDrawDebug, {1}, false, M2},
        {"pausing", F_PhysicsPauseEnable, {1}, true,
         "physics_pause_enable() The current room does not have a physics world representation"},
        {"a fixture that does not exist", F_PhysicsFixtureSetDensity, {9999, 1}, true, M3},
        {"a circle in pixels without a world", F_PhysicsFixtureSetCircleShape, {fixture, 8}, true, M2},
        {"a point in pixels without a world", F_PhysicsFixtureAddPoint, {fixture, 8, 8}, true, M2},
        {"binding without a world", F_PhysicsFixtureBind, {fixture, -1}, true,
         "Cannot bind a fixture if no physics world exists for the current room"},
        {"a force without a body", F_PhysicsApplyForce, {0, 0, 1, 1}, true, M4},
        {"removing without a world", F_PhysicsRemoveFixture, {-1, 0}, true,
         "Cannot bind a fixture if no physics world exists for the current room"},
        {"debug drawing of a body without a world", F_PhysicsDrawDebug, {}, true, M2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hook is put back before each case because the one before may have removed the room.
        // Without this the second gravity case would still report M1 instead of M2.
        g_InstanceHooks.currentRoom = withRoom;
        if (!c.room) WithoutRoom();
        std::vector<DynValue> args;
        for (double v : c.args) args.push_back(DynValue_Real(v));
        DynValue result = DynValue_Undefined();
        kwtest::CallHandler(c.handler, &result, plain, nullptr, static_cast<int>(args.size()), args.data());
        // Comparing the whole list catches a second message as well as a wrong one, and empties
        // the list for the next case.
        EXPECT_EQ(TakeReports(), std::vector<std::string>{c.message});
    }
    // The refused calls, creation among them, must not leave a world behind in the room.
    EXPECT_EQ(room.m_pPhysicsWorld, nullptr);
    // Reading a fixture property of a missing body answers -1.
    g_InstanceHooks.currentRoom = withRoom;
    EXPECT_EQ(Call(F_PhysicsGetFriction, plain, {0}), -1);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{M4});
}

TEST_F(WorldBuiltins, MakingTheWorldAgainKeepsItsBodiesInMetres) {
    // The room's speed is set first because creating the world takes its update speed from it.
    room.m_Speed = 30;
    Call(F_PhysicsWorldCreate, nullptr, {0.1});
    CPhysicsWorld* made = room.m_pPhysicsWorld;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->UpdateSpeed(), 30);
    // No gravity was given, so this is the one a new world starts with, pointing down the screen.
    EXPECT_EQ(made->World()->GetGravity().y, 10.0f);
    PhysicsObject(0, 1, Box(16, 16), 0.0f);
    CInstance* box = Body(0, 100, 100);
    room.m_Speed = 45;
    // The second call keeps the same world object and changes its scale and speed. The body made
    // at 100 pixels stays at 100 x 0.1 = 10 metres.
    Call(F_PhysicsWorldCreate, nullptr, {0.05});
    EXPECT_EQ(room.m_pPhysicsWorld, made);
    EXPECT_EQ(made->Scale(), 0.05f);
    EXPECT_EQ(made->UpdateSpeed(), 45);
    EXPECT_EQ(box->m_pPhysicsObject->m_pBody->GetPosition().x, 10.0f);
    // The update writes the body's position back to the instance at the new scale: 10 / 0.05 = 200
    // pixels.
    made->Update(45, false);
    EXPECT_NEAR(box->m_X, 200.0f, 1e-3f) << "the body appears elsewhere";

    // Scales that are not positive numbers are refused.
    g_RunnerSettings.physicsAssertHandler = true;
    // NaN needs its own case since it compares false with everything, so a plain test for scale <=
    // 0 would let it through. HUGE_VAL stands for infinity.
    for (double scale : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), HUGE_VAL}) {
        Call(F_PhysicsWorldCreate, nullptr, {scale});
        EXPECT_EQ(made->Scale(), 0.05f) << scale;
        EXPECT_EQ(TakeReports().size(), 1u) << scale;
    }

    Call(F_PhysicsWorldUpdateSpeed, nullptr, {59.5});
    Call(F_PhysicsWorldUpdateIterations, nullptr, {7.5});
    Call(F_PhysicsWorldGravity, nullptr, {1, -3});
    // A number counts as true only above one half: 0.51 pauses the world and 0.5 below releases it
    // again.
    Call(F_PhysicsPauseEnable, nullptr, {0.51});
    EXPECT_EQ(made->UpdateSpeed(), 60) << "halves round to even";
    EXPECT_EQ(made->Iterations(), 8);
    EXPECT_EQ(made->World()->GetGravity().y, -3.0f);
    EXPECT_TRUE(made->Paused());
    Call(F_PhysicsPauseEnable, nullptr, {0.5});
    EXPECT_FALSE(made->Paused());
}

TEST_F(WorldBuiltins, FixturesAreDescribedThenBound) {
    MakeWorld(0.1f);
    Object(0);
    CInstance* self = world.Make(0, 100, 100);
    const double f = Call(F_PhysicsFixtureCreate, nullptr);
    Call(F_PhysicsFixtureSetBoxShape, nullptr, {f, 8, 4});
    Call(F_PhysicsFixtureSetDensity, nullptr, {f, 2});
    Call(F_PhysicsFixtureSetFriction, nullptr, {f, 0.5});
    // The group is rounded to a whole number with halves going to even, so -2.5 is read back from
    // the body as -2, not -3.
    Call(F_PhysicsFixtureSetCollisionGroup, nullptr, {f, -2.5});
    Call(F_PhysicsFixtureSetAwake, nullptr, {f, 0.5});
    EXPECT_FALSE(PhysicsFixture_Find(static_cast<int32_t>(f))->m_Awake);
    Call(F_PhysicsFixtureSetAwake, nullptr, {f, 0.51});
    EXPECT_TRUE(PhysicsFixture_Find(static_cast<int32_t>(f))->m_Awake);
    // Target -1 is the calling instance. The 0 returned is the index by which the property calls
    // below reach the fixture on the body.
    EXPECT_EQ(Call(F_PhysicsFixtureBind, self, {f, -1}), 0);
    b2Body* body = self->m_pPhysicsObject->m_pBody;
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    // The box is 16 by 8 pixels, or 1.6 by 0.8 metres, so at density 2 the mass is 2 x 1.28 =
    // 2.56.
    EXPECT_NEAR(body->GetMass(), 2.0f * 1.6f * 0.8f, 1e-4f) << "half extents of 8 and 4 pixels at 0.1";
    EXPECT_EQ(body->GetFixtureList()->GetFilterData().groupIndex, -2);
    EXPECT_EQ(Call(F_PhysicsGetFriction, self, {0}), 0.5f);
    EXPECT_EQ(Call(F_PhysicsSetDensity, self, {0, 1}), 0);
    // Setting the density on the bound fixture also brings the body's mass up to date: at density
    // 1 it halves to 1.28.
    EXPECT_NEAR(body->GetMass(), 1.6f * 0.8f, 1e-4f);
    EXPECT_EQ(Call(F_PhysicsGetDensity, self, {5}), 0) << "an index without a fixture";

    // A string argument reads as 0.
    DynValue args[2] = {DynValue_Real(f), DynValue_Undefined()};
    // Call takes only doubles, so the other kinds of value are put into the array by hand and the
    // handler is called directly. The fixture is still found by its id after the bind.
    DynValue_SetString(&args[1], "5");
    F_PhysicsFixtureSetDensity(nullptr, nullptr, nullptr, 2, args);
    EXPECT_EQ(PhysicsFixture_Find(static_cast<int32_t>(f))->m_Density, 0.0f);
    // The string is released before the slot is used again for a bool and an integer.
    DynValue_Free(&args[1]);
    // Numbers of the other kinds read as their values.
    DynValue_SetBool(&args[1], true);
    F_PhysicsFixtureSetDensity(nullptr, nullptr, nullptr, 2, args);
    EXPECT_EQ(PhysicsFixture_Find(static_cast<int32_t>(f))->m_Density, 1.0f);
    DynValue_SetInt64(&args[1], 3);
    F_PhysicsFixtureSetDensity(nullptr, nullptr, nullptr, 2, args);
    EXPECT_EQ(PhysicsFixture_Find(static_cast<int32_t>(f))->m_Density, 3.0f);

    // Points: a polygon takes 8 convex points in order, other shapes none.
    const double polygon = Call(F_PhysicsFixtureCreate, nullptr);
    Call(F_PhysicsFixtureSetCircleShape, nullptr, {polygon, 4});
    Call(F_PhysicsFixtureAddPoint, nullptr, {polygon, 0, 0});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"The fixture must be a polygon shape, convex, ordered clockwise and "
                                                      "have no more than 8 points"});
    Call(F_PhysicsFixtureDelete, nullptr, {polygon});
    // Deleting an id that is already gone does nothing and reports nothing.
    Call(F_PhysicsFixtureDelete, nullptr, {polygon});
    EXPECT_EQ(PhysicsFixture_Find(static_cast<int32_t>(polygon)), nullptr);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(WorldBuiltins, BindingAShapelessFixtureAbortsTheRun) {
    MakeWorld();
    Object(0);
    CInstance* self = world.Make(0, 100, 100);
    const double f = Call(F_PhysicsFixtureCreate, nullptr);
    // Unlike the refused calls above, which report and let the run go on, this one shows its
    // error, sets g_ErrorAborted and returns -1.
    EXPECT_EQ(Call(F_PhysicsFixtureBind, self, {f, -1}), -1);
    EXPECT_EQ(LastShown(), "No fixture shape data present for obj\n");
    EXPECT_TRUE(g_ErrorAborted);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
