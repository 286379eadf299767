/*
 * Gathers the library's contact callbacks into records that can be read after the step, and
 * decides which fixture pairs may touch. The filter rules on a pair first; the listener then hands
 * a contact to the world, whose stack folds repeated contacts of one pair into one record until
 * Pop takes it off the end. Records hold raw fixture pointers, so ForgetFixture has to run when a
 * fixture is destroyed.
 */
#include "physics/PhysicsContacts.h"

#include "core/Console.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"

void PhysicsContactStack::AddManifold(PhysicsContact* record, const b2Manifold& manifold, const b2WorldManifold& world) {
    if (record->manifoldCount >= PHYSICS_MAX_MANIFOLDS) {
        g_pMainConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    const int32_t n = record->manifoldCount++;
    // Copied by value, since the contact owns its manifold and the library rewrites it in later
    // steps.
    record->manifolds[n] = manifold;
    record->worldManifolds[n] = {world.normal, {world.points[0], world.points[1]}};
}

void PhysicsContactStack::Push(b2Contact* contact, b2Fixture* a, b2Fixture* b) {
    const b2Fixture* fa = contact->GetFixtureA();
    const b2Fixture* fb = contact->GetFixtureB();
    b2WorldManifold world;
    // Uses the contact's own fixtures rather than a and b, because the manifold is expressed
    // relative to their bodies and shapes.
    world.Initialize(contact->GetManifold(), fa->GetBody()->GetTransform(), fa->GetShape()->m_radius,
                     fb->GetBody()->GetTransform(), fb->GetShape()->m_radius);
    for (PhysicsContact& record : m_Records) {
        if ((record.fixtureA == a && record.fixtureB == b) || (record.fixtureA == b && record.fixtureB == a)) {
            AddManifold(&record, *contact->GetManifold(), world);
            return;
        }
    }
    if (m_Records.size() == m_Records.capacity()) m_Records.reserve(m_Records.size() + 10);
    PhysicsContact record{};
    record.fixtureA = a;
    record.fixtureB = b;
    AddManifold(&record, *contact->GetManifold(), world);
    m_Records.push_back(record);
}

bool PhysicsContactStack::Pop(PhysicsContact* out) {
    if (m_Records.empty()) return false;
    *out = m_Records.back();
    m_Records.pop_back();
    return true;
}

void PhysicsContactStack::ForgetFixture(b2Fixture* fixture) {
    for (PhysicsContact& record : m_Records) {
        if (record.fixtureA == fixture) record.fixtureA = nullptr;
        if (record.fixtureB == fixture) record.fixtureB = nullptr;
    }
}

void CRunnerContactListener::BeginContact(b2Contact* contact) {
    // The library does not solve sensor contacts, so PostSolve gets none of them; solid ones are
    // left to it, or their first step would be recorded twice.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_World->PushContact(contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_World->PushContact(contact); }

uintptr_t PhysicsFilter_Pack(uint32_t category, uint32_t mask) {
    // Category 1 with mask 0xffff packs to 0x0000ffff00000001; the shift needs a 64-bit uintptr_t.
    return static_cast<uintptr_t>(category) | (static_cast<uintptr_t>(mask) << 32);
}

uint32_t PhysicsFilter_Category(const b2Fixture* fixture) {
    return static_cast<uint32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer & 0xffffffffu);
}

uint32_t PhysicsFilter_Mask(const b2Fixture* fixture) {
    return static_cast<uint32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer >> 32);
}

void PhysicsFilter_Set(b2Fixture* fixture, uint32_t category, uint32_t mask) {
    const uintptr_t packed = PhysicsFilter_Pack(category, mask);
    if (fixture->GetUserData().pointer == packed) return;
    fixture->GetUserData().pointer = packed;
    fixture->Refilter();
}

bool CRunnerContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    // A sensor overlaps a chain on either side of it: the chain's twin would only tell it twice.
    if ((fixtureA->IsSensor() && Physics_IsChainTwin(fixtureB)) || (fixtureB->IsSensor() && Physics_IsChainTwin(fixtureA)))
        return false;
    const int16_t groupA = fixtureA->GetFilterData().groupIndex;
    const int16_t groupB = fixtureB->GetFilterData().groupIndex;
    if (groupA == groupB && groupA != 0) return groupA > 0;
    // Both directions must agree: category 1, mask 2 against category 2, mask 4 passes the first
    // test (2 & 2) but fails the second (1 & 4), so the pair does not collide.
    return (PhysicsFilter_Mask(fixtureA) & PhysicsFilter_Category(fixtureB)) != 0 &&
           (PhysicsFilter_Category(fixtureA) & PhysicsFilter_Mask(fixtureB)) != 0;
}
