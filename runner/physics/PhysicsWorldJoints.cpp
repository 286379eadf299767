// The world's joint creation: each fills the library's definition from pixels and degrees,
// checks what the library would refuse, and makes the joint's record.
#include <initializer_list>

#include "physics/PhysicsCheck.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

// Builds joints between two physics objects and answers the new joint's id, or -1 when one is
// refused. A creator converts its numbers, tests them with ValuesFinite and its own range checks,
// then calls JointBodies, which wakes and stores the two bodies; the filled definition goes to
// PhysicsJoint_Create. The order matters: JointBodies has a side effect, so outside the gear a
// refused number leaves sleeping bodies asleep. Room positions are multiplied by the world's
// m_Scale, and limit angles in degrees by this constant.
constexpr float kDegreesToRadians = PHYSICS_PI / 180.0f;


// The two bodies of a new joint: both in the world and not one body; both are woken.
bool JointBodies(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, b2JointDef* def, bool collide) {
    // Tested first because the lines below read through both pointers. A missing object or one
    // without a body is refused quietly, with no Physics_Check.
    if (!a || !b || !a->m_pBody || !b->m_pBody) return false;
    if (!Physics_Check(a->m_pWorld == world && b->m_pWorld == world, "m_world == world")) return false;
    // Compares the bodies, not the objects, since a joint needs two distinct bodies to act
    // between.
    if (!Physics_Check(a->m_pBody != b->m_pBody, "def->bodyA != def->bodyB")) return false;
    PhysicsBody_Wake(a->m_pBody);
    PhysicsBody_Wake(b->m_pBody);
    // The rope and the gear never call Initialize on their definitions, so these assignments are
    // what gives those joints their bodies.
    def->bodyA = a->m_pBody;
    def->bodyB = b->m_pBody;
    def->collideConnected = collide;
    return true;
}

// Turns a failed creation into -1, the same answer the creators give for refused arguments, so a
// caller has one value to test.
int32_t Made(PhysicsJoint* record) { return record ? record->m_Id : -1; }

// Callers pass the values already scaled or converted, so a number that overflows in that
// multiplication is refused as well as one that came in as NaN or infinity. One bad value refuses
// the whole list, with a single check after the loop.
bool ValuesFinite(std::initializer_list<float> values) {
    bool finite = true;
    for (float v : values) finite = finite && Physics_Finite(v);
    return Physics_Check(finite, "b2IsValid(value)");
}

}  // namespace KW_LOCAL
}  // namespace

// The anchors are room positions, not offsets from the bodies. The rod's length is their distance
// at this moment: with a scale of 0.1, anchors at (100, 100) and (400, 500) are 500 pixels apart
// and give a length of 50.
int32_t CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float a1x, float a1y, float a2x,
                                           float a2y, bool collide) {
    using namespace KW_LOCAL;
    b2DistanceJointDef def;
    if (!ValuesFinite({a1x * m_Scale, a1y * m_Scale, a2x * m_Scale, a2y * m_Scale}) ||
        !JointBodies(this, a, b, &def, collide))
        return -1;
    // Initialize converts the world anchors to each body's own coordinates and measures the
    // length, so it has to run before the length limits are copied from def.length.
    def.Initialize(a->m_pBody, b->m_pBody, {a1x * m_Scale, a1y * m_Scale}, {a2x * m_Scale, a2y * m_Scale});
    // Frequency 0: a rigid rod of the anchors' distance.
    def.minLength = def.maxLength = def.length;
    return Made(PhysicsJoint_Create(this, &def, JOINT_DISTANCE));
}

// Uses the distance joint's definition with a range of lengths instead of one fixed length. With a
// scale of 0.1, a maxLength of 200 lets the anchors be from 0 to 20 library units apart.
int32_t CPhysicsWorld::CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float a1x, float a1y, float a2x,
                                       float a2y, float maxLength, bool collide) {
    using namespace KW_LOCAL;
    b2DistanceJointDef def;
    const float length = maxLength * m_Scale;
    if (!ValuesFinite({a1x * m_Scale, a1y * m_Scale, a2x * m_Scale, a2y * m_Scale, length}) ||
        !JointBodies(this, a, b, &def, collide))
        return -1;
    // A rope holds the anchors at most its length apart and lets them come closer.
    def.localAnchorA = a->m_pBody->GetLocalPoint({a1x * m_Scale, a1y * m_Scale});
    // The library stores anchors relative to their bodies. GetLocalPoint uses the body's present
    // position and angle, so the anchor stays at this spot of the body when it moves later.
    def.localAnchorB = b->m_pBody->GetLocalPoint({a2x * m_Scale, a2y * m_Scale});
    def.length = length;
    // A minimum of 0 is what makes this a rope: with the minimum equal to the maximum it would be
    // the rigid rod of CreateDistanceJoint.
    def.minLength = 0.0f;
    def.maxLength = length;
    return Made(PhysicsJoint_Create(this, &def, JOINT_ROPE));
}

