// An instance's part in its room's physics world: the library body (whose user data is the
// instance), the offset between body and instance, the previous position, the collision
// category and the body's fixtures by index.
#pragma once
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <map>

class CPhysicsWorld;

class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t category, float offsetX, float offsetY);
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    // Takes the next index; keeps the fixture under it when it belongs to the body. A solid
    // chain comes with its twin: the same chain wound the other way, since a library chain
    // holds bodies on one side only. The twin shares the index and everything done to it.
    int32_t AddFixture(b2Fixture* fixture, b2Fixture* twin = nullptr);
    // Forgets the fixture (and its twin) in the contacts and destroys it; false for an unknown
    // index.
    bool RemoveFixture(int32_t index);
    b2Fixture* Fixture(int32_t index) const;
    const std::map<int32_t, b2Fixture*>& Fixtures() const { return m_Fixtures; }
    // The fixture that a chain's twin stands in for; any other fixture answers itself.
    b2Fixture* Primary(b2Fixture* fixture) const;

    // Setters (metres, degrees); each checks its values first and wakes the body. False when a
    // value was refused (reported as the library's failed checks are).
    bool SetPosition(float x, float y);
    bool SetRotation(float degrees);
    bool SetLinearVelocity(float vx, float vy);
    bool SetAngularVelocity(float degrees);
    bool SetMassData(float mass, float centreX, float centreY, float inertia);
    // Forces and impulses act on dynamic bodies only (each wakes the body); points and vectors
    // in metres, world or body coordinates.
    void ApplyForce(b2Vec2 point, b2Vec2 force);
    void ApplyImpulse(b2Vec2 point, b2Vec2 impulse);
    void ApplyLocalForce(b2Vec2 localPoint, b2Vec2 localForce);
    void ApplyLocalImpulse(b2Vec2 localPoint, b2Vec2 localImpulse);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);

    // Fixture properties by index; 0 (or nothing) for an index without a fixture.
    float GetFriction(int32_t index) const;
    float GetDensity(int32_t index) const;
    float GetRestitution(int32_t index) const;
    void SetFriction(int32_t index, float value);
    void SetRestitution(int32_t index, float value);
    // Sets the density and recomputes the body's mass.
    void SetDensity(int32_t index, float value);

    // Debug drawing in the current draw colour, in pixels (r: pixels per metre): the fixtures'
    // outlines, then marks for the joints attached to the body; nothing without a body.
    void DrawDebug(float reciprocal);
    void DrawFixtures(float r);
    void DrawJoints(float r);

    CPhysicsWorld* m_pWorld;
    b2Body* m_pBody;
    float m_OffsetX;
    float m_OffsetY;
    float m_PreviousX;
    float m_PreviousY;
    int32_t m_Category;
    int32_t m_NextFixture = 0;

private:
    // The fixtures of the index: the fixture itself and its twin, null where there is none.
    std::array<b2Fixture*, 2> Both(int32_t index) const;

    std::map<int32_t, b2Fixture*> m_Fixtures;
    std::map<int32_t, b2Fixture*> m_Twins;  // by index, of solid chains
};

// Whether any fixture of the first instance's body, placed at (x, y, angle) in metres and
// radians, overlaps any fixture of the other's body where it is; false without both bodies.
class CInstance;
bool Physics_TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle);

// Wakes the body as the library's wake does (awake flag, sleep time zero).
void PhysicsBody_Wake(b2Body* body);

// The fixture that contacts of this one are told as: for the twin of a chain on an instance's
// body, that chain; else the fixture itself.
b2Fixture* Physics_RecordedFixture(b2Fixture* fixture);
// Whether the fixture is the twin of a chain (its chain answers for it).
bool Physics_IsChainTwin(b2Fixture* fixture);
