// Particles bound to their neighbours when their group is made, set beside plain water in the
// same world: an elastic group takes its shape back after a push, spring pairs keep their
// distance, a reactive particle binds to what it touches, and a barrier stops fast particles
// passing between its particles.
#include "physics/tests/particles/ParticleBehaviourFixture.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

using ParticleBonds = ParticleBehaviour;

// Pushes the upper half of the group sideways (a shear), as a blow would.
void Shear(CPhysicsWorld* w, int32_t slot, float speed) {
    PhysicsParticleSystem& p = w->Particles();
    const PhysicsParticleGroup* g = w->ParticleGroup(slot);
    const float middle = p.GroupStats(g).centre.y;
    for (int32_t i = g->First(); i < g->First() + g->Count(); ++i)
        if (p.m_Positions[static_cast<size_t>(i)].y < middle) p.m_Velocities[static_cast<size_t>(i)].x += speed;
}

TEST_F(ParticleBonds, AnElasticGroupTakesItsShapeBackAfterAPush) {
    CPhysicsWorld* w = World();
    // 9 x 9 particles each.
    const int32_t elastic = Box(w, PARTICLE_ELASTIC, 0, 0, 0, 30, 30);
    const int32_t water = Box(w, PARTICLE_WATER, 0, 200, 0, 30, 30);
    ASSERT_EQ(w->ParticleGroup(elastic)->Count(), 81);
    // Two triangles a square of four neighbours.
    EXPECT_EQ(w->Particles().Triads().size(), 128u);
    EXPECT_TRUE(w->Particles().Pairs().empty()) << "elastic particles make no pairs";
    const std::vector<b2Vec2> elasticBefore = Positions(w, elastic), waterBefore = Positions(w, water);
    Shear(w, elastic, 4.0f);
    Shear(w, water, 4.0f);
    Steps(w, 180);
    // Distances within the elastic group are back within a hundredth of a diameter; the water
    // was torn apart by metres.
    EXPECT_LT(ShapeChange(elasticBefore, Positions(w, elastic)), 0.01f);
    EXPECT_GT(ShapeChange(waterBefore, Positions(w, water)), 2.0f);
}

TEST_F(ParticleBonds, ElasticGroupsAreBoundAlikeAnywhere) {
    CPhysicsWorld* w = World();
    // Across the edge of the grid the triangles are found in (96 m), and a hundred kilometres out.
    for (float x : {960.0f, 1.0e6f}) {
        const size_t before = w->Particles().Triads().size();
        Box(w, PARTICLE_ELASTIC, 0, x, 960, 30, 30);
        EXPECT_EQ(w->Particles().Triads().size(), before + 128u) << x;
    }
}

TEST_F(ParticleBonds, JoinedGroupsAreBoundWhereTheyTouch) {
    CPhysicsWorld* w = World();
    // Two columns of 5 springs side by side at the particles' spacing: 4 pairs in each.
    const int32_t left = Box(w, PARTICLE_SPRING, 0, 0, 0, 0, 15);
    const int32_t right = Box(w, PARTICLE_SPRING, 0, 7.5f, 0, 0, 15);
    ASSERT_EQ(w->Particles().Pairs().size(), 8u);
    w->JoinParticleGroups(left, right);
    EXPECT_EQ(w->Particles().Pairs().size(), 13u) << "a pair across for each row";
    for (const PhysicsParticlePair& pair : w->Particles().Pairs()) EXPECT_NEAR(pair.distance, 0.75f, 1e-5f);
}

TEST_F(ParticleBonds, SpringPairsKeepTheirDistance) {
    CPhysicsWorld* w = World();
    // Three particles in a row, 0.75 m apart: two pairs of neighbours.
    const int32_t spring = Box(w, PARTICLE_SPRING, 0, 0, 0, 7.5f, 0);
    const int32_t water = Box(w, PARTICLE_WATER, 0, 0, 100, 7.5f, 0);
    ASSERT_EQ(w->ParticleGroup(spring)->Count(), 3);
    ASSERT_EQ(w->Particles().Pairs().size(), 2u);
    EXPECT_NEAR(w->Particles().Pairs()[0].distance, 0.75f, 1e-5f);
    PhysicsParticleSystem& p = w->Particles();
    // The two ends pulled apart at 3 m/s each.
    for (int32_t slot : {spring, water}) {
        const PhysicsParticleGroup* g = w->ParticleGroup(slot);
        p.m_Velocities[static_cast<size_t>(g->First())].x = -3.0f;
        p.m_Velocities[static_cast<size_t>(g->First() + 2)].x = 3.0f;
    }
    Steps(w, 5);
    const std::vector<b2Vec2> stretched = Positions(w, spring);
    EXPECT_GT(b2Distance(stretched[0], stretched[1]), 0.75f + 0.01f) << "the pull stretches the pairs at first";
    Steps(w, 115);
    const std::vector<b2Vec2> s = Positions(w, spring), wa = Positions(w, water);
    EXPECT_NEAR(b2Distance(s[0], s[1]), 0.75f, 0.01f);
    EXPECT_NEAR(b2Distance(s[1], s[2]), 0.75f, 0.01f);
    EXPECT_GT(b2Distance(wa[0], wa[1]), 5.0f) << "water ends fly off at their speed";
}

