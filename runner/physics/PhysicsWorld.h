// A room's physics world: the Box2D world, the conversion between the room's pixels and the
// library's metres, a fixed simulation rate independent of the room speed, pausing, the 32
// collision categories made from the objects' collision events, and the contact stack that
// turns the library's contacts into collision events.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/PhysicsContacts.h"
#include "physics/PhysicsDebugRender.h"
#include "physics/PhysicsParticleSystem.h"

class CInstance;
class CPhysicsFixture;
class CPhysicsObject;
class CSprite;
class IBuffer;

// pi as the single-precision constant the angle conversions use.
constexpr float PHYSICS_PI = 3.1415927410125732f;

struct CollisionCategory {
    int32_t object = -1;  // -1: free
    uint32_t bit = 0;
    uint32_t mask = 0;
};

class CPhysicsWorld {
public:
    // scale: metres per pixel; updateSpeed: simulation steps per second of simulated time.
    CPhysicsWorld(float scale, int32_t updateSpeed);
    // A new world with the source's update speed, iterations, scale and current gravity.
    static CPhysicsWorld* CopyConstruct(const CPhysicsWorld* source);
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // Gravity in metres per second squared, y downwards; anything but (0, 0) wakes every
    // dynamic body. A value that is not finite changes nothing.
    void SetGravity(float gx, float gy);
    // One frame: path instances (also while paused), then the substeps, the instances' new
    // positions and the collision events.
    void Update(int32_t roomSpeed, bool someInstanceOnPath);

    // Collision categories (one bit each) from the object pairs that have collision events.
    int32_t AssignCollisionCategory(int32_t object);
    int32_t FindCategoryOwner(int32_t object, int32_t partnerCount);
    int32_t GetCollisionCategory(int32_t object);
    void ApplyCollisionFilters();
    const CollisionCategory& Category(int32_t index) const { return m_Categories[index]; }

    // The body of the instance (made with its first fixture), or another fixture on it; the
    // fixture's index on the body, -1 when nothing was made.
    int32_t CreateBody(CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY);
    // The body dies in this world: its joints and their records go first, each fixture is
    // forgotten by the contacts, then the body goes.
    void DestroyBody(CPhysicsObject* object);

