// A world's particles and groups in the room's units: the group table's slots, the pending
// group definition, deleting and the compaction at the next step, joining and emptying groups.
#include "physics/tests/PhysicsTest.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

class ParticleWorld : public PhysicsTest {
protected:
    int32_t BoxGroup(CPhysicsWorld* w, float x, float y, float half, uint32_t flags = 0, uint32_t groupFlags = 0) {
        w->BeginParticleGroup(flags, groupFlags, x, y, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
        w->SetParticleGroupBox(half, half);
        return w->EndParticleGroup();
    }
};

TEST_F(ParticleWorld, GroupSlotsGrowAndAreReused) {
    CPhysicsWorld* w = MakeWorld(0.1f);
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(BoxGroup(w, 100.0f * i, 0, 10), i);
        capacities.push_back(w->ParticleGroupCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 3, 3, 6, 6, 6, 10}));
    w->JoinParticleGroups(1, 4);
    EXPECT_EQ(w->ParticleGroup(4), nullptr);
    EXPECT_EQ(BoxGroup(w, 0, 500, 10), 4) << "a joined slot is reused";
    w->DeleteParticleGroup(2);
    EXPECT_EQ(BoxGroup(w, 0, 600, 10), 2) << "a deleted slot is reused";
    // Joining a group with itself does nothing.
    const int32_t before = w->ParticleGroup(3)->Count();
    w->JoinParticleGroups(3, 3);
    ASSERT_NE(w->ParticleGroup(3), nullptr);
    EXPECT_EQ(w->ParticleGroup(3)->Count(), before);
}

TEST_F(ParticleWorld, ThePendingDefinitionConvertsToMetres) {
    CPhysicsWorld* w = MakeWorld(0.1f);
    w->SetParticleGroupBox(0, 5);
    // A box of half extents 1 and 5 pixels (a half width of 0 stands for 1).
    ASSERT_EQ(w->PendingShape()->GetType(), b2Shape::e_polygon);
    const auto* box = static_cast<const b2PolygonShape*>(w->PendingShape());
    EXPECT_FLOAT_EQ(box->m_vertices[2].x, 0.1f);
    EXPECT_FLOAT_EQ(box->m_vertices[2].y, 0.5f);
    const int32_t slot = w->EndParticleGroup();
    ASSERT_GE(slot, 0);
    // Too small for the grid, the box is made all the same.
    w->BeginParticleGroup(1, 2, 50, 60, 90, 10, 20, 180, 0x204080, 0.5, 3, 7);
    const PhysicsParticleGroupDef& def = w->PendingGroup();
    EXPECT_FLOAT_EQ(def.position.x, 5.0f);
    EXPECT_FLOAT_EQ(def.angle, -PHYSICS_PI / 2);
    EXPECT_FLOAT_EQ(def.linearVelocity.y, 2.0f);
    EXPECT_FLOAT_EQ(def.angularVelocity, PHYSICS_PI);
    EXPECT_EQ(def.colour.r, 0x80);
    EXPECT_EQ(def.colour.b, 0x20);
    EXPECT_EQ(def.colour.a, 127);
    EXPECT_EQ(def.category, 7);

    // Polygons: fewer than 3 usable points make no group; points beyond 8 are ignored.
    w->SetParticleGroupPolygon();
    w->AddParticleGroupPoint(0, 0);
    w->AddParticleGroupPoint(100, 0);
    EXPECT_EQ(w->EndParticleGroup(), -1);
    w->AddParticleGroupPoint(100, 0.00001f);
    EXPECT_EQ(w->EndParticleGroup(), -1) << "a point on top of another is not usable";
    w->AddParticleGroupPoint(0, 100);
    const int32_t triangle = w->EndParticleGroup();
    ASSERT_GE(triangle, 0);
    EXPECT_GT(w->ParticleGroup(triangle)->Count(), 0);
    // No shape: an empty group.
    w->SetParticleGroupPolygon();
    w->SetParticleGroupCircle(0);
    EXPECT_GE(w->EndParticleGroup(), 0);
}

