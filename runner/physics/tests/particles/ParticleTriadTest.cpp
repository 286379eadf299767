// Elastic particles are bound in the same triads whatever the search costs: groups made elastic,
// and reactive particles bound at the first step, packed or spread over the world, get the
// triads of the reference search over whole tiles (TriadReference.h).
#include <random>
#include <tuple>
#include <vector>

#include "physics/tests/particles/ParticleBehaviourFixture.h"
#include "physics/tests/particles/TriadReference.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

// Both flags are needed: reactive makes a particle one the second test seeks triads for, and
// elastic on at least one corner is what lets the reference keep a triad.
constexpr uint32_t kReactiveElastic = PARTICLE_REACTIVE | PARTICLE_ELASTIC;

using ParticleTriads = ParticleBehaviour;

// Needs both lists in the same order, sorted by particle numbers, since entry i is held against
// entry i. The size check comes first so that expected[i] exists. Floats are compared with no
// tolerance, so a search that rounds differently fails. A failed ASSERT leaves this helper, not
// the test that called it.
void ExpectSameTriads(const std::vector<PhysicsParticleTriad>& made, const std::vector<PhysicsParticleTriad>& expected) {
    ASSERT_EQ(made.size(), expected.size());
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::tie(made[i].a, made[i].b, made[i].c), std::tie(expected[i].a, expected[i].b, expected[i].c));
        EXPECT_EQ(made[i].flags, expected[i].flags);
        EXPECT_EQ(made[i].strength, expected[i].strength);
        EXPECT_EQ(made[i].pa.x, expected[i].pa.x);
        EXPECT_EQ(made[i].pb.y, expected[i].pb.y);
        EXPECT_EQ(made[i].pc.x, expected[i].pc.x);
    }
}

