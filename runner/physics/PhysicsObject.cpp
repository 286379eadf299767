/*
 * Keeps an instance's library body in step with script calls that name fixtures by number. A
 * fixture index resolves through one map to a fixture and through a second to its optional twin,
 * and changes to friction, restitution, density or existence go to both. Values are checked before
 * they reach the library, so a refused call leaves the body as it was. The free functions at the
 * end lead from a bare library fixture back to the instance's object, and test two bodies' shapes
 * without moving either.
 */
#include "physics/PhysicsObject.h"

#include "core/Instance.h"
#include "physics/PhysicsCheck.h"
#include "physics/PhysicsWorld.h"

void PhysicsBody_Wake(b2Body* body) { body->SetAwake(true); }

// The body must exist already: the previous position starts as its present one, so a first
// comparison of the two shows no movement.
CPhysicsObject::CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t category, float offsetX, float offsetY)
    : m_pWorld(world),
      m_pBody(body),
      m_OffsetX(offsetX),
      m_OffsetY(offsetY),
      m_PreviousX(body->GetPosition().x),
      m_PreviousY(body->GetPosition().y),
      m_Category(category) {}

// An index is used up even when the fixture is refused, and removal never gives one back. With a
// first fixture at 0 and a second that belongs to another body, 1 has no entry and the next
// fixture gets 2. A null fixture is recorded as null, without a twin.
int32_t CPhysicsObject::AddFixture(b2Fixture* fixture, b2Fixture* twin) {
    const int32_t index = m_NextFixture++;
    bool ours = fixture == nullptr;
    for (b2Fixture* f = m_pBody->GetFixtureList(); f && !ours; f = f->GetNext()) ours = f == fixture;
    if (ours) m_Fixtures[index] = fixture;
    if (ours && fixture && twin) m_Twins[index] = twin;
    return index;
}

// Null means either an unknown index or one recorded with a null fixture; callers treat the two
// alike.
b2Fixture* CPhysicsObject::Fixture(int32_t index) const {
    auto found = m_Fixtures.find(index);
    return found == m_Fixtures.end() ? nullptr : found->second;
}

std::array<b2Fixture*, 2> CPhysicsObject::Both(int32_t index) const {
    b2Fixture* fixture = Fixture(index);
    auto twin = m_Twins.find(index);
    return {fixture, fixture && twin != m_Twins.end() ? twin->second : nullptr};
}

// Searches the twins by pointer, since the library hands back fixtures and not indices.
b2Fixture* CPhysicsObject::Primary(b2Fixture* fixture) const {
    for (const auto& [index, twin] : m_Twins)
        if (twin == fixture) return Fixture(index);
    return fixture;
}

bool CPhysicsObject::RemoveFixture(int32_t index) {
    if (!Fixture(index)) return false;
    for (b2Fixture* f : Both(index)) {
        if (!f) continue;
        // The world must drop the fixture before it is destroyed, while the pointer is still
        // valid.
        m_pWorld->ForgetFixture(f);
        m_pBody->DestroyFixture(f);
    }
    m_Fixtures.erase(index);
    m_Twins.erase(index);
    return true;
}

bool CPhysicsObject::SetPosition(float x, float y) {
    if (!Physics_Check(Physics_Finite(b2Vec2(x, y)), "position.IsValid()")) return false;
    m_pBody->SetTransform({x, y}, m_pBody->GetAngle());
    PhysicsBody_Wake(m_pBody);
    return true;
}

bool CPhysicsObject::SetRotation(float degrees) {
    const float angle = degrees * PHYSICS_PI / 180.0f;
    // Checked after the conversion to radians, so degrees that overflow on the way are refused
    // too.
    if (!Physics_Check(Physics_Finite(angle), "b2IsValid(angle)")) return false;
    m_pBody->SetTransform(m_pBody->GetPosition(), angle);
    PhysicsBody_Wake(m_pBody);
    return true;
}

