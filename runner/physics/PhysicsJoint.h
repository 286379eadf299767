// Joints between two instances' bodies, kept as records under integer ids that scripts use to
// read, change and delete them. Ids come from one counter (the first joint gets 1) and are never
// given again. A record belongs to the world it was made in: it is read, set and deleted there,
// and goes with that world.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;

// The runner's joint types: the library's numbers, with the rope (made as a distance joint with
// limits) keeping a type of its own.
enum PhysicsJointType : int32_t {
    JOINT_REVOLUTE = e_revoluteJoint,
    JOINT_PRISMATIC = e_prismaticJoint,
    JOINT_DISTANCE = e_distanceJoint,
    JOINT_PULLEY = e_pulleyJoint,
    JOINT_GEAR = e_gearJoint,
    JOINT_WHEEL = e_wheelJoint,
    JOINT_WELD = e_weldJoint,
    JOINT_FRICTION = e_frictionJoint,
    JOINT_ROPE = 10,
};

class PhysicsJoint {
public:
    PhysicsJoint(CPhysicsWorld* world, b2Joint* joint, int32_t id, int32_t type)
        : m_pWorld(world), m_pJoint(joint), m_Id(id), m_Type(type) {}

    // Revolute, prismatic and wheel joints: wakes both bodies and switches the motor.
    void EnableMotor(bool on);
    // Codes 0 to 24 (the phy_joint_* constants and the numbered extras); lengths and positions
    // in pixels of the joint's world; 0 for a code the type does not have.
    float GetValue(int32_t code) const;
    // Codes 7 to 24 on the types that have them; lengths in metres. A value the library would
    // refuse changes nothing (reported as its failed checks are).
    void SetValue(int32_t code, float value);

    CPhysicsWorld* m_pWorld;
    b2Joint* m_pJoint;
    int32_t m_Id;
    int32_t m_Type;
    // Spring settings of distance, wheel and weld joints, kept as given; the library gets the
    // stiffness and damping made from them.
    float m_Frequency = 0;
    float m_DampingRatio = 0;

    // Makes the library's stiffness and damping from the frequency and ratio (distance joints
    // are rigid at frequency 0, a spring without limits otherwise).
    void ApplySpring();
};

// A new joint in the world from the definition, with the next id; null when the library joint
// could not be made. The record is the library joint's user data.
PhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef* def, int32_t type);
PhysicsJoint* PhysicsJoint_Find(int32_t id);
PhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint);
// Deletes the record and its library joint in the record's world, gear joints that use it
// first; false when no record has the id.
bool PhysicsJoint_Delete(int32_t id);
// Every joint attached to the body (and the gears using them) with their records.
void PhysicsJoint_DeleteOfBody(b2Body* body);
// Every record of the world (the library joints go with the library world).
void PhysicsJoint_ForgetWorld(CPhysicsWorld* world);
// Records in the map (tests and the closing checks).
int32_t PhysicsJoint_Count();
// Sets the distance joint's limits (each kept within what the library allows).
void PhysicsJoint_SetDistanceLimits(b2DistanceJoint* joint, float lower, float upper);
