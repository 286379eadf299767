// What the joint built-ins refuse: missing instances, bodies, worlds and joints with their
// messages, and values the library would stop on, refused before it sees them.
#include <cmath>
#include <limits>

#include "physics/PhysicsJoint.h"
#include "physics/tests/PhysicsTest.h"
#include "core/tests/support/BuiltinCall.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

// Drives the joint built-ins with arguments they have to turn down, and checks both what they
// return and what they report. The first test runs the same bad instances through a table of
// creation built-ins, the second uses joint ids that do not exist, and the third passes values
// that fail the library's own checks. Reports pile up until TakeReports hands them over and
// empties the list, so the tests call it first to drop leftovers and again to compare. Valid calls
// are mixed in to show that the refusals come from the bad value alone.
constexpr int32_t kDynamic = 0, kStatic = 1, kPlain = 2;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sets up three kinds of object: one with density 1, one with density 0, and one without a physics
// shape, whose instances have no body for a joint to hold.
class JointFaults : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        PhysicsObject(kDynamic, 1, Box(16, 16), 1.0f);
        PhysicsObject(kStatic, 1, Box(16, 16), 0.0f);
        Object(kPlain);
    }
};

// Each creation built-in with the arguments after the two instances.
struct Creator {
    const char* name;
    BuiltinHandler handler;
    // Valid values throughout, so a refusal can only come from the instances, the bodies or the
    // world, and the same list also serves the calls that must succeed.
    std::vector<double> rest;
    // The message expected when an instance has no body, compared in full.
    const char* noBody;
};
// The wheel, weld and friction built-ins report this text, which does not name the built-in.
const char* const kGeneric = "The instance does not have an associated physics representation";
// The texts must match what the built-ins write, letter for letter. The rope's reads
// physics_rope_distance_create, which differs from the name of its handler.
std::vector<Creator> Creators() {
    return {
        {"distance", F_PhysicsJointDistanceCreate, {100, 100, 200, 100, 0},
         "physics_joint_distance_create: An instance does not have an associated physics representation"},
        {"rope", F_PhysicsJointRopeCreate, {100, 100, 200, 100, 120, 0},
         "physics_rope_distance_create: An instance does not have an associated physics representation"},
        {"revolute", F_PhysicsJointRevoluteCreate, {150, 100, 0, 10, 1, 0, 0, 0, 0},
         "physics_joint_revolute_create: An instance does not have an associated physics representation"},
        {"prismatic", F_PhysicsJointPrismaticCreate, {150, 100, 1, 0, 0, 10, 1, 0, 0, 0, 0},
         "physics_joint_prismatic_create: An instance does not have an associated physics representation"},
        {"pulley", F_PhysicsJointPulleyCreate, {100, 0, 200, 0, 0, 0, 0, 0, 1, 0},
         "physics_joint_pulley_create: An instance does not have an associated physics representation"},
        {"wheel", F_PhysicsJointWheelCreate, {150, 100, 0, 1, 0, 0, 0, 2, 0.7, 0}, kGeneric},
        {"weld", F_PhysicsJointWeldCreate, {150, 100, 0, 0, 0, 0}, kGeneric},
        {"friction", F_PhysicsJointFrictionCreate, {150, 100, 1, 1, 0}, kGeneric},
    };
}
std::vector<double> Args(double first, double second, const std::vector<double>& rest) {
    std::vector<double> all = {first, second};
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}
// Takes the arguments as a vector, so that lists put together at run time by Args or held in a
// table can be passed. It reads the result as a real number, so it suits built-ins that return an
// id or -1.
double CallWith(BuiltinHandler handler, CInstance* self, const std::vector<double>& values) {
    std::vector<DynValue> args;
    for (double v : values) args.push_back(DynValue_Real(v));
    DynValue result = DynValue_Undefined();
    kwtest::CallHandler(handler, &result, self, nullptr, static_cast<int>(args.size()), args.data());
    return result.real;
}

