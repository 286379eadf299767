/*
 * Maps phy_* variable numbers to reads and writes on an instance's Box2D body. Both entry points
 * turn the variable into an offset from phy_rotation and refuse when there is no physics object,
 * body or known offset. Values the body holds in its own units are then handled straight away,
 * while those needing pixels or contact data go through a second switch that first fetches the
 * current room's world. The body works in metres and seconds, so that second part divides by the
 * world's scale on reading and multiplies by it on writing.
 */
#include "physics/PhysicsVariables.h"

#include <cmath>

#include "core/Instance.h"
#include "core/Variables.h"
#include "game/BuiltinVariables.h"
#include "game/Room.h"
#include "physics/PhysicsCheck.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

// Offsets from phy_rotation, in registration order.
enum PhysicsVariable : int32_t {
    // The order must match the order in which the variables are registered, since an offset is
    // plain subtraction. The setter also relies on it: offsets above kActive are refused there, so
    // a writable variable has to stand at or before it.
    kRotation, kPositionX, kPositionY, kAngularVelocity, kLinearVelocityX, kLinearVelocityY, kSpeedX, kSpeedY,
    kAngularDamping, kLinearDamping, kBullet, kFixedRotation, kActive, kMass, kInertia, kComX, kComY, kSpeed,
    kDynamic, kKinematic, kSleeping, kPreviousX, kPreviousY, kCollisionPoints, kCollisionX, kCollisionY,
    kNormalX, kNormalY, kVariableCount
};

// The number of phy_rotation is looked up on the first call and kept, so the variables must be
// registered before then. Anything outside the block of kVariableCount numbers, or a failed
// lookup, gives -1.
int32_t Offset(int32_t variable) {
    static const int32_t first = Variable_BuiltIn_Find("phy_rotation");
    const int32_t offset = variable - first;
    return first >= 0 && offset >= 0 && offset < kVariableCount ? offset : -1;
}

// Returns true so that a case can store and answer in one expression; behind a failed lookup and
// && it isn't reached, and the result stays untouched.
bool Real(DynValue* result, double d) {
    DynValue_SetReal(result, d);
    return true;
}

float Degrees(float radians) { return static_cast<float>(radians * 180.0f / PHYSICS_PI); }

int32_t RoomSpeed() {
    CGameRoom* room = g_InstanceHooks.currentRoom ? g_InstanceHooks.currentRoom() : nullptr;
    return room ? room->m_Speed : 0;
}

}  // namespace KW_LOCAL
}  // namespace

