// Behaviours that push between neighbours, each set beside plain water in the same world:
// tensile drops hold together, repulsive groups push apart, a solid group keeps others out,
// static pressure holds a resting column up, viscous particles move together, powder grains
// push apart, mixing colours blend; the listener and filter bits change nothing.
#include "physics/tests/particles/ParticleBehaviourFixture.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

using ParticleForces = ParticleBehaviour;

TEST_F(ParticleForces, TensileParticlesHoldASpinningDropTogether) {
    CPhysicsWorld* w = World();
    // Drops of 3 m radius turning a quarter turn a second.
    const int32_t tensile = Circle(w, PARTICLE_TENSILE, 0, 0, 0, 30, 90);
    const int32_t water = Circle(w, PARTICLE_WATER, 0, 300, 0, 30, 90);
    const float start = Spread(Positions(w, tensile));
    Steps(w, 180);
    EXPECT_LT(Spread(Positions(w, tensile)), start * 1.1f);
    EXPECT_GT(Spread(Positions(w, water)), start * 3.0f) << "water flies apart";
}

TEST_F(ParticleForces, RepulsiveGroupsPushApart) {
    CPhysicsWorld* w = World();
    // Two pairs of groups side by side, their facing particles at the particles' spacing.
    const int32_t r1 = Box(w, PARTICLE_REPULSIVE, 0, 0, 0, 15, 15);
    const int32_t r2 = Box(w, PARTICLE_REPULSIVE, 0, 37.5f, 0, 15, 15);
    const int32_t w1 = Box(w, PARTICLE_WATER, 0, 0, 200, 15, 15);
    const int32_t w2 = Box(w, PARTICLE_WATER, 0, 37.5f, 200, 15, 15);
    Steps(w, 60);
    auto gap = [&](int32_t a, int32_t b) {
        const PhysicsParticleSystem& p = w->Particles();
        return p.GroupStats(w->ParticleGroup(b)).centre.x - p.GroupStats(w->ParticleGroup(a)).centre.x;
    };
    EXPECT_GT(gap(r1, r2), 3.75f + 2.0f);
    EXPECT_NEAR(gap(w1, w2), 3.75f, 0.01f) << "water at its spacing stays";
}

TEST_F(ParticleForces, ASolidGroupKeepsOtherParticlesOut) {
    CPhysicsWorld* w = World();
    // Groups of 6 m x 6 m, each with a particle near its middle.
    const int32_t solid = Box(w, PARTICLE_WATER, PARTICLE_GROUP_SOLID, 0, 0, 30, 30);
    const int32_t plain = Box(w, PARTICLE_WATER, 0, 300, 0, 30, 30);
    const int32_t inSolid = w->CreateParticle(0, 2, 1, 0, 0, 0, 1, 0);
    const int32_t inPlain = w->CreateParticle(0, 302, 1, 0, 0, 0, 1, 0);
    Steps(w, 1);
    const PhysicsParticleGroup* s = w->ParticleGroup(solid);
    EXPECT_FLOAT_EQ(w->Particles().Depth(s->First() + 40), 3.0f) << "the middle of 9 x 9 is 4 spacings deep";
    EXPECT_FLOAT_EQ(w->Particles().Depth(s->First()), 0.0f) << "a corner is on the surface";
    Steps(w, 179);
    auto fromCentre = [&](int32_t i, int32_t slot) {
        const b2Vec2 d = w->Particles().m_Positions[static_cast<size_t>(i)] -
                         w->Particles().GroupStats(w->ParticleGroup(slot)).centre;
        return std::max(std::fabs(d.x), std::fabs(d.y));
    };
    EXPECT_GT(fromCentre(inSolid, solid), 2.9f) << "pushed out to the solid group's surface";
    EXPECT_LT(fromCentre(inPlain, plain), 1.5f) << "water keeps it inside";
}

TEST_F(ParticleForces, StaticPressureHoldsUpAColumn) {
    CPhysicsWorld* w = World(10.0f);
    // Two tanks 3 m wide inside on a floor whose top is at 10 m, each with a column of 3 x 13
    // particles whose bottom row rests on the floor: 9.5 m tall at their spacing.
    b2BodyDef def;
    b2Body* ground = w->World()->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(20.0f, 0.5f, {0.0f, 10.5f}, 0.0f);
    ground->CreateFixture(&box, 0.0f);
    for (float x : {-2.0f, 2.0f, 8.0f, 12.0f}) {
        box.SetAsBox(0.5f, 10.0f, {x, 0.0f}, 0.0f);
        ground->CreateFixture(&box, 0.0f);
    }
    const int32_t column = Box(w, PARTICLE_STATIC_PRESSURE, 0, 0, 45, 11.25f, 50);
    const int32_t water = Box(w, PARTICLE_WATER, 0, 100, 45, 11.25f, 50);
    ASSERT_EQ(w->ParticleGroup(column)->Count(), 39);
    auto height = [&](int32_t slot) {
        float top = 10.0f;
        for (b2Vec2 p : Positions(w, slot)) top = std::min(top, p.y);
        return 10.0f - top;
    };
    Steps(w, 300);
    const float columnSettled = height(column), waterSettled = height(water);
    Steps(w, 60);
    EXPECT_NEAR(height(column), columnSettled, 0.05f) << "settled";
    EXPECT_NEAR(height(water), waterSettled, 0.05f) << "settled";
    EXPECT_GT(columnSettled, waterSettled + 1.0f) << "water gives way under its own weight more";
}

