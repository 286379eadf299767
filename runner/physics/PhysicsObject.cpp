#include "physics/PhysicsObject.h"

#include "physics/PhysicsCheck.h"
#include "physics/PhysicsWorld.h"

void PhysicsBody_Wake(b2Body* body) { body->SetAwake(true); }

CPhysicsObject::CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t category, float offsetX, float offsetY)
    : m_pWorld(world),
      m_pBody(body),
      m_OffsetX(offsetX),
      m_OffsetY(offsetY),
      m_PreviousX(body->GetPosition().x),
      m_PreviousY(body->GetPosition().y),
      m_Category(category) {}

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture) {
    const int32_t index = m_NextFixture++;
    bool ours = fixture == nullptr;
    for (b2Fixture* f = m_pBody->GetFixtureList(); f && !ours; f = f->GetNext()) ours = f == fixture;
    if (ours) m_Fixtures[index] = fixture;
    return index;
}

b2Fixture* CPhysicsObject::Fixture(int32_t index) const {
    auto found = m_Fixtures.find(index);
    return found == m_Fixtures.end() ? nullptr : found->second;
}

bool CPhysicsObject::RemoveFixture(int32_t index) {
    b2Fixture* fixture = Fixture(index);
    if (!fixture) return false;
    m_pWorld->ForgetFixture(fixture);
    m_pBody->DestroyFixture(fixture);
    m_Fixtures.erase(index);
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
    if (!Physics_Check(Physics_Finite(angle), "b2IsValid(angle)")) return false;
    m_pBody->SetTransform(m_pBody->GetPosition(), angle);
    PhysicsBody_Wake(m_pBody);
    return true;
}

bool CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    if (!Physics_Check(Physics_Finite(b2Vec2(vx, vy)), "v.IsValid()")) return false;
    if (vx * vx + vy * vy > 0.0f && m_pBody->GetType() == b2_staticBody) m_pBody->SetType(b2_kinematicBody);
    if (m_pBody->GetType() != b2_staticBody) m_pBody->SetLinearVelocity({vx, vy});
    PhysicsBody_Wake(m_pBody);
    return true;
}

bool CPhysicsObject::SetAngularVelocity(float degrees) {
    const float w = degrees * PHYSICS_PI / 180.0f;
    if (!Physics_Check(Physics_Finite(w), "b2IsValid(w)")) return false;
    if (m_pBody->GetType() != b2_staticBody) m_pBody->SetAngularVelocity(w);
    PhysicsBody_Wake(m_pBody);
    return true;
}