// The array index matters to the collision point and normal cases alone; there it picks the
// contact point.
bool Physics_GetVariable(CInstance* instance, int32_t variable, int32_t arrayIndex, DynValue* r) {
    using namespace KW_LOCAL;
    CPhysicsObject* object = instance ? instance->m_pPhysicsObject : nullptr;
    const int32_t offset = Offset(variable);
    if (!object || !object->m_pBody || offset < 0) return false;
    b2Body* body = object->m_pBody;
    switch (offset) {
    // The sign is the body's own, opposite to the image angle that the world's update writes to
    // the instance.
    case kRotation: return Real(r, Degrees(body->GetAngle()));
    case kAngularVelocity: return Real(r, Degrees(body->GetAngularVelocity()));
    case kAngularDamping: return Real(r, body->GetAngularDamping());
    case kLinearDamping: return Real(r, body->GetLinearDamping());
    case kBullet: return Real(r, body->IsBullet() ? 1 : 0);
    case kFixedRotation: return Real(r, body->IsFixedRotation() ? 1 : 0);
    case kActive: return Real(r, body->IsEnabled() ? 1 : 0);
    case kMass: return Real(r, body->GetMass());
    // The library's inertia is already about the body's origin.
    case kInertia: return Real(r, body->GetInertia());
    case kDynamic: return Real(r, body->GetType() == b2_dynamicBody ? 1 : 0);
    case kKinematic: return Real(r, body->GetType() == b2_kinematicBody ? 1 : 0);
    case kSleeping: return Real(r, body->IsAwake() ? 0 : 1);
    default: break;
    }
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) return false;
    const double scale = world->Scale();
    const double speed = RoomSpeed();
    float x = 0.0f, y = 0.0f;
    switch (offset) {
    case kPositionX: return Real(r, body->GetPosition().x / scale);
    case kPositionY: return Real(r, body->GetPosition().y / scale);
    case kLinearVelocityX: return Real(r, body->GetLinearVelocity().x / scale);
    case kLinearVelocityY: return Real(r, body->GetLinearVelocity().y / scale);
    // Metres per second become pixels per room step: 6 m/s at scale 0.1 is 60 pixels per second,
    // which at room speed 30 is 2 pixels a step.
    case kSpeedX: return Real(r, body->GetLinearVelocity().x / scale / speed);
    case kSpeedY: return Real(r, body->GetLinearVelocity().y / scale / speed);
    case kComX: return Real(r, body->GetWorldCenter().x / scale);
    case kComY: return Real(r, body->GetWorldCenter().y / scale);
    // The length of the per-step velocity. With velocity (3, 4), scale 0.1 and room speed 10 the
    // parts are 3 and 4 pixels a step, so the answer is 5.
    case kSpeed: {
        const float sx = static_cast<float>(body->GetLinearVelocity().x / scale / speed);
        const float sy = static_cast<float>(body->GetLinearVelocity().y / scale / speed);
        return Real(r, std::sqrt(sx * sx + sy * sy));
    }
    // Kept in metres by the world just before it steps, hence the same division as for the
    // position.
    case kPreviousX: return Real(r, object->m_PreviousX / scale);
    case kPreviousY: return Real(r, object->m_PreviousY / scale);
    // These have values while a collision event of this instance is being run; otherwise the count
    // is 0 and the point and normal reads answer false.
    case kCollisionPoints: return Real(r, world->GetCollisionPointCount(instance));
    case kCollisionX: return world->GetCollisionPoint(instance, arrayIndex, &x, &y) && Real(r, x);
    case kCollisionY: return world->GetCollisionPoint(instance, arrayIndex, &x, &y) && Real(r, y);
    case kNormalX: return world->GetCollisionNormal(instance, arrayIndex, &x, &y) && Real(r, x);
    case kNormalY: return world->GetCollisionNormal(instance, arrayIndex, &x, &y) && Real(r, y);
    default: return false;
    }
}

bool Physics_SetVariable(CInstance* instance, int32_t variable, double value) {
    using namespace KW_LOCAL;
    CPhysicsObject* object = instance ? instance->m_pPhysicsObject : nullptr;
    const int32_t offset = Offset(variable);
    // The variables after phy_active are read-only.
    if (!object || !object->m_pBody || offset < 0 || offset > kActive) return false;
    b2Body* body = object->m_pBody;
    const float v = static_cast<float>(value);
    // A value the body cannot take (not a number, or beyond every number) is told as the
    // library's failed checks are and leaves the body as it was; the store itself goes through.
    switch (offset) {
    case kRotation: object->SetRotation(v); return true;
    case kAngularVelocity: object->SetAngularVelocity(v); return true;
    // Damping is stored as it is given, below 0 too.
    case kAngularDamping:
        if (Physics_Check(Physics_Finite(v), "b2IsValid(angularDamping)")) body->SetAngularDamping(v);
        return true;
    case kLinearDamping:
        if (Physics_Check(Physics_Finite(v), "b2IsValid(linearDamping)")) body->SetLinearDamping(v);
        return true;
    // Switches turn on above 0.5, so 0.5 itself means off and 1 means on.
    case kBullet: body->SetBullet(value > 0.5); return true;
    case kFixedRotation: body->SetFixedRotation(value > 0.5); return true;
    case kActive: body->SetEnabled(value > 0.5); return true;
    default: break;
    }
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) return false;
    const float scale = world->Scale();
    const float speed = static_cast<float>(RoomSpeed());
    // Each case below changes one axis, so the other component is read first and handed back
    // unchanged.
    const b2Vec2 p = body->GetPosition();
    const b2Vec2 lv = body->GetLinearVelocity();
    switch (offset) {
    case kPositionX: object->SetPosition(v * scale, p.y); break;
    case kPositionY: object->SetPosition(p.x, v * scale); break;
    case kLinearVelocityX: object->SetLinearVelocity(v * scale, lv.y); break;
    case kLinearVelocityY: object->SetLinearVelocity(lv.x, v * scale); break;
    // Reverses the read: 2 pixels a step at scale 0.1 and room speed 30 stores 6 m/s.
    case kSpeedX: object->SetLinearVelocity(v * scale * speed, lv.y); break;
    case kSpeedY: object->SetLinearVelocity(lv.x, v * scale * speed); break;
    }
    return true;
}
