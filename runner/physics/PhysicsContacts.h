// The contacts of a frame: the library's listener records them on the world's contact stack
// (one record per fixture pair, one manifold per substep), and the contact filter applies the
// 32-bit category and mask kept in each fixture's user data.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

class CPhysicsWorld;

constexpr int32_t PHYSICS_MAX_MANIFOLDS = 8;

struct PhysicsWorldManifold {
    b2Vec2 normal;
    b2Vec2 points[2];
};

struct PhysicsContact {
    int32_t manifoldCount;
    b2Fixture* fixtureA;  // null once the fixture was destroyed
    b2Fixture* fixtureB;
    b2Manifold manifolds[PHYSICS_MAX_MANIFOLDS];
    PhysicsWorldManifold worldManifolds[PHYSICS_MAX_MANIFOLDS];
};

class PhysicsContactStack {
public:
    PhysicsContactStack() { m_Records.reserve(10); }
    // The contact joins the record of the fixture pair (either order), else a new record; the
    // pair is the contact's fixtures or those they are told as (a chain for its twin).
    void Push(b2Contact* contact, b2Fixture* a, b2Fixture* b);
    // "WARNING: Too many manifolds in collision\n" past 8 manifolds; nothing stored then.
    static void AddManifold(PhysicsContact* record, const b2Manifold& manifold, const b2WorldManifold& world);
    // The last record made, false when none is left.
    bool Pop(PhysicsContact* out);
    void ForgetFixture(b2Fixture* fixture);
    int32_t Count() const { return static_cast<int32_t>(m_Records.size()); }
    const PhysicsContact& At(int32_t i) const { return m_Records[static_cast<size_t>(i)]; }

private:
    std::vector<PhysicsContact> m_Records;
};

class CRunnerContactListener final : public b2ContactListener {
public:
    explicit CRunnerContactListener(CPhysicsWorld* world) : m_World(world) {}
    // Sensor contacts are recorded when they begin; solid ones after each solve.
    void BeginContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    CPhysicsWorld* m_World;
};

// The fixture's 32-bit category and mask live in its user data (category in the low word).
uintptr_t PhysicsFilter_Pack(uint32_t category, uint32_t mask);
uint32_t PhysicsFilter_Category(const b2Fixture* fixture);
uint32_t PhysicsFilter_Mask(const b2Fixture* fixture);
// Stores both words and asks the library to look at the fixture's pairs again.
void PhysicsFilter_Set(b2Fixture* fixture, uint32_t category, uint32_t mask);

// The library's own group rule with the 32-bit words: a shared nonzero group decides by its
// sign, else each fixture's category must meet the other's mask.
class CRunnerContactFilter final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
