// The physics built-ins: worlds, fixtures, the calling instance's body, joints, debug drawing
// and particles.
#pragma once
#include <cmath>
#include <cstdint>

#include "core/Builtins.h"
#include "core/DynValue.h"

// Declares the handlers behind the physics built-ins, together with the small helpers they share
// for reading arguments and giving results. A handler wraps argc and args in a PhysicsArgs, reads
// numbers by position, acts on the current world, a body, a fixture, a joint or the particles, and
// answers through PhysicsResult. What lasts between two calls, such as a fixture under description
// or a joint, is found again by the id passed in. InitPhysicsFunctions puts the family into the
// function table.
class CGameRoom;
class CInstance;
class CPhysicsWorld;

// Adds the physics family to the built-in function table.
void InitPhysicsFunctions();

// Arguments as the physics handlers read them: numbers of any numeric kind; any other kind, and
// an argument not passed, read as 0.
class PhysicsArgs {
public:
    // A null args counts as no arguments whatever argc says, so reads then take the not-passed
    // path and give 0. The array is borrowed, so it has to outlive this object.
    PhysicsArgs(int argc, DynValue* args) : m_Count(args ? argc : 0), m_Args(args) {}
    // Float and Flag are built on this read, so a change to how kinds are converted reaches them
    // too.
    double Real(int i) const;
    // Suits coordinates and strengths. A float holds whole numbers exactly only up to 16777216
    // (16777217 comes back as 16777216), so ids and indexes are read with Round or Truncate
    // instead.
    float Float(int i) const { return static_cast<float>(Real(i)); }
    // Rounded to the nearest integer, halves to even (outside the integers: the lowest one).
    int32_t Round(int i) const;
    // Truncated towards zero (outside the integers: the lowest one).
    int32_t Truncate(int i) const;
    // True above 0.5.
    bool Flag(int i) const { return Real(i) > 0.5; }
    // True when the rounded argument is 1 or more.
    bool RoundedFlag(int i) const { return Round(i) >= 1; }

private:
    int m_Count;
    DynValue* m_Args;
};

// Accepts a null result, so handlers need no check of their own. Ids, counts and truth values all
// leave as reals. Many handlers write a failure value first and overwrite it on success, so the
// last write counts.
inline void PhysicsResult(DynValue* result, double value) {
    if (result) DynValue_SetReal(result, value);
}

// The room being run and its world; null without them.
CGameRoom* Physics_CurrentRoom();

// Gives declarations here and definitions in the sources the same parameter list, so a change to
// it reaches them together. The parameter names are part of the contract, as the handler bodies
// use them directly.
#define KW_PHYSICS_HANDLER(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)

