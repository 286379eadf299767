// Worlds of particles of one behaviour beside plain water in the same world: groups made as a
// game makes them (pixels, degrees; 10 pixels a metre, so particles are 7.5 pixels apart), and
// measures of where their particles went.
#pragma once
#include <cmath>
#include <vector>

#include "physics/tests/PhysicsTest.h"

namespace physics_test {

class ParticleBehaviour : public PhysicsTest {
protected:
    // A world without gravity unless asked for.
    CPhysicsWorld* World(float gravity = 0.0f) { return MakeWorld(0.1f, 60, 0, gravity); }
    // A box group about (x, y) of the half extents, moving at (vx, vy) and turning.
    int32_t Box(CPhysicsWorld* w, uint32_t flags, uint32_t groupFlags, float x, float y, float halfWidth,
                float halfHeight, float vx = 0, float vy = 0, float turning = 0) {
        w->BeginParticleGroup(flags, groupFlags, x, y, 0, vx, vy, turning, 0xFFFFFF, 1, 1, 0);
        w->SetParticleGroupBox(halfWidth, halfHeight);
        return w->EndParticleGroup();
    }
    int32_t Circle(CPhysicsWorld* w, uint32_t flags, uint32_t groupFlags, float x, float y, float radius,
                   float turning = 0) {
        w->BeginParticleGroup(flags, groupFlags, x, y, 0, 0, 0, turning, 0xFFFFFF, 1, 1, 0);
        w->SetParticleGroupCircle(radius);
        return w->EndParticleGroup();
    }
    static void Steps(CPhysicsWorld* w, int frames) {
        for (int i = 0; i < frames; ++i) w->Update(60, false);
    }
    // The positions (metres) of the group's particles.
    static std::vector<b2Vec2> Positions(CPhysicsWorld* w, int32_t slot) {
        const PhysicsParticleGroup* g = w->ParticleGroup(slot);
        const auto& all = w->Particles().m_Positions;
        return {all.begin() + g->First(), all.begin() + g->First() + g->Count()};
    }
    // How far, on average, the distances between the particles changed (metres): 0 when the
    // group kept its shape, whatever it moved or turned.
    static float ShapeChange(const std::vector<b2Vec2>& before, const std::vector<b2Vec2>& after) {
        double sum = 0;
        int64_t pairs = 0;
        for (size_t i = 0; i < before.size(); ++i)
            for (size_t j = i + 1; j < before.size(); ++j, ++pairs)
                sum += std::fabs(b2Distance(after[i], after[j]) - b2Distance(before[i], before[j]));
        return pairs ? static_cast<float>(sum / static_cast<double>(pairs)) : 0.0f;
    }
    // The root mean square distance of the particles from their centre (metres).
    static float Spread(const std::vector<b2Vec2>& at) {
        b2Vec2 centre(0, 0);
        for (b2Vec2 p : at) centre += p;
        centre *= 1.0f / static_cast<float>(at.size());
        double sum = 0;
        for (b2Vec2 p : at) sum += b2DistanceSquared(p, centre);
        return static_cast<float>(std::sqrt(sum / static_cast<double>(at.size())));
    }
};

}  // namespace physics_test