TEST_F(ParticleWorld, DeletedParticlesGoAtTheNextStepAndGroupsStayContiguous) {
    CPhysicsWorld* w = MakeWorld(0.1f, 60, 0, 0);
    PhysicsParticleSystem& p = w->Particles();
    const int32_t a = BoxGroup(w, 0, 0, 10);
    const int32_t loose = w->CreateParticle(0, 500, 500, 0, 0, 0, 1, 3);
    const int32_t b = BoxGroup(w, 1000, 0, 10);
    const int32_t countA = w->ParticleGroup(a)->Count(), countB = w->ParticleGroup(b)->Count();
    ASSERT_GT(countA, 1);
    EXPECT_EQ(loose, countA);
    w->DeleteParticle(0);
    w->DeleteParticle(loose);
    EXPECT_EQ(p.Count(), countA + 1 + countB) << "counted until the next step";
    w->Update(60, false);
    EXPECT_EQ(p.Count(), countA - 1 + countB);
    EXPECT_EQ(w->ParticleGroup(a)->First(), 0);
    EXPECT_EQ(w->ParticleGroup(b)->First(), countA - 1);
    // Joining moves b's particles right after a's.
    w->CreateParticle(0, 0, 500, 0, 0, 0, 1, 0);
    const int32_t c = BoxGroup(w, 2000, 0, 10);
    w->JoinParticleGroups(c, a);
    EXPECT_EQ(w->ParticleGroup(c)->Count(), 2 * countA - 1);
    for (int32_t i = w->ParticleGroup(c)->First(); i < w->ParticleGroup(c)->First() + w->ParticleGroup(c)->Count(); ++i)
        EXPECT_EQ(p.m_GroupOf[static_cast<size_t>(i)], w->ParticleGroup(c)) << i;
    // A group whose particles all go is destroyed, and its slot emptied.
    p.m_Flags[static_cast<size_t>(w->ParticleGroup(b)->First())] |= PARTICLE_ZOMBIE;
    for (int32_t i = w->ParticleGroup(b)->First(); i < w->ParticleGroup(b)->First() + countB; ++i) w->DeleteParticle(i);
    w->Update(60, false);
    EXPECT_EQ(w->ParticleGroup(b), nullptr);
    EXPECT_EQ(BoxGroup(w, 0, 0, 10), a) << "the first empty slot: the one left by the join";
    EXPECT_EQ(BoxGroup(w, 0, 0, 10), b);
}

TEST_F(ParticleWorld, FlagsBySlotIndexAndCategory) {
    CPhysicsWorld* w = MakeWorld(0.1f);
    const int32_t categories[] = {1, 2, 1};
    for (int32_t i = 0; i < 3; ++i) w->CreateParticle(0, 0, 100.0f * (i + 1), 0, 0, 0, 1, categories[i]);
    w->SetParticleCategoryFlags(1, 32);
    EXPECT_EQ(w->Particles().m_Flags, (std::vector<uint32_t>{32, 0, 32}));
    w->SetParticleCategoryFlags(0, 64);
    EXPECT_EQ(w->Particles().m_Flags, (std::vector<uint32_t>{64, 64, 64}));
    w->SetParticleFlags(1, 4);
    w->SetParticleFlags(3, 4);
    w->SetParticleFlags(-1, 4);
    EXPECT_EQ(w->Particles().m_Flags, (std::vector<uint32_t>{64, 4, 64}));
    // Deleting in shapes: a circle about the first, a box about the second.
    w->DeleteParticlesInCircle(0, 100, 5);
    w->DeleteParticlesInBox(0, 200, 5, 5);
    const float triangle[] = {-10, 290, 10, 290, 0, 310};
    w->DeleteParticlesInPolygon(triangle, 2);  // too few points: nothing
    w->Update(60, false);
    EXPECT_EQ(w->Particles().Count(), 1);
    w->DeleteParticlesInPolygon(triangle, 3);
    w->Update(60, false);
    EXPECT_EQ(w->Particles().Count(), 0);
}

TEST_F(ParticleWorld, AMaximumCountStopsNewParticles) {
    CPhysicsWorld* w = MakeWorld(0.1f);
    w->Particles().m_MaxCount = 2;
    EXPECT_EQ(w->CreateParticle(0, 0, 0, 0, 0, 0, 1, 0), 0);
    EXPECT_EQ(w->CreateParticle(0, 0, 0, 0, 0, 0, 1, 0), 1);
    EXPECT_EQ(w->CreateParticle(0, 0, 0, 0, 0, 0, 1, 0), -1);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