TEST_F(JointFaults, EachCreationReportsMissingInstancesBodiesAndWorlds) {
    MakeWorld();
    CInstance* body = Body(kDynamic, 100, 100);
    CInstance* other = Body(kDynamic, 200, 100);
    CInstance* plain = world.Make(kPlain, 50, 50);
    // Not kept in a variable: it is here so that the object index kStatic has an instance to stand
    // for below.
    Body(kStatic, 0, 0);
    for (const Creator& c : Creators()) {
        SCOPED_TRACE(c.name);
        TakeReports();
        // The fraction is dropped on the way to the message, which says 123456.
        EXPECT_EQ(CallWith(c.handler, body, Args(-1, 123456.4, c.rest)), -1);
        EXPECT_EQ(CallWith(c.handler, body, Args(-1, 99, c.rest)), -1);  // an object without instances
        EXPECT_EQ(CallWith(c.handler, body, Args(-1, plain->m_ID, c.rest)), -1);
        EXPECT_EQ(TakeReports(), (std::vector<std::string>{"Unable to find instance: 123456",
                                                           "Unable to find instance: 99", c.noBody}));
        // An object index stands for its first instance.
        EXPECT_GE(CallWith(c.handler, body, Args(-1, kStatic, c.rest)), 1);
        EXPECT_GE(CallWith(c.handler, body, Args(-1, other->m_ID, c.rest)), 1);
    }
    // With the bodies and the world gone, the calls below could complain of either. The message
    // expected is the one about the world, so that has to be checked before the bodies.
    Physics_DestroyBody(body);
    Physics_DestroyBody(other);
    Hooks_Physics().DestroyWorld(room.m_pPhysicsWorld);
    room.m_pPhysicsWorld = nullptr;
    TakeReports();
    for (const Creator& c : Creators()) EXPECT_EQ(CallWith(c.handler, body, Args(-1, other->m_ID, c.rest)), -1);
    for (const std::string& m : TakeReports()) EXPECT_EQ(m, "The current room does not have a physics world representation");
}

TEST_F(JointFaults, UnknownJointsAreReported) {
    MakeWorld();
    CInstance* a = Body(kDynamic, 100, 100);
    CInstance* b = Body(kDynamic, 200, 100);
    const double revolute = Call(F_PhysicsJointRevoluteCreate, a, {-1, b->m_ID * 1.0, 150, 100, 0, 0, 0, 0, 0, 0, 0});
    TakeReports();
    // One joint exists and the other does not, so a single unknown joint is enough to refuse the
    // gear.
    EXPECT_EQ(Call(F_PhysicsJointGearCreate, nullptr, {a->m_ID * 1.0, b->m_ID * 1.0, revolute, 9999, 1}), -1);
    Call(F_PhysicsJointEnableMotor, nullptr, {9999, 1});
    // Reading from an unknown joint gives 0, where a failed creation gives -1.
    EXPECT_EQ(Call(F_PhysicsJointGetValue, nullptr, {9999, 15}), 0);
    Call(F_PhysicsJointSetValue, nullptr, {9999, 15, 1});
    Call(F_PhysicsJointDelete, nullptr, {9999});  // ignored
    // Four reports for five calls: the gear, the motor, the read and the write. The delete adds
    // none.
    EXPECT_EQ(TakeReports(), std::vector<std::string>(4, "A joint does not exist"));
    Hooks_Physics().DestroyWorld(room.m_pPhysicsWorld);
    room.m_pPhysicsWorld = nullptr;
    Call(F_PhysicsJointDelete, nullptr, {revolute});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"The current room does not have a physics world representation"});
}

