// The particles of a physics world: liquid-like particles stepped with the world's bodies, each
// a small disc of the system's radius that collides with the world's fixtures and with its
// neighbours. Particles are kept in arrays by index; a group's particles are contiguous.
// The flags are the bits a game passes (the rigid-body library's particle and group flags).
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Behaviour bits of a particle. Water (no bit) feels pressure and damping only.
constexpr uint32_t PARTICLE_WATER = 0;
constexpr uint32_t PARTICLE_ZOMBIE = 1u << 1;          // removed at the next step
constexpr uint32_t PARTICLE_WALL = 1u << 2;            // never moves
constexpr uint32_t PARTICLE_SPRING = 1u << 3;          // keeps its distance to the neighbours it was made with
constexpr uint32_t PARTICLE_ELASTIC = 1u << 4;         // keeps the shape of the triangles it was made in
constexpr uint32_t PARTICLE_VISCOUS = 1u << 5;         // takes on its neighbours' velocity
constexpr uint32_t PARTICLE_POWDER = 1u << 6;          // no pressure, pushed apart when close
constexpr uint32_t PARTICLE_TENSILE = 1u << 7;         // surface tension: a drop holds together
constexpr uint32_t PARTICLE_COLOUR_MIXING = 1u << 8;   // colours blend with mixing neighbours
constexpr uint32_t PARTICLE_DESTRUCTION_LISTENER = 1u << 9;
constexpr uint32_t PARTICLE_BARRIER = 1u << 10;        // with its partners, no particle passes between
constexpr uint32_t PARTICLE_STATIC_PRESSURE = 1u << 11; // pressure that holds a resting column up
constexpr uint32_t PARTICLE_REACTIVE = 1u << 12;       // bonds once with the particles it touches
constexpr uint32_t PARTICLE_REPULSIVE = 1u << 13;      // pushed away from other groups' particles
constexpr uint32_t PARTICLE_FIXTURE_CONTACT_LISTENER = 1u << 14;
constexpr uint32_t PARTICLE_PARTICLE_CONTACT_LISTENER = 1u << 15;
constexpr uint32_t PARTICLE_FIXTURE_CONTACT_FILTER = 1u << 16;
constexpr uint32_t PARTICLE_PARTICLE_CONTACT_FILTER = 1u << 17;
// Group flags.
constexpr uint32_t PARTICLE_GROUP_SOLID = 1u << 0;        // other particles are pushed out of it
constexpr uint32_t PARTICLE_GROUP_RIGID = 1u << 1;        // moves as one body
constexpr uint32_t PARTICLE_GROUP_CAN_BE_EMPTY = 1u << 2; // kept when its last particle goes
constexpr uint32_t PARTICLE_GROUP_WILL_BE_DESTROYED = 1u << 3; // goes at the next step, its particles stay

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
    // The depths of a solid group's particles hold for its present particles.
    bool m_DepthValid = false;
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

// Two neighbours bound at their distance when they were joined (spring and barrier particles).
struct PhysicsParticlePair {
    int32_t a, b;
    uint32_t flags;  // both particles' flags
    float strength;  // the weaker group's strength
    float distance;
};

// Three neighbours bound in the shape they had when joined (elastic particles): each one's
// place relative to their centre.
struct PhysicsParticleTriad {
    int32_t a, b, c;
    uint32_t flags;
    float strength;
    b2Vec2 pa, pb, pc;
};