int32_t CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float lower,
                                           float upper, bool limit, float maxMotorTorque, float motorSpeed, bool motor,
                                           bool collide) {
    using namespace KW_LOCAL;
    b2RevoluteJointDef def;
    // Limits of -45 and 45 degrees become about -0.785 and 0.785 radians. Their order is checked
    // even when limit is false, and equal limits pass.
    const float lowerAngle = lower * kDegreesToRadians, upperAngle = upper * kDegreesToRadians;
    if (!ValuesFinite({ax * m_Scale, ay * m_Scale, lowerAngle, upperAngle, maxMotorTorque, motorSpeed}) ||
        !Physics_Check(lowerAngle <= upperAngle, "m_lowerAngle <= m_upperAngle") ||
        !JointBodies(this, a, b, &def, collide))
        return -1;
    // Initialize also records the present angle between the bodies as the reference, so the limits
    // count from the pose at creation, not from the room's axes.
    def.Initialize(a->m_pBody, b->m_pBody, {ax * m_Scale, ay * m_Scale});
    def.lowerAngle = lowerAngle;
    def.upperAngle = upperAngle;
    def.enableLimit = limit;
    def.maxMotorTorque = maxMotorTorque;
    def.motorSpeed = motorSpeed;
    def.enableMotor = motor;
    return Made(PhysicsJoint_Create(this, &def, JOINT_REVOLUTE));
}

int32_t CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float axisX,
                                            float axisY, float lower, float upper, bool limit, float maxMotorForce,
                                            float motorSpeed, bool motor, bool collide) {
    using namespace KW_LOCAL;
    b2PrismaticJointDef def;
    // Limits are distances along the axis, hence the scale: -50 and 100 pixels at 0.1 become -5
    // and 10. The axis itself is a direction and is passed on unscaled.
    const float lowerTranslation = lower * m_Scale, upperTranslation = upper * m_Scale;
    if (!ValuesFinite({ax * m_Scale, ay * m_Scale, axisX, axisY, lowerTranslation, upperTranslation, maxMotorForce,
                       motorSpeed}) ||
        !Physics_Check(lowerTranslation <= upperTranslation, "m_lowerTranslation <= m_upperTranslation") ||
        !JointBodies(this, a, b, &def, collide))
        return -1;
    def.Initialize(a->m_pBody, b->m_pBody, {ax * m_Scale, ay * m_Scale}, {axisX, axisY});
    def.lowerTranslation = lowerTranslation;
    def.upperTranslation = upperTranslation;
    def.enableLimit = limit;
    def.maxMotorForce = maxMotorForce;
    def.motorSpeed = motorSpeed;
    def.enableMotor = motor;
    return Made(PhysicsJoint_Create(this, &def, JOINT_PRISMATIC));
}

// The g points are the fixed ground anchors in room pixels; the l points belong to the bodies. The
// library keeps lengthA + ratio * lengthB constant, so with a ratio of 2 the first side lengthens
// by 2 when the second shortens by 1.
int32_t CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float g1x, float g1y, float g2x,
                                         float g2y, float l1x, float l1y, float l2x, float l2y, float ratio,
                                         bool collide) {
    using namespace KW_LOCAL;
    b2PulleyJointDef def;
    // The ratio must be strictly above b2_epsilon, so zero and negative ratios are refused before
    // the bodies are woken.
    if (!ValuesFinite({g1x * m_Scale, g1y * m_Scale, g2x * m_Scale, g2y * m_Scale, l1x, l1y, l2x, l2y, ratio}) ||
        !Physics_Check(ratio > b2_epsilon, "ratio > b2_epsilon") || !JointBodies(this, a, b, &def, collide))
        return -1;
    // Initialize takes world anchors, so the body points are turned and moved by each body's
    // present transform first. This can't be done before JointBodies has shown that the bodies
    // exist.
    const b2Vec2 anchorA = a->m_pBody->GetWorldPoint({l1x, l1y});
    const b2Vec2 anchorB = b->m_pBody->GetWorldPoint({l2x, l2y});
    def.Initialize(a->m_pBody, b->m_pBody, {g1x * m_Scale, g1y * m_Scale}, {g2x * m_Scale, g2y * m_Scale}, anchorA,
                   anchorB, ratio);
    return Made(PhysicsJoint_Create(this, &def, JOINT_PULLEY));
}