bool CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    if (!Physics_Check(Physics_Finite(b2Vec2(vx, vy)), "v.IsValid()")) return false;
    // The library ignores velocities on static bodies, so a static body given a nonzero one turns
    // kinematic first. (0, 0) leaves it static, and nothing here turns it back later.
    if (vx * vx + vy * vy > 0.0f && m_pBody->GetType() == b2_staticBody) m_pBody->SetType(b2_kinematicBody);
    if (m_pBody->GetType() != b2_staticBody) m_pBody->SetLinearVelocity({vx, vy});
    PhysicsBody_Wake(m_pBody);
    return true;
}

bool CPhysicsObject::SetAngularVelocity(float degrees) {
    const float w = degrees * PHYSICS_PI / 180.0f;
    if (!Physics_Check(Physics_Finite(w), "b2IsValid(w)")) return false;
    // Unlike a linear velocity, a spin does not change the type: a static body stays static and
    // the call still returns true.
    if (m_pBody->GetType() != b2_staticBody) m_pBody->SetAngularVelocity(w);
    PhysicsBody_Wake(m_pBody);
    return true;
}

bool CPhysicsObject::SetMassData(float mass, float centreX, float centreY, float inertia) {
    if (!Physics_Check(Physics_Finite(mass) && Physics_Finite(b2Vec2(centreX, centreY)) && Physics_Finite(inertia),
                       "massData->I > 0.0f"))
        return false;
    b2MassData data;
    data.mass = mass;
    data.center = {centreX, centreY};
    data.I = inertia;
    // The library requires a positive inertia about the centre of a dynamic body that turns.
    // (a mass of 0 or less counts as 1 there).
    const float effectiveMass = mass > 0.0f ? mass : 1.0f;
    // Inertia is given about the body's origin, and the library subtracts mass times the squared
    // distance to the centre. Mass 2 at (1, 0) with inertia 3 leaves 1 and passes; inertia 2
    // leaves 0 and is refused. An inertia of 0 or less skips the test because the library then
    // does not use it.
    if (m_pBody->GetType() == b2_dynamicBody && !m_pBody->IsFixedRotation() && inertia > 0.0f &&
        !Physics_Check(inertia - effectiveMass * b2Dot(data.center, data.center) > 0.0f, "m_I > 0.0f"))
        return false;
    m_pBody->SetMassData(&data);
    return true;
}

namespace {
namespace KW_LOCAL {

bool Dynamic(b2Body* body) { return body->GetType() == b2_dynamicBody; }
// One non-finite component in either vector refuses the whole call.
bool Finite2(b2Vec2 a, b2Vec2 b) { return Physics_Check(Physics_Finite(a) && Physics_Finite(b), "force.IsValid()"); }

}  // namespace KW_LOCAL
}  // namespace

void CPhysicsObject::ApplyForce(b2Vec2 point, b2Vec2 force) {
    if (!KW_LOCAL::Dynamic(m_pBody) || !KW_LOCAL::Finite2(point, force)) return;
    // The library's own wake argument acts only on a sleeping body; this call also restarts the
    // sleep timer of one already awake.
    PhysicsBody_Wake(m_pBody);
    m_pBody->ApplyForce(force, point, true);
}

void CPhysicsObject::ApplyImpulse(b2Vec2 point, b2Vec2 impulse) {
    if (!KW_LOCAL::Dynamic(m_pBody) || !KW_LOCAL::Finite2(point, impulse)) return;
    PhysicsBody_Wake(m_pBody);
    m_pBody->ApplyLinearImpulse(impulse, point, true);
}

// Turns both vectors into world terms and hands over to ApplyForce, which checks the results again
// and wakes the body. For a body at (10, 0) turned by 90 degrees, local point (1, 0) becomes (10,
// 1) and local force (0, 5) becomes (-5, 0).
void CPhysicsObject::ApplyLocalForce(b2Vec2 localPoint, b2Vec2 localForce) {
    if (!KW_LOCAL::Dynamic(m_pBody) || !KW_LOCAL::Finite2(localPoint, localForce)) return;
    ApplyForce(m_pBody->GetWorldPoint(localPoint), m_pBody->GetWorldVector(localForce));
}