TEST_F(ParticleBonds, AGroupsStrengthScalesItsBonds) {
    CPhysicsWorld* w = World();
    auto group = [&](float y, float strength) {
        w->BeginParticleGroup(PARTICLE_SPRING, 0, 0, y, 0, 0, 0, 0, 0xFFFFFF, 1, strength, 0);
        w->SetParticleGroupBox(7.5f, 0);
        return w->EndParticleGroup();
    };
    const int32_t strong = group(0, 1), weak = group(100, 0.1f);
    for (int32_t slot : {strong, weak}) {
        const PhysicsParticleGroup* g = w->ParticleGroup(slot);
        w->Particles().m_Velocities[static_cast<size_t>(g->First() + 2)].x = 3.0f;
    }
    Steps(w, 10);
    const std::vector<b2Vec2> s = Positions(w, strong), k = Positions(w, weak);
    EXPECT_NEAR(b2Distance(s[1], s[2]), 0.75f, 0.05f);
    EXPECT_GT(b2Distance(k[1], k[2]), 0.75f + 0.1f) << "a tenth of the strength gives way further";
}

TEST_F(ParticleBonds, AReactiveParticleBindsToTheSpringParticlesItTouches) {
    CPhysicsWorld* w = World();
    Box(w, PARTICLE_SPRING, 0, 0, 0, 15, 15);  // 5 x 5 particles, its right side at 1.5 m
    const size_t pairs = w->Particles().Pairs().size();
    // Each touches the group's right side (0.75 m from its particles) and drifts away at 1 m/s.
    const int32_t reactive = w->CreateParticle(PARTICLE_SPRING | PARTICLE_REACTIVE, 22.5f, 0, 10, 0, 0, 1, 0);
    const int32_t plain = w->CreateParticle(PARTICLE_SPRING, 22.5f, 15, 10, 0, 0, 1, 0);
    Steps(w, 1);
    const PhysicsParticleSystem& p = w->Particles();
    EXPECT_EQ(p.Pairs().size(), pairs + 1) << "one pair, with the particle it touches";
    EXPECT_EQ(p.m_Flags[static_cast<size_t>(reactive)], PARTICLE_SPRING) << "the reactive bit is spent";
    Steps(w, 119);
    EXPECT_LT(p.m_Positions[static_cast<size_t>(reactive)].x, 2.25f + 0.3f) << "held by its new pair";
    EXPECT_NEAR(p.m_Positions[static_cast<size_t>(plain)].x, 4.25f, 0.05f) << "2 s at 1 m/s";
}

TEST_F(ParticleBonds, ABarrierStopsFastParticlesPassingBetweenItsParticles) {
    CPhysicsWorld* w = World();
    // Two lines of still particles across the way, 0.75 m apart: one a barrier.
    Box(w, PARTICLE_WALL | PARTICLE_BARRIER, 0, 0, 0, 60, 0);
    Box(w, PARTICLE_WALL, 0, 300, 0, 60, 0);
    // Fast particles aimed between the lines' particles, at 60 m/s (a diameter a step).
    std::vector<int32_t> atBarrier, atWall;
    for (int i = -4; i < 4; ++i) {
        const float x = 3.75f + 7.5f * static_cast<float>(i);
        atBarrier.push_back(w->CreateParticle(0, x, -40, 0, 600, 0, 1, 0));
        atWall.push_back(w->CreateParticle(0, 300 + x, -40, 0, 600, 0, 1, 0));
    }
    Steps(w, 30);
    for (size_t k = 0; k < atBarrier.size(); ++k) {
        EXPECT_LT(w->Particles().m_Positions[static_cast<size_t>(atBarrier[k])].y, 0.0f) << "stopped by the barrier " << k;
        EXPECT_GT(w->Particles().m_Positions[static_cast<size_t>(atWall[k])].y, 0.0f) << "through the wall " << k;
    }
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
