/*
 * Keeps a record for each joint made here, so that scripts can name joints by number while Box2D
 * works with pointers. Creation links the two both ways: the map leads from id to record, and the
 * joint's user data leads back to the record. Deletion goes through the map and takes dependent
 * gears along. Reads and writes of joint properties are chosen by a numeric code and by the
 * joint's type, and spring settings are kept in the record and converted for the library on each
 * change.
 */
#include "physics/PhysicsJoint.h"

#include <map>
#include <vector>

#include "physics/PhysicsCheck.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

// Built on first use, so it does not depend on the order in which static objects start. The map
// owns its records: they are deleted where they are erased.
std::map<int32_t, PhysicsJoint*>& JointMap() {
    static std::map<int32_t, PhysicsJoint*> map;
    return map;
}
// Counts up from 1 and is not wound back on deletion, so an old id finds nothing instead of a
// newer joint, and 0 is not handed out.
int32_t g_NextJointId = 1;

constexpr float kDegreesToRadians = PHYSICS_PI / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / PHYSICS_PI;

bool HasMotor(int32_t type) { return type == JOINT_REVOLUTE || type == JOINT_PRISMATIC || type == JOINT_WHEEL; }
bool HasSpring(int32_t type) { return type == JOINT_DISTANCE || type == JOINT_WHEEL || type == JOINT_WELD; }

// Box2D does not simulate sleeping bodies, so a motor change on a resting pair would show no
// effect until something else woke them.
void WakeBodies(b2Joint* joint) {
    PhysicsBody_Wake(joint->GetBodyA());
    PhysicsBody_Wake(joint->GetBodyB());
}

// Removes the record from the map and destroys its library joint in the record's world.
void DestroyRecord(PhysicsJoint* record) {
    // The erase needs the id and the next line needs the world and joint, so the record is freed
    // last. The world comes from the record, not from the current room.
    JointMap().erase(record->m_Id);
    record->m_pWorld->World()->DestroyJoint(record->m_pJoint);
    delete record;
}

}  // namespace KW_LOCAL
}  // namespace

// --- the map ------------------------------------------------------------------------------------

PhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef* def, int32_t type) {
    b2Joint* joint = world->World()->CreateJoint(def);
    // Box2D refuses to create joints while the world is locked during a step. Returning here uses
    // up no id and leaves the map untouched.
    if (!joint) return nullptr;
    PhysicsJoint* record = new PhysicsJoint(world, joint, KW_LOCAL::g_NextJointId++, type);
    joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(record);
    KW_LOCAL::JointMap()[record->m_Id] = record;
    return record;
}

PhysicsJoint* PhysicsJoint_Find(int32_t id) {
    auto found = KW_LOCAL::JointMap().find(id);
    return found == KW_LOCAL::JointMap().end() ? nullptr : found->second;
}

PhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint) {
    if (!joint) return nullptr;
    // The cast is needed because GetUserData is not a const method. A joint whose user data was
    // left at zero gives null.
    return reinterpret_cast<PhysicsJoint*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
}

bool PhysicsJoint_Delete(int32_t id) {
    using namespace KW_LOCAL;
    PhysicsJoint* record = PhysicsJoint_Find(id);
    if (!record) return false;
    // The library leaves a gear pointing at a joint that is gone: gears over this joint go first.
    if (record->m_Type == JOINT_REVOLUTE || record->m_Type == JOINT_PRISMATIC) {
        // Gears are collected first because DestroyRecord erases from the map, which would
        // invalidate the iterator of the loop. With revolute joint 3 used by gears 5 and 8, the
        // order of destruction is 5, 8, 3.
        std::vector<PhysicsJoint*> gears;
        for (auto& [gearId, gear] : JointMap()) {
            if (gear->m_Type != JOINT_GEAR) continue;
            auto* g = static_cast<b2GearJoint*>(gear->m_pJoint);
            if (g->GetJoint1() == record->m_pJoint || g->GetJoint2() == record->m_pJoint) gears.push_back(gear);
        }
        for (PhysicsJoint* gear : gears) DestroyRecord(gear);
    }
    DestroyRecord(record);
    return true;
}