void CPhysicsObject::ApplyLocalImpulse(b2Vec2 localPoint, b2Vec2 localImpulse) {
    if (!KW_LOCAL::Dynamic(m_pBody) || !KW_LOCAL::Finite2(localPoint, localImpulse)) return;
    ApplyImpulse(m_pBody->GetWorldPoint(localPoint), m_pBody->GetWorldVector(localImpulse));
}

void CPhysicsObject::ApplyTorque(float torque) {
    if (!KW_LOCAL::Dynamic(m_pBody) || !Physics_Check(Physics_Finite(torque), "b2IsValid(torque)")) return;
    PhysicsBody_Wake(m_pBody);
    m_pBody->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse) {
    if (!KW_LOCAL::Dynamic(m_pBody) || !Physics_Check(Physics_Finite(impulse), "b2IsValid(impulse)")) return;
    PhysicsBody_Wake(m_pBody);
    m_pBody->ApplyAngularImpulse(impulse, true);
}

float CPhysicsObject::GetFriction(int32_t index) const {
    const b2Fixture* f = Fixture(index);
    return f ? f->GetFriction() : 0.0f;
}

float CPhysicsObject::GetDensity(int32_t index) const {
    const b2Fixture* f = Fixture(index);
    return f ? f->GetDensity() : 0.0f;
}

float CPhysicsObject::GetRestitution(int32_t index) const {
    const b2Fixture* f = Fixture(index);
    return f ? f->GetRestitution() : 0.0f;
}

// Contacts that already exist keep the friction they were made with; the new value counts for
// later ones.
void CPhysicsObject::SetFriction(int32_t index, float value) {
    if (!Fixture(index) || !Physics_Check(Physics_Finite(value), "b2IsValid(friction)")) return;
    for (b2Fixture* f : Both(index))
        if (f) f->SetFriction(value);
}

void CPhysicsObject::SetRestitution(int32_t index, float value) {
    if (!Fixture(index) || !Physics_Check(Physics_Finite(value), "b2IsValid(restitution)")) return;
    for (b2Fixture* f : Both(index))
        if (f) f->SetRestitution(value);
}

void CPhysicsObject::SetDensity(int32_t index, float value) {
    if (!Fixture(index) || !Physics_Check(Physics_Finite(value) && value >= 0.0f, "b2IsValid(density) && density >= 0.0f"))
        return;
    for (b2Fixture* f : Both(index))
        if (f) f->SetDensity(value);
    // The library does not update the mass when a density changes. This recomputes it from all
    // fixtures, which also replaces anything set through SetMassData.
    m_pBody->ResetMassData();
}

b2Fixture* Physics_RecordedFixture(b2Fixture* fixture) {
    if (!fixture || fixture->GetType() != b2Shape::e_chain) return fixture;
    b2Body* body = fixture->GetBody();
    const CInstance* instance = Physics_BodyInstance(body);
    const CPhysicsObject* object = instance ? instance->m_pPhysicsObject : nullptr;
    // The body must be the one the object holds, as the twins are looked up in that object's map
    // alone.
    return object && object->m_pBody == body ? object->Primary(fixture) : fixture;
}

// Null is not a twin: it comes back unchanged from the lookup, so the two compare equal.
bool Physics_IsChainTwin(b2Fixture* fixture) { return Physics_RecordedFixture(fixture) != fixture; }

// The first body is tested through a temporary transform, so its real position and contacts stay
// untouched. Each pair of fixtures is tried until one overlaps, without regard to collision
// filters or sensors; a body without fixtures gives false.
bool Physics_TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle) {
    if (!instance || !other || !instance->m_pPhysicsObject || !other->m_pPhysicsObject) return false;
    if (!Physics_Check(Physics_Finite(b2Vec2(x, y)) && Physics_Finite(angle), "position.IsValid()")) return false;
    const b2Transform placed({x, y}, b2Rot(angle));
    b2Body* body = instance->m_pPhysicsObject->m_pBody;
    b2Body* otherBody = other->m_pPhysicsObject->m_pBody;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        for (b2Fixture* g = otherBody->GetFixtureList(); g; g = g->GetNext())
            if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, placed, otherBody->GetTransform())) return true;
    return false;
}