// No step runs between making the group and the comparison, so the reference reads the positions
// the triads were made from. All of the system's triads are compared with those of this one group,
// so each case needs a world that starts with none.
TEST_F(ParticleTriads, ElasticGroupsAreBoundAsTheWholeTileSearchBindsThem) {
    struct Case {
        const char* name;
        float x, y, angle;
        float radius;                 // of a circle, or 0 for a box
        float halfWidth, halfHeight;  // of the box
    } cases[] = {
        {"a box at the origin", 0, 0, 0, 0, 30, 30},
        {"a turned box across a tile's edge", 958, 955, 33, 0, 120, 40},
        {"a circle far out", 1.0e5f, -2.5e4f, 0, 45, 0, 0},
        {"a long thin turned box", -300, 40, 71, 0, 200, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPhysicsWorld* w = World();
        w->BeginParticleGroup(PARTICLE_ELASTIC, 0, c.x, c.y, c.angle, 0, 0, 0, 0xFFFFFF, 1, 1.5f, 0);
        if (c.radius > 0) w->SetParticleGroupCircle(c.radius);
        else w->SetParticleGroupBox(c.halfWidth, c.halfHeight);
        const PhysicsParticleGroup* g = w->ParticleGroup(w->EndParticleGroup());
        ASSERT_NE(g, nullptr);
        const PhysicsParticleSystem& p = w->Particles();
        ExpectSameTriads(p.Triads(), ReferenceTriads(p, g->First(), g->First() + g->Count(), [](int32_t) { return true; }));
        // Two empty lists would also compare equal, so this makes sure the case bound something.
        EXPECT_FALSE(p.Triads().empty());
    }
}

// Reactive particles placed by the case, bound at the first step: the step's triads are the
// reference's of the particles where the step found them, beside those their groups had.
TEST_F(ParticleTriads, ReactiveParticlesAreBoundAsTheWholeTileSearchBindsThem) {
    struct Case {
        const char* name;
        bool alone;  // no particle near enough another to be bound
        void (*place)(CPhysicsWorld* w);
    } cases[] = {
        {"400 particles 1,000 pixels apart", true,
         [](CPhysicsWorld* w) {
             // A grid of 20 by 20: the remainder gives the column and the whole division the row,
             // so i = 45 goes to (5000, 2000).
             for (int i = 0; i < 400; ++i)
                 w->CreateParticle(kReactiveElastic, 1000.0f * (i % 20), 1000.0f * (i / 20), 0, 0, 0, 1, 0);
         }},
        {"400 particles 7 pixels apart", false,
         [](CPhysicsWorld* w) {
             for (int i = 0; i < 400; ++i) w->CreateParticle(kReactiveElastic, 7.0f * (i % 20), 7.0f * (i / 20), 0, 0, 0, 1, 0);
         }},
        {"clusters of two to four touching particles, far apart", false,
         [](CPhysicsWorld* w) {
             std::mt19937 random(7);
             std::uniform_real_distribution<float> far(-10000, 10000), near(-8, 8);
             for (int k = 0; k < 60; ++k) {
                 const float x = far(random), y = far(random);
                 // k % 3 runs 0, 1, 2, so clusters have 2, 3 and 4 particles in turn; one of 2 is
                 // too small for a triad of its own.
                 for (int j = 0; j < 2 + k % 3; ++j)
                     w->CreateParticle(kReactiveElastic, x + near(random), y + near(random), 0, 0, 0, 1, 0);
             }
         }},
        {"a cloud, some of it reactive", false,
         [](CPhysicsWorld* w) {
             std::mt19937 random(11);
             std::uniform_real_distribution<float> at(0, 150);
             // Particles 0, 3, 6 and so on are elastic but not reactive, so three of them alone
             // make no triad, while one of them beside a reactive one may.
             for (int i = 0; i < 300; ++i)
                 w->CreateParticle(i % 3 ? kReactiveElastic : PARTICLE_ELASTIC, 500 + at(random), at(random), 0, 0, 0, 1, 0);
         }},
        {"groups that have tumbled for a second, then made reactive", false,
         [](CPhysicsWorld* w) {
             for (int k = 0; k < 3; ++k) {
                 w->BeginParticleGroup(k == 1 ? PARTICLE_TENSILE : 0, 0, 60.0f * k, 20.0f * k, 20.0f * k, 30, -20, 90,
                                       0xFFFFFF, 1, 1, 0);
                 if (k == 2) w->SetParticleGroupCircle(35);
                 else w->SetParticleGroupBox(40, 15);
                 w->EndParticleGroup();
             }
             // Water through them.
             w->BeginParticleGroup(0, 0, 60, 0, 0, -50, 10, 0, 0xFFFFFF, 1, 1, 0);
             w->SetParticleGroupBox(25, 25);
             const int32_t water = w->EndParticleGroup();
             // No group is elastic yet, so a second of tumbling can disorder the particles while
             // the list of triads stays empty, as the test asserts before its own step.
             for (int frame = 0; frame < 60; ++frame) w->Update(60, false);
             PhysicsParticleSystem& p = w->Particles();
             const PhysicsParticleGroup* g = w->ParticleGroup(water);
             for (int32_t i = 0; i < p.Count(); ++i) {
                 const bool inWater = i >= g->First() && i < g->First() + g->Count();
                 // Water gains no flag; of the others every fourth by index is made elastic alone
                 // and the rest reactive too. Or-ing keeps flags already set, such as the tensile
                 // one of the middle group.
                 p.m_Flags[static_cast<size_t>(i)] |= inWater ? 0 : i % 4 ? kReactiveElastic : PARTICLE_ELASTIC;
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPhysicsWorld* w = World();
        c.place(w);
        PhysicsParticleSystem& p = w->Particles();
        ASSERT_TRUE(p.Triads().empty());
        // Taken before the step, because the step moves the particles and the reference reads
        // positions and flags as they stand.
        const std::vector<PhysicsParticleTriad> expected = ReferenceTriads(
            p, 0, p.Count(), [&p](int32_t i) { return (p.m_Flags[static_cast<size_t>(i)] & PARTICLE_REACTIVE) != 0; });
        // Holds each case to its description: particles set apart must give no triads, the others
        // at least one.
        EXPECT_EQ(expected.empty(), c.alone) << expected.size();
        p.Step(1.0f / 60.0f, {0.0f, 0.0f});
        ExpectSameTriads(p.Triads(), expected);
    }
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
