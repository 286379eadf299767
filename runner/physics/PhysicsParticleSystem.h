// The particles of a physics world: liquid-like particles stepped with the world's bodies, each
// a small disc of the system's radius that collides with the world's fixtures and with its
// neighbours. Particles are kept in arrays by index; a group's particles are contiguous.
// Behaviour bits: water 0 (pressure and damping), zombie 2 (removed at the next step), wall 4
// (never moves), viscous 32, powder 64, colour mixing 256; other bits are kept without behaviour.
// Group flag rigid 2: the group moves as one body.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

constexpr uint32_t PARTICLE_WATER = 0;
constexpr uint32_t PARTICLE_ZOMBIE = 1u << 1;
constexpr uint32_t PARTICLE_WALL = 1u << 2;
constexpr uint32_t PARTICLE_VISCOUS = 1u << 5;
constexpr uint32_t PARTICLE_POWDER = 1u << 6;
constexpr uint32_t PARTICLE_COLOUR_MIXING = 1u << 8;
constexpr uint32_t PARTICLE_GROUP_RIGID = 1u << 1;

struct PhysicsParticleColour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct PhysicsParticleDef {
    uint32_t flags = 0;
    b2Vec2 position{0.0f, 0.0f};
    b2Vec2 velocity{0.0f, 0.0f};
    PhysicsParticleColour colour;
    int32_t category = 0;
};

class PhysicsParticleGroup {
public:
    int32_t First() const { return m_First; }
    int32_t Count() const { return m_Count; }
    uint32_t m_GroupFlags = 0;
    float m_Strength = 1.0f;
    int32_t m_Category = 0;
    b2Transform m_Transform;

private:
    friend class PhysicsParticleSystem;
    int32_t m_First = 0;
    int32_t m_Count = 0;
};

// What a group is made from: the shape (in the group's frame) is filled with particles on a
// square grid of 0.75 diameters.
struct PhysicsParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    PhysicsParticleColour colour;
    float strength = 1.0f;
    const b2Shape* shape = nullptr;
    int32_t category = 0;
};

// A group's mass properties and motion (metres, radians, kilograms).
struct PhysicsParticleGroupStats {
    float mass = 0, inertia = 0, angularVelocity = 0;
    b2Vec2 centre{0.0f, 0.0f}, velocity{0.0f, 0.0f};
};

class PhysicsParticleSystem {
public:
    explicit PhysicsParticleSystem(b2World* world) : m_World(world) {}
    PhysicsParticleSystem(const PhysicsParticleSystem&) = delete;
    PhysicsParticleSystem& operator=(const PhysicsParticleSystem&) = delete;

    // The new particle's index, -1 when the maximum count is reached.
    int32_t CreateParticle(const PhysicsParticleDef& def);
    // Marks the particle; it goes at the next step (the count includes it until then).
    void DestroyParticle(int32_t index);
    // Marks every particle whose centre is inside the shape placed by the transform.
    void DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform);
    // A group of the particles filling the definition's shape (an empty group without a shape).
    PhysicsParticleGroup* CreateGroup(const PhysicsParticleGroupDef& def);
    // b's particles join a's (kept contiguous); b is destroyed. Nothing when a is b.
    void JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b);
    // Marks the group's particles; the group goes with them at the next step.
    void DestroyGroupParticles(PhysicsParticleGroup* group);
    PhysicsParticleGroupStats GroupStats(const PhysicsParticleGroup* group) const;

    // One step of dt seconds under the gravity: marked particles go, then the particles move.
    void Step(float dt, b2Vec2 gravity);

    int32_t Count() const { return static_cast<int32_t>(m_Positions.size()); }
    float ParticleMass() const;
    float Diameter() const { return 2.0f * m_Radius; }

    // Called when a group is destroyed (joined, or emptied at a step).
    std::function<void(PhysicsParticleGroup*)> onGroupDestroyed;

    float m_Radius = 0.5f;
    float m_Density = 1.0f;
    float m_Damping = 1.0f;
    float m_GravityScale = 1.0f;
    int32_t m_MaxCount = 0;  // 0: no maximum

    std::vector<uint32_t> m_Flags;
    std::vector<b2Vec2> m_Positions;
    std::vector<b2Vec2> m_Velocities;
    std::vector<PhysicsParticleColour> m_Colours;
    std::vector<int32_t> m_Categories;
    std::vector<PhysicsParticleGroup*> m_GroupOf;

private:
    void RemoveMarked();
    void Reorder(const std::vector<int32_t>& order);
    // Each group's first index and count from the particles' groups.
    void RecountGroups();
    void DestroyGroup(PhysicsParticleGroup* group);
    void SolveNeighbours(float dt);
    void SolveFixtures(float dt);
    void SolveRigid(float dt);

    b2World* m_World;
    std::vector<uint8_t> m_Marked;
    std::vector<std::unique_ptr<PhysicsParticleGroup>> m_Groups;
};