void PhysicsJoint_DeleteOfBody(b2Body* body) {
    // Ids are gathered before deleting because the list's edges are part of the joints and vanish
    // with them.
    std::vector<int32_t> ids;
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next)
        if (PhysicsJoint* record = PhysicsJoint_FindByJoint(edge->joint)) ids.push_back(record->m_Id);
    // A gear deleted with its joint may be in the list too: deleting an id twice does nothing.
    for (int32_t id : ids) PhysicsJoint_Delete(id);
}

// Frees the records of one world without destroying their library joints. Those joints still carry
// the old record address, so PhysicsJoint_FindByJoint must not be used on them afterwards.
void PhysicsJoint_ForgetWorld(CPhysicsWorld* world) {
    using namespace KW_LOCAL;
    for (auto it = JointMap().begin(); it != JointMap().end();) {
        if (it->second->m_pWorld != world) {
            ++it;
            continue;
        }
        delete it->second;
        // Erasing returns the next position, so the loop advances in exactly one of its two
        // branches.
        it = JointMap().erase(it);
    }
}

int32_t PhysicsJoint_Count() { return static_cast<int32_t>(KW_LOCAL::JointMap().size()); }

void PhysicsJoint_SetDistanceLimits(b2DistanceJoint* joint, float lower, float upper) {
    // The library keeps the minimum within [slop, maximum] and the maximum at or above the
    // minimum: open the range first, then close it on the new limits.
    joint->SetMinLength(0.0f);
    // Moving a rod from 5 to 8 shows the need for this order: setting the minimum first would
    // clamp it to the old maximum of 5. Going from 5 to 3, the maximum could not drop below the
    // old minimum.
    joint->SetMaxLength(upper);
    joint->SetMinLength(lower);
}

// --- one joint ----------------------------------------------------------------------------------

void PhysicsJoint::EnableMotor(bool on) {
    // Other joint types return before their bodies are woken.
    if (!KW_LOCAL::HasMotor(m_Type)) return;
    KW_LOCAL::WakeBodies(m_pJoint);
    switch (m_Type) {
    case JOINT_REVOLUTE: static_cast<b2RevoluteJoint*>(m_pJoint)->EnableMotor(on); break;
    case JOINT_PRISMATIC: static_cast<b2PrismaticJoint*>(m_pJoint)->EnableMotor(on); break;
    case JOINT_WHEEL: static_cast<b2WheelJoint*>(m_pJoint)->EnableMotor(on); break;
    default: break;
    }
}

// Recomputes the library's stiffness and damping from the frequency and damping ratio in the
// record. The result depends on the bodies' masses or inertias at the time of the call.
void PhysicsJoint::ApplySpring() {
    float stiffness = 0.0f, damping = 0.0f;
    b2Body* a = m_pJoint->GetBodyA();
    b2Body* b = m_pJoint->GetBodyB();
    switch (m_Type) {
    case JOINT_DISTANCE: {
        auto* d = static_cast<b2DistanceJoint*>(m_pJoint);
        // Uses the combined mass of the two bodies. Two moving bodies of mass 2 combine to 1, so
        // frequency 1 with ratio 0.5 gives a stiffness of about 39.5 and a damping of about 6.28.
        b2LinearStiffness(stiffness, damping, m_Frequency, m_DampingRatio, a, b);
        d->SetStiffness(stiffness);
        d->SetDamping(damping);
        // A rigid rod at frequency 0, else a spring about its length without limits.
        if (m_Frequency == 0.0f) PhysicsJoint_SetDistanceLimits(d, d->GetLength(), d->GetLength());
        else PhysicsJoint_SetDistanceLimits(d, 0.0f, FLT_MAX);
        break;
    }
    case JOINT_WHEEL: {
        auto* w = static_cast<b2WheelJoint*>(m_pJoint);
        b2LinearStiffness(stiffness, damping, m_Frequency, m_DampingRatio, a, b);
        w->SetStiffness(stiffness);
        w->SetDamping(damping);
        break;
    }
    case JOINT_WELD: {
        auto* w = static_cast<b2WeldJoint*>(m_pJoint);
        // A weld resists turning, so this version works from rotational inertia instead of mass.
        // At frequency 0 the stiffness is 0, which Box2D treats as a rigid weld.
        b2AngularStiffness(stiffness, damping, m_Frequency, m_DampingRatio, a, b);
        w->SetStiffness(stiffness);
        w->SetDamping(damping);
        break;
    }
    default: break;
    }
}