TEST_F(ParticleForces, ViscousParticlesMoveTogether) {
    CPhysicsWorld* w = World();
    const int32_t viscous = Box(w, PARTICLE_VISCOUS, 0, 0, 0, 15, 15);
    const int32_t water = Box(w, PARTICLE_WATER, 0, 200, 0, 15, 15);
    PhysicsParticleSystem& p = w->Particles();
    // Every other particle set moving.
    for (int32_t slot : {viscous, water}) {
        const PhysicsParticleGroup* g = w->ParticleGroup(slot);
        for (int32_t i = g->First(); i < g->First() + g->Count(); i += 2) p.m_Velocities[static_cast<size_t>(i)].y = 2.0f;
    }
    Steps(w, 10);
    // The mean difference of a particle's velocity from its group's.
    auto unevenness = [&](int32_t slot) {
        const PhysicsParticleGroup* g = w->ParticleGroup(slot);
        const b2Vec2 mean = p.GroupStats(g).velocity;
        float sum = 0;
        for (int32_t i = g->First(); i < g->First() + g->Count(); ++i)
            sum += (p.m_Velocities[static_cast<size_t>(i)] - mean).Length();
        return sum / static_cast<float>(g->Count());
    };
    EXPECT_LT(unevenness(viscous), 0.5f * unevenness(water));
}

TEST_F(ParticleForces, PowderGrainsPushApart) {
    CPhysicsWorld* w = World();
    // Pairs 0.3 m apart: too few neighbours for water's pressure.
    const int32_t powder[2] = {w->CreateParticle(PARTICLE_POWDER, 0, 0, 0, 0, 0, 1, 0),
                               w->CreateParticle(PARTICLE_POWDER, 3, 0, 0, 0, 0, 1, 0)};
    const int32_t water[2] = {w->CreateParticle(0, 0, 100, 0, 0, 0, 1, 0), w->CreateParticle(0, 3, 100, 0, 0, 0, 1, 0)};
    Steps(w, 30);
    const auto& at = w->Particles().m_Positions;
    auto apart = [&at](const int32_t* pair) {
        return b2Distance(at[static_cast<size_t>(pair[0])], at[static_cast<size_t>(pair[1])]);
    };
    EXPECT_GT(apart(powder), 1.0f);
    EXPECT_NEAR(apart(water), 0.3f, 1e-4f);
}

TEST_F(ParticleForces, MixingColoursBlendWithMixingNeighboursOnly) {
    CPhysicsWorld* w = World();
    const uint32_t mixing = PARTICLE_COLOUR_MIXING;
    const int32_t red = w->CreateParticle(mixing, 0, 0, 0, 0, 0x0000FF, 1, 0);
    const int32_t blue = w->CreateParticle(mixing, 7.5f, 0, 0, 0, 0xFF0000, 1, 0);
    const int32_t plainRed = w->CreateParticle(0, 0, 100, 0, 0, 0x0000FF, 1, 0);
    const int32_t plainBlue = w->CreateParticle(mixing, 7.5f, 100, 0, 0, 0xFF0000, 1, 0);
    Steps(w, 1);
    const auto& colours = w->Particles().m_Colours;
    // A quarter of the difference moves each way in a step.
    EXPECT_EQ(colours[static_cast<size_t>(red)].r, 255 - 63);
    EXPECT_EQ(colours[static_cast<size_t>(red)].b, 63);
    EXPECT_EQ(colours[static_cast<size_t>(blue)].r, 63);
    Steps(w, 20);
    EXPECT_NEAR(colours[static_cast<size_t>(red)].r, colours[static_cast<size_t>(blue)].r, 4);
    EXPECT_EQ(colours[static_cast<size_t>(plainRed)].r, 255) << "mixing needs both";
    EXPECT_EQ(colours[static_cast<size_t>(plainBlue)].b, 255);
}

TEST_F(ParticleForces, ListenerAndFilterBitsMoveAsWater) {
    CPhysicsWorld* w = World(10.0f);
    const uint32_t bits = PARTICLE_DESTRUCTION_LISTENER | PARTICLE_FIXTURE_CONTACT_LISTENER |
                          PARTICLE_PARTICLE_CONTACT_LISTENER | PARTICLE_FIXTURE_CONTACT_FILTER |
                          PARTICLE_PARTICLE_CONTACT_FILTER;
    const int32_t flagged = Box(w, bits, 0, 0, 0, 15, 15, 10, 0, 30);
    const int32_t water = Box(w, PARTICLE_WATER, 0, 0, 200, 15, 15, 10, 0, 30);
    Steps(w, 60);
    const std::vector<b2Vec2> a = Positions(w, flagged), b = Positions(w, water);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-4f) << i;
        EXPECT_NEAR(a[i].y + 20.0f, b[i].y, 1e-4f) << i;
    }
    EXPECT_EQ(w->Particles().m_Flags[static_cast<size_t>(w->ParticleGroup(flagged)->First())], bits) << "kept";
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