TEST_F(JointFaults, ValuesTheLibraryWouldStopOnAreRefused) {
    MakeWorld();
    // Has to be on before the calls, since the cases below expect a failed library check to come
    // back as a report and a result of -1.
    g_RunnerSettings.physicsAssertHandler = true;
    CInstance* a = Body(kDynamic, 100, 100);
    CInstance* b = Body(kDynamic, 200, 100);
    CInstance* ground = Body(kStatic, 0, 0);
    const double id = b->m_ID;
    struct Case {
        const char* what;
        BuiltinHandler handler;
        CInstance* self;
        std::vector<double> args;
    };
    // Each list would make a joint but for what its name says. The first passes -1 for both
    // instances, so the caller would be joined to itself.
    const std::vector<Case> cases = {
        {"one body twice", F_PhysicsJointDistanceCreate, a, {-1, -1, 100, 100, 200, 100, 0}},
        {"a lower angle above the upper", F_PhysicsJointRevoluteCreate, a, {-1, id, 150, 100, 10, -10, 1, 0, 0, 0, 0}},
        {"a lower translation above the upper", F_PhysicsJointPrismaticCreate, a,
         {-1, id, 150, 100, 1, 0, 10, -10, 1, 0, 0, 0, 0}},
        {"a pulley ratio of 0", F_PhysicsJointPulleyCreate, a, {-1, id, 100, 0, 200, 0, 0, 0, 0, 0, 0, 0}},
        {"a negative friction force", F_PhysicsJointFrictionCreate, a, {-1, id, 150, 100, -1, 1, 0}},
        {"an anchor not a number", F_PhysicsJointWeldCreate, a, {-1, id, kNaN, 100, 0, 0, 0, 0}},
        {"an infinite rope", F_PhysicsJointRopeCreate, a, {-1, id, 100, 100, 200, 100, HUGE_VAL, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TakeReports();
        EXPECT_EQ(CallWith(c.handler, c.self, c.args), -1);
        EXPECT_EQ(TakeReports().size(), 1u) << "reported as a failed library check";
    }
    // A refused creation must not leave a joint behind in the library's world. This is counted
    // here because the joints made next would hide it.
    EXPECT_EQ(room.m_pPhysicsWorld->World()->GetJointCount(), 0);

    // Gears over one joint twice, over joints with one second body, or a static second body.
    const double r1 = Call(F_PhysicsJointRevoluteCreate, ground, {-1, id, 200, 100, 0, 0, 0, 0, 0, 0, 0});
    const double r2 = Call(F_PhysicsJointRevoluteCreate, ground, {-1, id, 210, 100, 0, 0, 0, 0, 0, 0, 0});
    const double r3 = Call(F_PhysicsJointRevoluteCreate, b, {-1, ground->m_ID * 1.0, 10, 10, 0, 0, 0, 0, 0, 0, 0});
    const double r4 = Call(F_PhysicsJointRevoluteCreate, ground, {-1, a->m_ID * 1.0, 100, 100, 0, 0, 0, 0, 0, 0, 0});
    // The second bodies decide: r1 and r2 both end on b, r3 ends on the static ground, and r4 ends
    // on a. Hence r1 with r2 and r3 with r4 are refused, while r1 with r4, ending on b and a, is
    // accepted below.
    for (auto [j1, j2] : {std::pair{r1, r1}, {r1, r2}, {r3, r4}}) {
        TakeReports();
        EXPECT_EQ(Call(F_PhysicsJointGearCreate, nullptr, {a->m_ID * 1.0, id, j1, j2, 1}), -1) << j1 << " " << j2;
        EXPECT_EQ(TakeReports().size(), 1u);
    }
    EXPECT_GE(Call(F_PhysicsJointGearCreate, nullptr, {a->m_ID * 1.0, id, r1, r4, 1}), 1);

    // Set values: limits crossing, negative friction limits, values not numbers.
    const double revolute = Call(F_PhysicsJointRevoluteCreate, a, {-1, id, 150, 100, -10, 10, 1, 0, 0, 0, 0});
    const double friction = Call(F_PhysicsJointFrictionCreate, a, {-1, id, 150, 100, 1, 2, 0});
    TakeReports();
    // Code 19 is the lower limit and 20 the upper, at -10 and 10 degrees. A lower limit of 20
    // would pass the upper one, and an upper limit of -20 would pass the lower one, so both stay
    // as they were.
    Call(F_PhysicsJointSetValue, nullptr, {revolute, 19, 20});
    Call(F_PhysicsJointSetValue, nullptr, {revolute, 20, -20});
    Call(F_PhysicsJointSetValue, nullptr, {friction, 23, -1});
    Call(F_PhysicsJointSetValue, nullptr, {friction, 24, -1});
    Call(F_PhysicsJointSetValue, nullptr, {revolute, 7, kNaN});
    EXPECT_EQ(TakeReports().size(), 5u);
    EXPECT_NEAR(Call(F_PhysicsJointGetValue, nullptr, {revolute, 19}), -10, 1e-4);
    EXPECT_NEAR(Call(F_PhysicsJointGetValue, nullptr, {revolute, 20}), 10, 1e-4);
    // The joint was made with force 1 and torque 2: code 23 reads the torque and code 24 the
    // force, both untouched by the -1.
    EXPECT_EQ(Call(F_PhysicsJointGetValue, nullptr, {friction, 23}), 2);
    EXPECT_EQ(Call(F_PhysicsJointGetValue, nullptr, {friction, 24}), 1);
    EXPECT_EQ(Call(F_PhysicsJointGetValue, nullptr, {revolute, 7}), 0);
    // Steps the world to show that the refused values left nothing behind that stops the library
    // later.
    for (int i = 0; i < 5; ++i) room.m_pPhysicsWorld->Update(60, false);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