// Worlds.
KW_PHYSICS_HANDLER(F_PhysicsWorldCreate);
KW_PHYSICS_HANDLER(F_PhysicsWorldGravity);
KW_PHYSICS_HANDLER(F_PhysicsWorldUpdateSpeed);
KW_PHYSICS_HANDLER(F_PhysicsWorldUpdateIterations);
KW_PHYSICS_HANDLER(F_PhysicsWorldDrawDebug);
KW_PHYSICS_HANDLER(F_PhysicsPauseEnable);
// Fixtures.
KW_PHYSICS_HANDLER(F_PhysicsFixtureCreate);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetKinematic);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetAwake);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetDensity);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetRestitution);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetFriction);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetCollisionGroup);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetSensor);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetLinearDamping);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetAngularDamping);
// Lengths are given in pixels and need a current world, whose scale converts them.
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetCircleShape);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetBoxShape);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetEdgeShape);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetPolygonShape);
KW_PHYSICS_HANDLER(F_PhysicsFixtureSetChainShape);
KW_PHYSICS_HANDLER(F_PhysicsFixtureAddPoint);
KW_PHYSICS_HANDLER(F_PhysicsFixtureBind);
// Takes two more numbers than F_PhysicsFixtureBind, which passes 0 for both.
KW_PHYSICS_HANDLER(F_PhysicsFixtureBindExt);
KW_PHYSICS_HANDLER(F_PhysicsFixtureDelete);
// The calling instance's body.
KW_PHYSICS_HANDLER(F_PhysicsApplyForce);
KW_PHYSICS_HANDLER(F_PhysicsApplyImpulse);
KW_PHYSICS_HANDLER(F_PhysicsApplyLocalForce);
KW_PHYSICS_HANDLER(F_PhysicsApplyLocalImpulse);
KW_PHYSICS_HANDLER(F_PhysicsApplyTorque);
KW_PHYSICS_HANDLER(F_PhysicsApplyAngularImpulse);
KW_PHYSICS_HANDLER(F_PhysicsMassProperties);
KW_PHYSICS_HANDLER(F_PhysicsDrawDebug);
KW_PHYSICS_HANDLER(F_PhysicsGetFriction);
KW_PHYSICS_HANDLER(F_PhysicsGetDensity);
KW_PHYSICS_HANDLER(F_PhysicsGetRestitution);
KW_PHYSICS_HANDLER(F_PhysicsSetFriction);
KW_PHYSICS_HANDLER(F_PhysicsSetDensity);
KW_PHYSICS_HANDLER(F_PhysicsSetRestitution);
KW_PHYSICS_HANDLER(F_PhysicsTestOverlap);
// Takes the target first and the fixture index second, unlike the property handlers above, which
// take an index on the calling instance.
KW_PHYSICS_HANDLER(F_PhysicsRemoveFixture);
// Joints.
KW_PHYSICS_HANDLER(F_PhysicsJointDistanceCreate);
KW_PHYSICS_HANDLER(F_PhysicsJointRopeCreate);
KW_PHYSICS_HANDLER(F_PhysicsJointRevoluteCreate);
KW_PHYSICS_HANDLER(F_PhysicsJointPrismaticCreate);
KW_PHYSICS_HANDLER(F_PhysicsJointPulleyCreate);
KW_PHYSICS_HANDLER(F_PhysicsJointWheelCreate);
KW_PHYSICS_HANDLER(F_PhysicsJointGearCreate);
KW_PHYSICS_HANDLER(F_PhysicsJointWeldCreate);
KW_PHYSICS_HANDLER(F_PhysicsJointFrictionCreate);
KW_PHYSICS_HANDLER(F_PhysicsJointEnableMotor);
KW_PHYSICS_HANDLER(F_PhysicsJointGetValue);
KW_PHYSICS_HANDLER(F_PhysicsJointSetValue);
KW_PHYSICS_HANDLER(F_PhysicsJointDelete);
// Particles.
KW_PHYSICS_HANDLER(F_PhysicsParticleCount);
KW_PHYSICS_HANDLER(F_PhysicsParticleCreate);
KW_PHYSICS_HANDLER(F_PhysicsParticleDelete);
KW_PHYSICS_HANDLER(F_PhysicsParticleDeleteRegionBox);
KW_PHYSICS_HANDLER(F_PhysicsParticleDeleteRegionCircle);
KW_PHYSICS_HANDLER(F_PhysicsParticleDeleteRegionPoly);
KW_PHYSICS_HANDLER(F_PhysicsParticleDraw);
KW_PHYSICS_HANDLER(F_PhysicsParticleDrawExt);
KW_PHYSICS_HANDLER(F_PhysicsParticleGetDamping);
KW_PHYSICS_HANDLER(F_PhysicsParticleGetData);
// Takes the particle index before the buffer and flags, so its arguments sit one place later than
// in F_PhysicsParticleGetData.
KW_PHYSICS_HANDLER(F_PhysicsParticleGetDataParticle);
KW_PHYSICS_HANDLER(F_PhysicsParticleGetDensity);
KW_PHYSICS_HANDLER(F_PhysicsParticleGetGravityScale);
KW_PHYSICS_HANDLER(F_PhysicsParticleGetGroupFlags);
KW_PHYSICS_HANDLER(F_PhysicsParticleGetMaxCount);
KW_PHYSICS_HANDLER(F_PhysicsParticleGetRadius);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupAddPoint);
// Opens a group description that the world keeps between calls. A shape handler follows, and
// F_PhysicsParticleGroupEnd closes it and gives the result.
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupBegin);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupBox);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupCircle);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupCount);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupDelete);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupEnd);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetAngVel);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetAngle);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetCentreX);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetCentreY);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetData);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetInertia);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetMass);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetVelX);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetVelY);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetX);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetY);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupJoin);
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupPolygon);
KW_PHYSICS_HANDLER(F_PhysicsParticleSetCategoryFlags);
KW_PHYSICS_HANDLER(F_PhysicsParticleSetDamping);
KW_PHYSICS_HANDLER(F_PhysicsParticleSetDensity);
KW_PHYSICS_HANDLER(F_PhysicsParticleSetFlags);
KW_PHYSICS_HANDLER(F_PhysicsParticleSetGravityScale);
KW_PHYSICS_HANDLER(F_PhysicsParticleSetGroupFlags);
KW_PHYSICS_HANDLER(F_PhysicsParticleSetMaxCount);
KW_PHYSICS_HANDLER(F_PhysicsParticleSetRadius);
