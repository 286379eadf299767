// Worlds whose particles once ran away to non-finite places: a group of barrier springs resting
// on a floor while other particles (water, drops held by surface tension, a solid group) fall
// onto it and crowd between its particles. Stepped as a room steps them, every position and
// velocity stays finite and no particle goes faster than the speed limit lets it: a particle
// diameter a step, give or take what the floor pushes back.
#include <cmath>

#include "physics/tests/particles/ParticleBehaviourFixture.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

constexpr uint32_t kSpring = PARTICLE_SPRING, kTensile = PARTICLE_TENSILE, kBarrier = PARTICLE_BARRIER,
                   kColourMixing = PARTICLE_COLOUR_MIXING, kStaticPressure = PARTICLE_STATIC_PRESSURE;

struct GroupMade {
    uint32_t flags, groupFlags;
    float x, y, angle;  // pixels, degrees
    float vx, vy, turning;
    float strength;
    float circle;                // radius, or 0 for a box
    float halfWidth, halfHeight;  // the box
};

struct Scene {
    const char* name;
    float radius, density, damping;  // radius in pixels
    int32_t updateSpeed;              // steps a second
    std::vector<GroupMade> groups;
};

const Scene kScenes[] = {
    {"barrier springs under falling water", 3.45f, 2.6f, 1.0f, 30,
     {{kSpring | kBarrier, 0, 20, 140, -125.5f, 0, 0, 0, 0.16f, 0, 17, 62},
      {0, 0, 70, 0, -137.5f, 0, 0, 0, 1, 0, 73, 65}}},
    {"barrier springs under falling drops", 3.45f, 2.6f, 1.6f, 30,
     {{kSpring | kTensile | kBarrier, 0, 20, 140, -125.5f, 0, 0, 0, 0.16f, 0, 17, 62},
      {kTensile, 0, 70, 0, -137.5f, 0, 0, 0, 1, 0, 73, 65}}},
    {"fine barrier springs under falling drops", 2, 2.6f, 1, 30,
     {{kSpring | kTensile | kBarrier, 0, 20, 140, -125.5f, 0, 0, 0, 0.16f, 0, 17, 62},
      {kTensile, 0, 70, 0, -137.5f, 0, 0, 0, 1, 0, 73, 65}}},
    {"barrier springs, a solid drop and a mixing one, thrown", 3.453f, 2.638f, 1.638f, 21,
     {{kSpring | kTensile | kColourMixing | kBarrier, 0, 20.55f, 142.46f, -125.49f, 70.48f, 48.19f, -24.01f, 0.159f, 0, 16.77f, 62.06f},
      {kTensile | kBarrier | kStaticPressure, PARTICLE_GROUP_SOLID, -39.16f, 1.81f, 152.35f, 30.82f, 63.49f, 239.93f,
       1.347f, 61.43f, 0, 0},
      {kTensile | kColourMixing, 0, 71.77f, 129.61f, -139.71f, 44.05f, 12.52f, 160.31f, 0.428f, 0, 72.67f, 65.17f}}},
};

class ParticleStability : public ParticleBehaviour {
protected:
    // Makes the scene's world and steps it for 120 frames, checking every particle each frame.
    void StepAndCheck(const Scene& scene) {
        // Ten pixels a metre, gravity 10 m/s² down, a static floor 1,000 pixels wide at y 200.
        CPhysicsWorld* w = MakeWorld(0.1f, scene.updateSpeed, 0, 10);
        b2BodyDef floorDef;
        floorDef.position = {0.0f, 20.0f};
        b2PolygonShape floor;
        floor.SetAsBox(50.0f, 1.0f);
        w->World()->CreateBody(&floorDef)->CreateFixture(&floor, 0.0f);
        PhysicsParticleSystem& p = w->Particles();
        p.m_Radius = scene.radius * 0.1f;
        p.m_Density = scene.density;
        p.m_Damping = scene.damping;
        for (const GroupMade& g : scene.groups) {
            w->BeginParticleGroup(g.flags, g.groupFlags, g.x, g.y, g.angle, g.vx, g.vy, g.turning, 0xFFFFFF, 1, g.strength, 0);
            if (g.circle > 0) w->SetParticleGroupCircle(g.circle);
            else w->SetParticleGroupBox(g.halfWidth, g.halfHeight);
            ASSERT_GE(w->EndParticleGroup(), 0);
        }
        // A particle moves at most a diameter a step; the floor pushes one out by at most its
        // depth in the floor, which the limit keeps below a diameter and a half.
        const float step = 3.0f * p.Diameter();
        std::vector<b2Vec2> before = p.m_Positions;
        for (int frame = 0; frame < 120; ++frame) {
            w->Update(scene.updateSpeed, false);
            ASSERT_EQ(p.m_Positions.size(), before.size());
            for (size_t i = 0; i < before.size(); ++i) {
                const b2Vec2 at = p.m_Positions[i], v = p.m_Velocities[i];
                ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(v.x) && std::isfinite(v.y))
                    << "particle " << i << " at frame " << frame;
                ASSERT_LE(b2Distance(at, before[i]), step) << "particle " << i << " at frame " << frame;
            }
            before = p.m_Positions;
        }
    }
};

TEST_F(ParticleStability, CrowdedBarriersKeepEveryParticleFiniteAndWithinTheSpeedLimit) {
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        StepAndCheck(scene);
    }
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