int32_t CPhysicsWorld::CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float axisX,
                                        float axisY, bool motor, float maxMotorTorque, float motorSpeed,
                                        float frequency, float dampingRatio, bool collide) {
    b2WheelJointDef def;
    if (!KW_LOCAL::ValuesFinite({ax * m_Scale, ay * m_Scale, axisX, axisY, maxMotorTorque, motorSpeed, frequency, dampingRatio}) ||
        !KW_LOCAL::JointBodies(this, a, b, &def, collide))
        return -1;
    def.Initialize(a->m_pBody, b->m_pBody, {ax * m_Scale, ay * m_Scale}, {axisX, axisY});
    def.enableMotor = motor;
    def.maxMotorTorque = maxMotorTorque;
    def.motorSpeed = motorSpeed;
    // Made is not used here because the spring still has to be set on the record, which needs the
    // null test first.
    PhysicsJoint* record = PhysicsJoint_Create(this, &def, JOINT_WHEEL);
    if (!record) return -1;
    record->m_Frequency = frequency;
    record->m_DampingRatio = dampingRatio;
    // Must follow both assignments, as the spring's frequency and damping ratio reach the joint
    // through the record and not through the definition.
    record->ApplySpring();
    return record->m_Id;
}

int32_t CPhysicsWorld::CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay,
                                       float referenceAngle, float frequency, float dampingRatio, bool collide) {
    using namespace KW_LOCAL;
    b2WeldJointDef def;
    // The sign is turned as well as the unit: 90 degrees becomes about -1.571 radians.
    const float angle = -referenceAngle * kDegreesToRadians;
    if (!ValuesFinite({ax * m_Scale, ay * m_Scale, angle, frequency, dampingRatio}) ||
        !JointBodies(this, a, b, &def, collide))
        return -1;
    def.Initialize(a->m_pBody, b->m_pBody, {ax * m_Scale, ay * m_Scale});
    // Initialize fills referenceAngle from the bodies' present angles, so the caller's angle has
    // to be written after it or it would be lost.
    def.referenceAngle = angle;
    PhysicsJoint* record = PhysicsJoint_Create(this, &def, JOINT_WELD);
    if (!record) return -1;
    record->m_Frequency = frequency;
    record->m_DampingRatio = dampingRatio;
    record->ApplySpring();
    return record->m_Id;
}

int32_t CPhysicsWorld::CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float maxForce,
                                           float maxTorque, bool collide) {
    using namespace KW_LOCAL;
    b2FrictionJointDef def;
    // Zero is accepted for either maximum. Both are tested in one check, so a negative torque is
    // refused under the text that names the force.
    if (!ValuesFinite({ax * m_Scale, ay * m_Scale, maxForce, maxTorque}) ||
        !Physics_Check(maxForce >= 0.0f && maxTorque >= 0.0f, "b2IsValid(force) && force >= 0.0f") ||
        !JointBodies(this, a, b, &def, collide))
        return -1;
    def.Initialize(a->m_pBody, b->m_pBody, {ax * m_Scale, ay * m_Scale});
    def.maxForce = maxForce;
    def.maxTorque = maxTorque;
    return Made(PhysicsJoint_Create(this, &def, JOINT_FRICTION));
}

// Couples two existing joints, given by id. The library keeps coordinate1 + ratio * coordinate2
// constant: with a ratio of 2, a turn of 1 in the second joint goes with -2 in the first. The gear
// points to both joints, so it must be destroyed before either of them.
int32_t CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int32_t joint1, int32_t joint2,
                                       float ratio) {
    using namespace KW_LOCAL;
    PhysicsJoint* first = PhysicsJoint_Find(joint1);
    PhysicsJoint* second = PhysicsJoint_Find(joint2);
    // An unknown id gives null and is refused here too, before the type is read. Revolute and
    // prismatic are the two joint types a library gear can couple.
    auto geared = [](const PhysicsJoint* j) { return j && (j->m_Type == JOINT_REVOLUTE || j->m_Type == JOINT_PRISMATIC); };
    if (!geared(first) || !geared(second)) return -1;
    b2GearJointDef def;
    if (!ValuesFinite({ratio}) || !JointBodies(this, a, b, &def, false)) return -1;
    // The gear moves the second bodies of its joints: they must be two, both dynamic, and the
    // joints in this world.
    b2Body* second1 = first->m_pJoint->GetBodyB();
    b2Body* second2 = second->m_pJoint->GetBodyB();
    // Two different joints may still share their second body, so the joints and the bodies are
    // compared separately.
    if (!Physics_Check(first->m_pWorld == this && second->m_pWorld == this, "m_world == world") ||
        !Physics_Check(first != second && second1 != second2, "def->bodyA != def->bodyB") ||
        !Physics_Check(second1->GetType() == b2_dynamicBody && second2->GetType() == b2_dynamicBody,
                       "bodyA->GetType() == b2_dynamicBody"))
        return -1;
    def.joint1 = first->m_pJoint;
    def.joint2 = second->m_pJoint;
    def.ratio = ratio;
    return Made(PhysicsJoint_Create(this, &def, JOINT_GEAR));
}