// A code that does not apply to the joint's type reads as 0, which cannot be told apart from a
// true zero.
float PhysicsJoint::GetValue(int32_t code) const {
    using namespace KW_LOCAL;
    const float scale = m_pWorld->Scale();
    const float inverseStep = m_pWorld->UpdateSpeed() > 0 ? 1.0f / static_cast<float>(m_pWorld->UpdateSpeed()) : 0.0f;
    b2Joint* j = m_pJoint;
    // static_cast checks nothing at run time, so each pointer is set only when the recorded type
    // matches; the null ones then serve as type tests below.
    auto* revolute = m_Type == JOINT_REVOLUTE ? static_cast<b2RevoluteJoint*>(j) : nullptr;
    auto* prismatic = m_Type == JOINT_PRISMATIC ? static_cast<b2PrismaticJoint*>(j) : nullptr;
    auto* wheel = m_Type == JOINT_WHEEL ? static_cast<b2WheelJoint*>(j) : nullptr;
    auto* pulley = m_Type == JOINT_PULLEY ? static_cast<b2PulleyJoint*>(j) : nullptr;
    auto* friction = m_Type == JOINT_FRICTION ? static_cast<b2FrictionJoint*>(j) : nullptr;
    switch (code) {
    // Dividing by the scale turns metres into pixels: at a scale of 0.1, an anchor at 3.2 metres
    // reads as 32.
    case 0: return j->GetAnchorA().x / scale;
    case 1: return j->GetAnchorA().y / scale;
    case 2: return j->GetAnchorB().x / scale;
    case 3: return j->GetAnchorB().y / scale;
    case 4: return j->GetReactionForce(inverseStep).x;
    case 5: return j->GetReactionForce(inverseStep).y;
    case 6: return j->GetReactionTorque(inverseStep);
    case 7:
        if (revolute) return revolute->GetMotorSpeed();
        if (prismatic) return prismatic->GetMotorSpeed();
        if (wheel) return wheel->GetMotorSpeed();
        return 0.0f;
    case 8:
        if (revolute) return revolute->GetJointAngle();
        if (m_Type == JOINT_WELD) return static_cast<b2WeldJoint*>(j)->GetReferenceAngle();
        return 0.0f;
    case 9:
        if (revolute) return revolute->GetMotorTorque(inverseStep);
        if (wheel) return wheel->GetMotorTorque(inverseStep);
        return 0.0f;
    case 10:
        if (revolute) return revolute->GetMaxMotorTorque();
        if (wheel) return wheel->GetMaxMotorTorque();
        return 0.0f;
    case 11:
        if (prismatic) return prismatic->GetJointTranslation() / scale;
        if (wheel) return wheel->GetJointTranslation() / scale;
        return 0.0f;
    case 12:
        if (prismatic) return prismatic->GetJointSpeed();
        // A wheel's joint speed is how fast it turns (radians a second), not its suspension's.
        if (wheel) return wheel->GetJointAngularSpeed();
        return 0.0f;
    case 13: return prismatic ? prismatic->GetMotorForce(inverseStep) : 0.0f;
    case 14: return prismatic ? prismatic->GetMaxMotorForce() : 0.0f;
    case 15:
        if (m_Type == JOINT_DISTANCE) return static_cast<b2DistanceJoint*>(j)->GetLength() / scale;
        if (pulley) return pulley->GetLengthA() / scale;
        return 0.0f;
    case 16: return pulley ? pulley->GetLengthB() / scale : 0.0f;
    // Read from the record, since the library holds only the stiffness and damping derived from
    // these two.
    case 17: return HasSpring(m_Type) ? m_DampingRatio : 0.0f;
    case 18: return HasSpring(m_Type) ? m_Frequency : 0.0f;
    case 19: return revolute ? revolute->GetLowerLimit() * kRadiansToDegrees : 0.0f;
    case 20: return revolute ? revolute->GetUpperLimit() * kRadiansToDegrees : 0.0f;
    case 21: return revolute && revolute->IsLimitEnabled() ? 1.0f : 0.0f;
    // A rope is a library distance joint whose maximum length is the rope's length.
    case 22: return m_Type == JOINT_ROPE ? static_cast<b2DistanceJoint*>(j)->GetMaxLength() / scale : 0.0f;
    case 23: return friction ? friction->GetMaxTorque() : 0.0f;
    case 24: return friction ? friction->GetMaxForce() : 0.0f;
    default: return 0.0f;
    }
}

