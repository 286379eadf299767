// The joint built-ins: creation between two instances' bodies, motors, values and deletion.
#include <cstdio>

#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"
#include "core/RuntimeError.h"
#include "physics/PhysicsFunctions.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

// Also used by F_PhysicsJointDelete, which looks for a world but for no instances.
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoJoint = "A joint does not exist";

// Self (-1), other (-2), an object's first instance (below 100000) or an instance id.
CInstance* FindInstance(int32_t target, CInstance* self, CInstance* other) {
    // May return null when the call runs without an instance; FindPair then reports it like an
    // unknown id.
    if (target == -1) return self;
    if (target == -2) return other;
    // The two special values are negative and would pass this test too, so they are handled first.
    if (target < 100000) {
        CObjectDef* object = ObjectMap_Find(target);
        // An object stands for just one instance here: target 5 joins the first instance linked to
        // object 5, whatever others exist. An object with no instances gives null.
        return object && object->m_AllInstances.first ? object->m_AllInstances.first->instance : nullptr;
    }
    return InstanceMap_Find(target);
}

// Filled by FindPair and meant for use only after it returned true; after a failure some members
// may be set and others null. The pointers are borrowed.
struct JointPair {
    CPhysicsWorld* world = nullptr;
    CPhysicsObject* a = nullptr;
    CPhysicsObject* b = nullptr;
};

// The two instances of the first two arguments, their bodies and the current world, each
// failure reported with the joint's message; false when any is missing.
bool FindPair(const PhysicsArgs& args, CInstance* self, CInstance* other, const char* noBodyMessage, JointPair* pair) {
    CInstance* instances[2] = {};
    for (int i = 0; i < 2; ++i) {
        // Both instances are resolved before the world or a body is looked at, so an unknown
        // instance is the first problem to be reported.
        instances[i] = FindInstance(args.Round(i), self, other);
        if (!instances[i]) {
            // Large enough for the longest case: 25 characters of text, 11 for -2147483648 and the
            // terminator make 37.
            char text[64];
            // Prints the number the script passed, so a missing other instance shows up as -2.
            std::snprintf(text, sizeof text, "Unable to find instance: %d", args.Round(i));
            ReportRuntimeError(text, false);
            return false;
        }
    }
    pair->world = Physics_CurrentWorld();
    if (!pair->world) {
        ReportRuntimeError(kNoWorld, false);
        return false;
    }
    pair->a = instances[0]->m_pPhysicsObject;
    pair->b = instances[1]->m_pPhysicsObject;
    // One message covers both sides and does not say which of the two lacks a body.
    if (!pair->a || !pair->b || !pair->a->m_pBody || !pair->b->m_pBody) {
        ReportRuntimeError(noBodyMessage, false);
        return false;
    }
    return true;
}

// The record of the first argument; null after the message.
PhysicsJoint* JointOf(const PhysicsArgs& a) {
    // Shared by the motor and value handlers. Deletion does without it, because an unknown id is
    // no error there.
    PhysicsJoint* joint = PhysicsJoint_Find(a.Round(0));
    if (!joint) ReportRuntimeError(kNoJoint, false);
    return joint;
}

// The general wording, used by the wheel, weld and friction joints; the other creators pass a text
// of their own.
constexpr const char* kNoBody = "The instance does not have an associated physics representation";

}  // namespace KW_LOCAL
}  // namespace

KW_PHYSICS_HANDLER(F_PhysicsJointDistanceCreate) {
    // The creators write -1 first, so any early return leaves it as the sign that no joint was
    // made.
    PhysicsResult(result, -1.0);
    const PhysicsArgs a(argc, args);
    KW_LOCAL::JointPair p;
    if (!KW_LOCAL::FindPair(a, self, other, "physics_joint_distance_create: An instance does not have an associated physics representation", &p))
        return;
    // Numbers go to the world as read, with no scaling in this handler. RoundedFlag differs from
    // Flag for huge values: 1e10 lies outside the integers, rounds to the lowest one and so counts
    // as off.
    PhysicsResult(result, p.world->CreateDistanceJoint(p.a, p.b, a.Float(2), a.Float(3), a.Float(4), a.Float(5),
                                                       a.RoundedFlag(6)));
}

KW_PHYSICS_HANDLER(F_PhysicsJointRopeCreate) {
    PhysicsResult(result, -1.0);
    const PhysicsArgs a(argc, args);
    KW_LOCAL::JointPair p;
    if (!KW_LOCAL::FindPair(a, self, other, "physics_rope_distance_create: An instance does not have an associated physics representation", &p))
        return;
    // Has one number more than the distance joint, which moves the switch from argument 6 to 7.
    PhysicsResult(result, p.world->CreateRopeJoint(p.a, p.b, a.Float(2), a.Float(3), a.Float(4), a.Float(5),
                                                   a.Float(6), a.RoundedFlag(7)));
}

KW_PHYSICS_HANDLER(F_PhysicsJointRevoluteCreate) {
    PhysicsResult(result, -1.0);
    const PhysicsArgs a(argc, args);
    KW_LOCAL::JointPair p;
    if (!KW_LOCAL::FindPair(a, self, other, "physics_joint_revolute_create: An instance does not have an associated physics representation", &p))
        return;
    // Arguments 6, 9 and 10 are switches among numbers. A float converts to bool without an error,
    // so a position mixed up here would still compile; check the order against
    // CreateRevoluteJoint.
    PhysicsResult(result, p.world->CreateRevoluteJoint(p.a, p.b, a.Float(2), a.Float(3), a.Float(4), a.Float(5),
                                                       a.RoundedFlag(6), a.Float(7), a.Float(8), a.RoundedFlag(9),
                                                       a.RoundedFlag(10)));
}

