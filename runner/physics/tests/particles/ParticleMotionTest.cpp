// How particles move: water settling on a static box, walls that never move, rigid groups
// falling as one body, and dynamic bodies pushed by the particles they stop.
#include <cmath>

#include "physics/tests/PhysicsTest.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

class ParticleMotion : public PhysicsTest {
protected:
    // A box body of the half extents (metres) about the position.
    b2Body* BoxBody(CPhysicsWorld* w, b2BodyType type, b2Vec2 position, float halfWidth, float halfHeight) {
        b2BodyDef def;
        def.type = type;
        def.position = position;
        b2Body* body = w->World()->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight);
        body->CreateFixture(&box, 1.0f);
        return body;
    }
    void Steps(CPhysicsWorld* w, int frames) {
        for (int i = 0; i < frames; ++i) w->Update(60, false);
    }
};

TEST_F(ParticleMotion, WaterSettlesOnAStaticBox) {
    CPhysicsWorld* w = MakeWorld(0.1f);
    BoxBody(w, b2_staticBody, {0.0f, 10.0f}, 20.0f, 1.0f);  // top at 9 m
    w->BeginParticleGroup(0, 0, 0, 40, 0, 0, 0, 0, 0xFF0000, 1, 1, 0);
    w->SetParticleGroupBox(20, 20);  // 4 m x 4 m of water about (0, 4) m
    ASSERT_GE(w->EndParticleGroup(), 0);
    const PhysicsParticleSystem& p = w->Particles();
    ASSERT_GT(p.Count(), 20);
    Steps(w, 300);
    float fastest = 0.0f;
    for (int32_t i = 0; i < p.Count(); ++i) {
        const b2Vec2 at = p.m_Positions[static_cast<size_t>(i)];
        EXPECT_LT(at.y, 9.0f - 0.4f) << "particle " << i << " on the box, not in or below it";
        EXPECT_LT(std::fabs(at.x), 20.0f);
        fastest = std::max(fastest, p.m_Velocities[static_cast<size_t>(i)].Length());
    }
    EXPECT_LT(fastest, 0.5f) << "settled";
}

TEST_F(ParticleMotion, WallParticlesNeverMove) {
    CPhysicsWorld* w = MakeWorld(0.1f);
    const int32_t wall = w->CreateParticle(PARTICLE_WALL, 0, 50, 10, 0, 0, 1, 0);
    const int32_t water = w->CreateParticle(0, 0, 45, 0, 0, 0, 1, 0);  // half a diameter above
    Steps(w, 60);
    const PhysicsParticleSystem& p = w->Particles();
    EXPECT_EQ(p.m_Positions[static_cast<size_t>(wall)], b2Vec2(0.0f, 5.0f));
    EXPECT_LT(p.m_Positions[static_cast<size_t>(water)].y, 5.0f) << "water rests on the wall";
    EXPECT_GT(p.m_Positions[static_cast<size_t>(water)].y, 3.0f);
}

TEST_F(ParticleMotion, ARigidGroupFallsAsOneWithItsAngleFollowing) {
    CPhysicsWorld* w = MakeWorld(0.1f);
    w->BeginParticleGroup(0, PARTICLE_GROUP_RIGID, 0, 0, 0, 0, 0, 90, 0, 1, 1, 0);
    w->SetParticleGroupBox(20, 10);
    const int32_t slot = w->EndParticleGroup();
    const PhysicsParticleGroup* group = w->ParticleGroup(slot);
    ASSERT_NE(group, nullptr);
    const PhysicsParticleSystem& p = w->Particles();
    const std::vector<b2Vec2> start = p.m_Positions;
    Steps(w, 30);
    // Distances within the group are kept.
    for (size_t i = 1; i < start.size(); ++i)
        EXPECT_NEAR(b2Distance(p.m_Positions[i], p.m_Positions[0]), b2Distance(start[i], start[0]), 1e-3f) << i;
    EXPECT_NEAR(group->m_Transform.q.GetAngle(), 0.5f * PHYSICS_PI / 2, 0.02f) << "a quarter turn a second for half a second";
    const PhysicsParticleGroupStats s = w->Particles().GroupStats(group);
    EXPECT_NEAR(s.velocity.y, 5.0f, 0.1f);
    EXPECT_NEAR(s.angularVelocity, PHYSICS_PI / 2, 0.02f);
    // The particles turned with the group: each one's place is the transform of where it began.
    const b2Transform& t = group->m_Transform;
    for (size_t i = 0; i < start.size(); ++i) {
        const b2Vec2 expected = b2Mul(t, start[i]);
        EXPECT_NEAR(p.m_Positions[i].x, expected.x, 1e-2f);
        EXPECT_NEAR(p.m_Positions[i].y, expected.y, 1e-2f);
    }
}

TEST_F(ParticleMotion, ParticlesPushDynamicBodies) {
    CPhysicsWorld* w = MakeWorld(0.1f, 60, 0, 0);
    b2Body* body = BoxBody(w, b2_dynamicBody, {5.0f, 0.0f}, 1.0f, 1.0f);
    for (int i = 0; i < 3; ++i) w->CreateParticle(0, 0, -5.0f + 5.0f * i, 100, 0, 0, 1, 0);  // 10 m/s to the right
    Steps(w, 60);
    EXPECT_GT(body->GetLinearVelocity().x, 0.1f);
    const float face = body->GetPosition().x - 1.0f;
    for (const b2Vec2& at : w->Particles().m_Positions) EXPECT_LT(at.x, face - 0.4f) << "none went into the body";
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