    // Joints between the bodies of two physics objects of this world (body A the first's). Each
    // wakes both bodies and answers the new joint's id, or -1 when a value was refused (reported
    // as the library's failed checks are). Positions and lengths in pixels, angles in degrees;
    // `collide`: the two bodies still collide with each other.
    int32_t CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float a1x, float a1y, float a2x, float a2y,
                                bool collide);
    int32_t CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float a1x, float a1y, float a2x, float a2y,
                            float maxLength, bool collide);
    int32_t CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float lower, float upper,
                                bool limit, float maxMotorTorque, float motorSpeed, bool motor, bool collide);
    int32_t CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float axisX, float axisY,
                                 float lower, float upper, bool limit, float maxMotorForce, float motorSpeed, bool motor,
                                 bool collide);
    // Ground anchors in pixels; the local anchors are taken as they are.
    int32_t CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float g1x, float g1y, float g2x, float g2y,
                              float l1x, float l1y, float l2x, float l2y, float ratio, bool collide);
    int32_t CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float axisX, float axisY,
                             bool motor, float maxMotorTorque, float motorSpeed, float frequency, float dampingRatio,
                             bool collide);
    int32_t CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float referenceAngle,
                            float frequency, float dampingRatio, bool collide);
    int32_t CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float maxForce,
                                float maxTorque, bool collide);
    // Couples two revolute or prismatic joints (ids); -1 for other types.
    int32_t CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int32_t joint1, int32_t joint2, float ratio);

    // Particles (positions and lengths in pixels, angles in degrees; colours as script colours
    // with an alpha of 0..1; the category is the script's number for the particle, 0 none).
    int32_t CreateParticle(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour, float alpha,
                           int32_t category);
    void DeleteParticle(int32_t index);
    void DeleteParticlesInCircle(float x, float y, float radius);
    void DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    // At most 8 points (x, y pairs in pixels); fewer than 3 delete nothing.
    void DeleteParticlesInPolygon(const float* points, int32_t count);
    void SetParticleFlags(int32_t index, uint32_t flags);
    // Every particle of the category (every particle for category 0).
    void SetParticleCategoryFlags(int32_t category, uint32_t flags);
    // The pending group definition: its values stay from one group to the next; each shape
    // setter replaces the shape.
    void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx, float vy,
                            float angularVelocity, uint32_t colour, float alpha, float strength, int32_t category);
    void SetParticleGroupCircle(float radius);
    void SetParticleGroupBox(float halfWidth, float halfHeight);
    void SetParticleGroupPolygon();
    void AddParticleGroupPoint(float x, float y);
    // The new group's slot; -1 for a polygon of fewer than 3 usable points.
    int32_t EndParticleGroup();
    // The first empty slot, the table growing 1, 3, 6, 10, 16, ... when full.
    int32_t AllocParticleGroupSlot();
    void JoinParticleGroups(int32_t a, int32_t b);
    void DeleteParticleGroup(int32_t slot);
    // The group in the slot; null for a bad or empty slot.
    PhysicsParticleGroup* ParticleGroup(int32_t slot) const;
    int32_t ParticleGroupCapacity() const { return static_cast<int32_t>(m_GroupSlots.size()); }
    PhysicsParticleSystem& Particles() { return *m_Particles; }
    // Writes the fields the data flags choose (1 flags, 2 position, 4 velocity, 8 colour, 16
    // category) of particles first .. end - 1 at the buffer's position, which is kept.
    void GetParticleData(IBuffer* buffer, uint32_t dataFlags, int32_t first, int32_t end);
    // Particles whose flags are 0 or share a bit with the mask, of the category (0: any),
    // drawn with the sprite's frame: in their own colours, or scaled, turned (radians) and in
    // one colour.
    void DrawParticles(uint32_t typeMask, int32_t category, const CSprite* sprite, int32_t frame);
    void DrawParticlesExt(uint32_t typeMask, int32_t category, const CSprite* sprite, int32_t frame, float xScale,
                          float yScale, float angle, uint32_t colour, float alpha);
    const PhysicsParticleGroupDef& PendingGroup() const { return m_PendingGroup; }
    const b2Shape* PendingShape() const { return m_PendingShape.get(); }

    // Draws the world through the library's debug drawing; flags are the phy_debug_render_*
    // bits (only the low 8 count).
    void DrawDebug(int32_t flags);

    // Contacts: the library's listener pushes, the update dispatches. A contact of a chain's
    // twin is recorded as its chain's.
    void PushContact(b2Contact* contact);
    void ForgetFixture(b2Fixture* fixture);
    void DispatchCollisions();
    int32_t GetCollisionPointCount(CInstance* instance) const;
    bool GetCollisionPoint(CInstance* instance, int32_t n, float* x, float* y) const;
    bool GetCollisionNormal(CInstance* instance, int32_t n, float* x, float* y) const;

    b2World* World() { return m_World; }
    PhysicsContactStack& Contacts() { return m_Contacts; }
    float Scale() const { return m_Scale; }
    int32_t UpdateSpeed() const { return m_UpdateSpeed; }
    int32_t Iterations() const { return m_Iterations; }
    bool Paused() const { return m_Paused; }
    void SetPaused(bool paused) { m_Paused = paused; }
    // The bodies keep their positions in metres: they appear elsewhere at a new scale.
    void SetScale(float scale) { m_Scale = scale; }
    void SetUpdateSpeed(int32_t speed) { m_UpdateSpeed = speed; }
    void SetIterations(int32_t iterations) { m_Iterations = iterations; }

private:
    CPhysicsWorld(float scale, int32_t updateSpeed, int32_t iterations, b2Vec2 gravity);
    void FollowPaths();
    void StorePreviousPositions();
    void UpdateInstances();
    void ReleaseInstanceBodies();
    const PhysicsContact* CurrentContactOf(CInstance* instance) const;
    bool ParticleDrawn(int32_t index, uint32_t typeMask, int32_t category) const;
    void DrawParticleQuads(uint32_t typeMask, int32_t category, const CSprite* sprite, int32_t frame, float xScale,
                           float yScale, float angle, const uint32_t* oneColour);

    PhysicsContactStack m_Contacts;
    PhysicsContact m_CurrentContact{};
    bool m_HasCurrentContact = false;
    b2World* m_World = nullptr;
    CRunnerContactListener m_Listener;
    CRunnerContactFilter m_Filter;
    CPhysicsDebugRender m_DebugRender{this};
    std::unique_ptr<PhysicsParticleSystem> m_Particles;
    PhysicsParticleGroupDef m_PendingGroup;
    std::unique_ptr<b2Shape> m_PendingShape;
    std::vector<b2Vec2> m_PendingPoints;  // of a pending polygon
    std::vector<PhysicsParticleGroup*> m_GroupSlots;
    int32_t m_UpdateSpeed;
    int32_t m_Iterations;
    float m_Scale;
    bool m_Paused = false;
    bool m_FiltersChanged = false;  // a category's mask grew since the filters were applied
    CollisionCategory m_Categories[32];
};

// The body's instance (its user data), null for a body without one.
CInstance* Physics_BodyInstance(const b2Body* body);
// The current room's world, null without one.
CPhysicsWorld* Physics_CurrentWorld();