KW_PHYSICS_HANDLER(F_PhysicsJointPrismaticCreate) {
    PhysicsResult(result, -1.0);
    const PhysicsArgs a(argc, args);
    KW_LOCAL::JointPair p;
    if (!KW_LOCAL::FindPair(a, self, other, "physics_joint_prismatic_create: An instance does not have an associated physics representation", &p))
        return;
    // The longest list of the family: 13 arguments counting the two instances, with switches at 8,
    // 11 and 12.
    PhysicsResult(result, p.world->CreatePrismaticJoint(p.a, p.b, a.Float(2), a.Float(3), a.Float(4), a.Float(5),
                                                        a.Float(6), a.Float(7), a.RoundedFlag(8), a.Float(9),
                                                        a.Float(10), a.RoundedFlag(11), a.RoundedFlag(12)));
}

KW_PHYSICS_HANDLER(F_PhysicsJointPulleyCreate) {
    PhysicsResult(result, -1.0);
    const PhysicsArgs a(argc, args);
    KW_LOCAL::JointPair p;
    if (!KW_LOCAL::FindPair(a, self, other, "physics_joint_pulley_create: An instance does not have an associated physics representation", &p))
        return;
    // Nine numbers, arguments 2 to 10, come before the only switch at 11.
    PhysicsResult(result, p.world->CreatePulleyJoint(p.a, p.b, a.Float(2), a.Float(3), a.Float(4), a.Float(5),
                                                     a.Float(6), a.Float(7), a.Float(8), a.Float(9), a.Float(10),
                                                     a.RoundedFlag(11)));
}

KW_PHYSICS_HANDLER(F_PhysicsJointWheelCreate) {
    using namespace KW_LOCAL;
    PhysicsResult(result, -1.0);
    const PhysicsArgs a(argc, args);
    JointPair p;
    if (!FindPair(a, self, other, kNoBody, &p)) return;
    // The switch at 6 splits the numbers into two runs, 2 to 5 and 7 to 10, and a second switch
    // ends the list.
    PhysicsResult(result, p.world->CreateWheelJoint(p.a, p.b, a.Float(2), a.Float(3), a.Float(4), a.Float(5),
                                                    a.RoundedFlag(6), a.Float(7), a.Float(8), a.Float(9), a.Float(10),
                                                    a.RoundedFlag(11)));
}

KW_PHYSICS_HANDLER(F_PhysicsJointGearCreate) {
    using namespace KW_LOCAL;
    PhysicsResult(result, -1.0);
    const PhysicsArgs a(argc, args);
    JointPair p;
    if (!FindPair(a, self, other, "physics_joint_gear_create: An instance does not have an associated physics representation", &p))
        return;
    // A gear joint is built on two existing joints, so both ids must be known before the world is
    // asked. They are passed on as ids, not as the records found here.
    if (!PhysicsJoint_Find(a.Round(2)) || !PhysicsJoint_Find(a.Round(3))) {
        ReportRuntimeError(kNoJoint, false);
        return;
    }
    PhysicsResult(result, p.world->CreateGearJoint(p.a, p.b, a.Round(2), a.Round(3), a.Float(4)));
}

KW_PHYSICS_HANDLER(F_PhysicsJointWeldCreate) {
    using namespace KW_LOCAL;
    PhysicsResult(result, -1.0);
    const PhysicsArgs a(argc, args);
    JointPair p;
    if (!FindPair(a, self, other, kNoBody, &p)) return;
    // Five numbers, then the switch at 7.
    PhysicsResult(result, p.world->CreateWeldJoint(p.a, p.b, a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6),
                                                   a.RoundedFlag(7)));
}

KW_PHYSICS_HANDLER(F_PhysicsJointFrictionCreate) {
    using namespace KW_LOCAL;
    PhysicsResult(result, -1.0);
    const PhysicsArgs a(argc, args);
    JointPair p;
    if (!FindPair(a, self, other, kNoBody, &p)) return;
    // Four numbers, then the switch at 6; the same layout as the distance joint.
    PhysicsResult(result, p.world->CreateFrictionJoint(p.a, p.b, a.Float(2), a.Float(3), a.Float(4), a.Float(5),
                                                       a.RoundedFlag(6)));
}

KW_PHYSICS_HANDLER(F_PhysicsJointEnableMotor) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    // A missing second argument reads as 0 and turns the motor off.
    if (PhysicsJoint* joint = KW_LOCAL::JointOf(a)) joint->EnableMotor(a.RoundedFlag(1));
}

KW_PHYSICS_HANDLER(F_PhysicsJointGetValue) {
    (void)self, (void)other;
    // Remains the answer when the joint is unknown; creation uses -1 for failure, this read-out 0.
    PhysicsResult(result, 0.0);
    const PhysicsArgs a(argc, args);
    // The rounded second argument selects which value to read, and F_PhysicsJointSetValue selects
    // in the same way.
    if (PhysicsJoint* joint = KW_LOCAL::JointOf(a)) PhysicsResult(result, joint->GetValue(a.Round(1)));
}

KW_PHYSICS_HANDLER(F_PhysicsJointSetValue) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    // The selector is an integer and the new value a float, passed on without scaling.
    if (PhysicsJoint* joint = KW_LOCAL::JointOf(a)) joint->SetValue(a.Round(1), a.Float(2));
}

KW_PHYSICS_HANDLER(F_PhysicsJointDelete) {
    (void)result, (void)self, (void)other;
    // Needs a current world even though the joint may belong to another one: without it nothing is
    // deleted and the message is given.
    if (!Physics_CurrentWorld()) {
        ReportRuntimeError(KW_LOCAL::kNoWorld, false);
        return;
    }
    // The joint goes in the world it was made in; an unknown id is ignored.
    PhysicsJoint_Delete(PhysicsArgs(argc, args).Round(0));
}
