// What a group's flags decide about its life: a group that may be empty stays when its last
// particle goes, a group marked to be destroyed goes at the next step and leaves its particles,
// and zombie particles go at the next step.
#include "physics/tests/particles/ParticleBehaviourFixture.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

using ParticleGroupFlags = ParticleBehaviour;

TEST_F(ParticleGroupFlags, AGroupThatMayBeEmptyOutlivesItsParticles) {
    CPhysicsWorld* w = World();
    const int32_t kept = Box(w, 0, PARTICLE_GROUP_CAN_BE_EMPTY, 0, 0, 10, 10);
    const int32_t plain = Box(w, 0, 0, 200, 0, 10, 10);
    // Every particle deleted one by one.
    for (int32_t i = 0; i < w->Particles().Count(); ++i) w->DeleteParticle(i);
    Steps(w, 1);
    EXPECT_EQ(w->Particles().Count(), 0);
    ASSERT_NE(w->ParticleGroup(kept), nullptr);
    EXPECT_EQ(w->ParticleGroup(kept)->Count(), 0);
    EXPECT_EQ(w->ParticleGroup(plain), nullptr);
    // Joined by another group, it takes on the other's particles.
    const int32_t more = Box(w, 0, 0, 0, 0, 10, 10);
    const int32_t count = w->ParticleGroup(more)->Count();
    w->JoinParticleGroups(kept, more);
    EXPECT_EQ(w->ParticleGroup(kept)->Count(), count);
    // Deleted by the game, it goes with its particles all the same.
    EXPECT_EQ(w->Particles().GroupCount(), 1);
    w->DeleteParticleGroup(kept);
    Steps(w, 1);
    EXPECT_EQ(w->Particles().Count(), 0);
    EXPECT_EQ(w->Particles().GroupCount(), 0);
}

TEST_F(ParticleGroupFlags, AGroupMarkedToBeDestroyedGoesAtTheNextStepAndLeavesItsParticles) {
    CPhysicsWorld* w = World();
    const int32_t marked = Box(w, 0, PARTICLE_GROUP_WILL_BE_DESTROYED, 0, 0, 10, 10);
    const int32_t later = Box(w, 0, 0, 200, 0, 10, 10);
    const int32_t count = w->Particles().Count();
    EXPECT_NE(w->ParticleGroup(marked), nullptr) << "until the step";
    Steps(w, 1);
    EXPECT_EQ(w->ParticleGroup(marked), nullptr);
    EXPECT_EQ(w->Particles().Count(), count);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(w->Particles().m_GroupOf[static_cast<size_t>(i)] == nullptr, i < count / 2) << i;
    // The flag set later does the same; the freed slots are used again.
    w->ParticleGroup(later)->m_GroupFlags = PARTICLE_GROUP_WILL_BE_DESTROYED;
    Steps(w, 1);
    EXPECT_EQ(w->ParticleGroup(later), nullptr);
    EXPECT_EQ(Box(w, 0, 0, 400, 0, 10, 10), 0);
}

TEST_F(ParticleGroupFlags, ZombieParticlesGoAtTheNextStep) {
    CPhysicsWorld* w = World();
    const int32_t group = Box(w, 0, 0, 0, 0, 10, 10);
    const int32_t count = w->ParticleGroup(group)->Count();
    w->CreateParticle(PARTICLE_ZOMBIE | PARTICLE_WALL, 100, 0, 0, 0, 0, 1, 0);
    w->SetParticleFlags(0, PARTICLE_ZOMBIE);
    EXPECT_EQ(w->Particles().Count(), count + 1);
    Steps(w, 1);
    EXPECT_EQ(w->Particles().Count(), count - 1);
    EXPECT_EQ(w->ParticleGroup(group)->Count(), count - 1);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