// Codes 0 to 6 are results of the simulation and cannot be set. Codes 8, 9, 11, 12, 13 and 16 pass
// the range test but reach the default case and change nothing.
void PhysicsJoint::SetValue(int32_t code, float value) {
    using namespace KW_LOCAL;
    if (code < 7 || code > 24) return;
    // Stops NaN and infinity before they can spread through the solver into body positions.
    if (!Physics_Check(Physics_Finite(value), "b2IsValid(value)")) return;
    b2Joint* j = m_pJoint;
    auto* revolute = m_Type == JOINT_REVOLUTE ? static_cast<b2RevoluteJoint*>(j) : nullptr;
    auto* friction = m_Type == JOINT_FRICTION ? static_cast<b2FrictionJoint*>(j) : nullptr;
    switch (code) {
    case 7:
        if (!HasMotor(m_Type)) return;
        WakeBodies(j);
        if (revolute) revolute->SetMotorSpeed(value);
        else if (m_Type == JOINT_PRISMATIC) static_cast<b2PrismaticJoint*>(j)->SetMotorSpeed(value);
        else static_cast<b2WheelJoint*>(j)->SetMotorSpeed(value);
        return;
    case 10:
        if (revolute) revolute->SetMaxMotorTorque(value);
        else if (m_Type == JOINT_WHEEL) static_cast<b2WheelJoint*>(j)->SetMaxMotorTorque(value);
        return;
    case 14:
        if (m_Type == JOINT_PRISMATIC) static_cast<b2PrismaticJoint*>(j)->SetMaxMotorForce(value);
        return;
    case 15:
        if (m_Type != JOINT_DISTANCE) return;
        static_cast<b2DistanceJoint*>(j)->SetLength(value);
        // A rigid rod is held by limits equal to its length, so they have to be rebuilt after the
        // length changes.
        ApplySpring();
        return;
    case 17:
    case 18:
        if (!HasSpring(m_Type)) return;
        (code == 17 ? m_DampingRatio : m_Frequency) = value;
        ApplySpring();
        return;
    case 19:
    case 20: {
        if (!revolute) return;
        // One limit is replaced and the other read back from the joint. To move from -10 and 10
        // degrees to 20 and 40, the upper limit must be set first: a lower limit of 20 against an
        // upper of 10 fails the check and leaves both as they were.
        const float lower = code == 19 ? value * kDegreesToRadians : revolute->GetLowerLimit();
        const float upper = code == 20 ? value * kDegreesToRadians : revolute->GetUpperLimit();
        if (!Physics_Check(lower <= upper, "lower <= upper")) return;
        revolute->SetLimits(lower, upper);
        return;
    }
    case 21:
        // The number acts as a switch: 1 turns the limit on, while 0 and 0.5 turn it off.
        if (revolute) revolute->EnableLimit(value > 0.5f);
        return;
    case 22:
        if (m_Type == JOINT_ROPE) PhysicsJoint_SetDistanceLimits(static_cast<b2DistanceJoint*>(j), 0.0f, value);
        return;
    case 23:
        // The type is tested first, so a negative value sent to another kind of joint is ignored
        // without running the check.
        if (friction && Physics_Check(value >= 0.0f, "b2IsValid(torque) && torque >= 0.0f")) friction->SetMaxTorque(value);
        return;
    case 24:
        if (friction && Physics_Check(value >= 0.0f, "b2IsValid(force) && force >= 0.0f")) friction->SetMaxForce(value);
        return;
    default: return;
    }
}