// Two particles closer than a diameter.
struct PhysicsParticleContact {
    int32_t a, b;
    float weight;   // 1 at the same place, 0 a diameter apart
    b2Vec2 normal;  // from a to b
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
    // Touching spring and barrier particles are paired, elastic ones bound in triangles. Null,
    // with nothing made, when the shape is too large to fill (ParticleFill's limits).
    PhysicsParticleGroup* CreateGroup(const PhysicsParticleGroupDef& def);
    // b's particles join a's (kept contiguous) and are bound to them as in one group; b is
    // destroyed. Nothing when a is b.
    void JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b);
    // Marks the group and its particles; they go at the next step.
    void DestroyGroupParticles(PhysicsParticleGroup* group);
    PhysicsParticleGroupStats GroupStats(const PhysicsParticleGroup* group) const;

    // One step of dt seconds under the gravity: marked particles and groups to be destroyed
    // go, then the particles move.
    void Step(float dt, b2Vec2 gravity);

    int32_t Count() const { return static_cast<int32_t>(m_Positions.size()); }
    float ParticleMass() const;
    float Diameter() const { return 2.0f * m_Radius; }
    int32_t GroupCount() const { return static_cast<int32_t>(m_Groups.size()); }
    const std::vector<PhysicsParticlePair>& Pairs() const { return m_Pairs; }
    const std::vector<PhysicsParticleTriad>& Triads() const { return m_Triads; }
    // The pairs of touching particles the last step found.
    int32_t ContactCount() const { return static_cast<int32_t>(m_Contacts.size()); }
    // How deep the particle lies in its solid group (metres; 0 on its surface or outside one).
    float Depth(int32_t index) const;

    // Called when a group is destroyed (joined, emptied or marked to be destroyed).
    std::function<void(PhysicsParticleGroup*)> onGroupDestroyed;
    // Whether particles pass through the fixture, because another fixture in its place pushes
    // them out already (unset: none does). Sensors are always passed through.
    std::function<bool(b2Fixture*)> passesThrough;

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
    // Calls f on every array with one entry a particle.
    template <typename F> void ForEachBuffer(F&& f);
    void RemoveMarked();
    // Particle i goes to where order lists it; pairs and triads follow their particles.
    void Reorder(const std::vector<int32_t>& order);
    // Pairs and triads renumbered by newIndex (-1: the particle is gone, and so is the bond).
    void RenumberBonds(const std::vector<int32_t>& newIndex);
    // Each group's first index and count from the particles' groups.
    void RecountGroups();
    void DestroyGroup(PhysicsParticleGroup* group);

    // The neighbours among particles first .. last - 1: contacts of particles closer than a
    // diameter, and each one's weight (the sum of its contacts' weights).
    void FindContacts(int32_t first, int32_t last);
    // The particles in the grid cells that the box touches (of the grid of FindContacts over
    // all particles).
    void ParticlesInBox(const b2AABB& box, std::vector<int32_t>* found) const;
    // Bonds between particles first .. last - 1: pairs of touching pair-making particles and
    // triads of neighbouring elastic ones, those the filters let through.
    struct BondFilter {
        std::function<bool(int32_t)> necessary;
        std::function<bool(int32_t, int32_t)> pair;
        std::function<bool(int32_t, int32_t, int32_t)> triad;
    };
    void MakeBonds(int32_t first, int32_t last, const BondFilter& filter);
    void MakeTriads(int32_t first, int32_t last, const BondFilter& filter);
    bool CanBeBound(int32_t i) const;
    float StrengthOf(int32_t i) const;
    void BondReactiveParticles();
    void ComputeDepth(PhysicsParticleGroup* group);

    void SolveViscous();
    void SolveRepulsive(float dt);
    void SolvePowder(float dt);
    void SolveTensile(float dt);
    void SolveSolid(float dt);
    void SolveColourMixing();
    void SolveStaticPressure(float dt);
    void SolvePressureAndDamping(float dt);
    void SolveElastic(float dt);
    void SolveSpring(float dt);
    void LimitVelocity(float dt);
    void SolveBarrier(float dt);
    void SolveFixtures(float dt);
    void SolveRigid(float dt);
    // Adds the change to b's velocity and takes it from a's, half each (all of it to a movable
    // one beside a wall).
    void Share(int32_t a, int32_t b, b2Vec2 change);
    // Adds the change to b's velocity and takes it from a's (a wall particle keeps still).
    void Push(int32_t a, int32_t b, b2Vec2 change);
    // The flags of either particle of the contact.
    uint32_t Either(const PhysicsParticleContact& c) const;

    b2World* m_World;
    std::vector<uint8_t> m_Marked;
    std::vector<float> m_Depth;           // a solid group's particle's depth below its surface
    std::vector<float> m_StaticPressure;  // kept from step to step
    std::vector<std::unique_ptr<PhysicsParticleGroup>> m_Groups;
    std::vector<PhysicsParticlePair> m_Pairs;
    std::vector<PhysicsParticleTriad> m_Triads;
    uint32_t m_AllFlags = 0;  // every particle's flags or'ed, at this step

    // The grid of one diameter: (cell, index) sorted by cell, rows of y, x within a row.
    std::vector<std::pair<uint64_t, int32_t>> m_Proxies;
    std::vector<PhysicsParticleContact> m_Contacts;
    std::vector<float> m_Weight;
    std::vector<float> m_Scratch;
    std::vector<b2Vec2> m_ScratchVectors;
};
