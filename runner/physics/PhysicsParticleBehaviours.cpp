// What the behaviour bits and group flags do between neighbours: each a change of velocity
// over the contacts or bonds of this step. A push between two particles changes both by the
// same amount in opposite directions; a wall particle keeps still and its partner takes the
// push alone.
#include <algorithm>
#include <cmath>

#include "physics/PhysicsParticleSystem.h"

namespace {
namespace KW_LOCAL {

constexpr float kViscousStrength = 0.25f;
constexpr float kRepulsiveStrength = 1.0f;
constexpr float kPowderStrength = 0.5f;
constexpr float kMinPowderWeight = 0.25f;  // closer than the particles' spacing pushes apart
constexpr float kSurfaceTensionPressure = 0.2f;
constexpr float kSurfaceTensionNormal = 0.2f;
constexpr float kMaxParticleForce = 0.5f;
constexpr float kEjectionStrength = 0.5f;
constexpr int32_t kColourMixing = 128;  // of 512 a step to each side of the pair
constexpr float kStaticPressureStrength = 0.2f;
constexpr float kStaticPressureRelaxation = 0.2f;
constexpr int32_t kStaticPressureIterations = 8;
constexpr float kMaxPressure = 0.25f;
constexpr float kMinWeight = 1.0f;
constexpr float kElasticStrength = 0.25f;
constexpr float kSpringStrength = 0.25f;
constexpr float kBarrierCollisionTime = 2.5f;  // steps ahead that a barrier looks

}  // namespace KW_LOCAL
}  // namespace

void PhysicsParticleSystem::Push(int32_t a, int32_t b, b2Vec2 change) {
    if (!(m_Flags[static_cast<size_t>(a)] & PARTICLE_WALL)) m_Velocities[static_cast<size_t>(a)] -= change;
    if (!(m_Flags[static_cast<size_t>(b)] & PARTICLE_WALL)) m_Velocities[static_cast<size_t>(b)] += change;
}

uint32_t PhysicsParticleSystem::Either(const PhysicsParticleContact& c) const {
    return m_Flags[static_cast<size_t>(c.a)] | m_Flags[static_cast<size_t>(c.b)];
}

void PhysicsParticleSystem::SolveViscous() {
    // Neighbours take on each other's velocity.
    for (const PhysicsParticleContact& c : m_Contacts) {
        if (!(Either(c) & PARTICLE_VISCOUS)) continue;
        const b2Vec2 v = m_Velocities[static_cast<size_t>(c.b)] - m_Velocities[static_cast<size_t>(c.a)];
        Push(c.a, c.b, (-KW_LOCAL::kViscousStrength * c.weight) * v);
    }
}

void PhysicsParticleSystem::SolveRepulsive(float dt) {
    // Particles of different groups push apart whenever they touch.
    const float strength = KW_LOCAL::kRepulsiveStrength * Diameter() / dt;
    for (const PhysicsParticleContact& c : m_Contacts) {
        if (!(Either(c) & PARTICLE_REPULSIVE) || m_GroupOf[static_cast<size_t>(c.a)] == m_GroupOf[static_cast<size_t>(c.b)])
            continue;
        Push(c.a, c.b, (strength * c.weight) * c.normal);
    }
}

void PhysicsParticleSystem::SolvePowder(float dt) {
    using namespace KW_LOCAL;
    // Grains closer than their spacing push apart; they have no pressure.
    const float strength = kPowderStrength * Diameter() / dt;
    for (const PhysicsParticleContact& c : m_Contacts) {
        if (!(Either(c) & PARTICLE_POWDER) || c.weight <= kMinPowderWeight) continue;
        Push(c.a, c.b, (strength * (c.weight - kMinPowderWeight)) * c.normal);
    }
}

void PhysicsParticleSystem::SolveTensile(float dt) {
    using namespace KW_LOCAL;
    // Surface tension: a particle with fewer neighbours than one inside a drop (its weight
    // below two) is drawn to them, and the sum of its neighbours' directions (which points
    // out of the drop at its surface) is evened out.
    std::vector<b2Vec2>& outward = m_ScratchVectors;
    outward.assign(m_Positions.size(), b2Vec2(0.0f, 0.0f));
    for (const PhysicsParticleContact& c : m_Contacts) {
        if (!(Either(c) & PARTICLE_TENSILE)) continue;
        const b2Vec2 weighted = ((1.0f - c.weight) * c.weight) * c.normal;
        outward[static_cast<size_t>(c.a)] -= weighted;
        outward[static_cast<size_t>(c.b)] += weighted;
    }
    const float critical = Diameter() / dt;
    const float pressureStrength = kSurfaceTensionPressure * critical;
    const float normalStrength = kSurfaceTensionNormal * critical;
    const float maxChange = kMaxParticleForce * critical;
    for (const PhysicsParticleContact& c : m_Contacts) {
        if (!(Either(c) & PARTICLE_TENSILE)) continue;
        const size_t a = static_cast<size_t>(c.a), b = static_cast<size_t>(c.b);
        const float h = m_Weight[a] + m_Weight[b];
        const b2Vec2 s = outward[b] - outward[a];
        const float fn = std::min(pressureStrength * (h - 2.0f) + normalStrength * b2Dot(s, c.normal), maxChange) * c.weight;
        Push(c.a, c.b, fn * c.normal);
    }
}

float PhysicsParticleSystem::Depth(int32_t index) const {
    if (index < 0 || index >= Count()) return 0.0f;
    const PhysicsParticleGroup* g = m_GroupOf[static_cast<size_t>(index)];
    return g && (g->m_GroupFlags & PARTICLE_GROUP_SOLID) ? m_Depth[static_cast<size_t>(index)] : 0.0f;
}

void PhysicsParticleSystem::SolveSolid(float dt) {
    // A particle of another group inside a solid group is pushed out, the harder the deeper.
    const float strength = KW_LOCAL::kEjectionStrength / dt;
    for (const PhysicsParticleContact& c : m_Contacts) {
        if (m_GroupOf[static_cast<size_t>(c.a)] == m_GroupOf[static_cast<size_t>(c.b)]) continue;
        const float h = Depth(c.a) + Depth(c.b);
        if (h > 0.0f) Push(c.a, c.b, (strength * h * c.weight) * c.normal);
    }
}

void PhysicsParticleSystem::SolveColourMixing() {
    for (const PhysicsParticleContact& c : m_Contacts) {
        if (!(m_Flags[static_cast<size_t>(c.a)] & m_Flags[static_cast<size_t>(c.b)] & PARTICLE_COLOUR_MIXING)) continue;
        PhysicsParticleColour& ca = m_Colours[static_cast<size_t>(c.a)];
        PhysicsParticleColour& cb = m_Colours[static_cast<size_t>(c.b)];
        auto mix = [](uint8_t& x, uint8_t& y) {
            const int32_t d = (KW_LOCAL::kColourMixing * (static_cast<int32_t>(y) - static_cast<int32_t>(x))) / 512;
            x = static_cast<uint8_t>(x + d);
            y = static_cast<uint8_t>(y - d);
        };
        mix(ca.r, cb.r);
        mix(ca.g, cb.g);
        mix(ca.b, cb.b);
        mix(ca.a, cb.a);
    }
}

void PhysicsParticleSystem::SolveStaticPressure(float dt) {
    using namespace KW_LOCAL;
    // The pressure p of each static-pressure particle that balances its neighbours':
    //   sum over neighbours j of (p - p_j) w_j + relaxation p = per weight x (w - 1),
    // found by a few rounds of p = (sum of p_j w_j + per weight x (w - 1)) / (w + relaxation),
    // starting from the last step's.
    const float critical = Diameter() / dt;
    const float criticalPressure = m_Density * critical * critical;
    const float perWeight = kStaticPressureStrength * criticalPressure;
    const float maxPressure = kMaxPressure * criticalPressure;
    std::vector<float>& around = m_Scratch;
    const size_t n = m_Positions.size();
    for (int32_t t = 0; t < kStaticPressureIterations; ++t) {
        around.assign(n, 0.0f);
        for (const PhysicsParticleContact& c : m_Contacts) {
            if (!(Either(c) & PARTICLE_STATIC_PRESSURE)) continue;
            around[static_cast<size_t>(c.a)] += c.weight * m_StaticPressure[static_cast<size_t>(c.b)];
            around[static_cast<size_t>(c.b)] += c.weight * m_StaticPressure[static_cast<size_t>(c.a)];
        }
        for (size_t i = 0; i < n; ++i) {
            if (!(m_Flags[i] & PARTICLE_STATIC_PRESSURE)) {
                m_StaticPressure[i] = 0.0f;
                continue;
            }
            const float w = m_Weight[i];
            const float p = (around[i] + perWeight * (w - kMinWeight)) / (w + kStaticPressureRelaxation);
            m_StaticPressure[i] = std::clamp(p, 0.0f, maxPressure);
        }
    }
}

void PhysicsParticleSystem::SolveElastic(float dt) {
    // Each triad is drawn back towards its first shape, turned to fit where its particles are
    // about to go.
    const float strength = KW_LOCAL::kElasticStrength / dt;
    for (const PhysicsParticleTriad& t : m_Triads) {
        if (!(t.flags & PARTICLE_ELASTIC)) continue;
        const size_t a = static_cast<size_t>(t.a), b = static_cast<size_t>(t.b), c = static_cast<size_t>(t.c);
        b2Vec2 pa = m_Positions[a] + dt * m_Velocities[a];
        b2Vec2 pb = m_Positions[b] + dt * m_Velocities[b];
        b2Vec2 pc = m_Positions[c] + dt * m_Velocities[c];
        const b2Vec2 mid = (1.0f / 3.0f) * (pa + pb + pc);
        pa -= mid, pb -= mid, pc -= mid;
        b2Rot r;
        r.s = b2Cross(t.pa, pa) + b2Cross(t.pb, pb) + b2Cross(t.pc, pc);
        r.c = b2Dot(t.pa, pa) + b2Dot(t.pb, pb) + b2Dot(t.pc, pc);
        const float length = std::sqrt(r.s * r.s + r.c * r.c);
        if (!(length > 0.0f)) continue;
        r.s /= length, r.c /= length;
        const float k = strength * t.strength;
        auto pull = [&](size_t i, b2Vec2 shape, b2Vec2 at) {
            if (!(m_Flags[i] & PARTICLE_WALL)) m_Velocities[i] += k * (b2Mul(r, shape) - at);
        };
        pull(a, t.pa, pa);
        pull(b, t.pb, pb);
        pull(c, t.pc, pc);
    }
}

void PhysicsParticleSystem::SolveSpring(float dt) {
    // Each pair is drawn back towards its first distance, judged where it is about to go.
    const float strength = KW_LOCAL::kSpringStrength / dt;
    for (const PhysicsParticlePair& pair : m_Pairs) {
        if (!(pair.flags & PARTICLE_SPRING)) continue;
        const size_t a = static_cast<size_t>(pair.a), b = static_cast<size_t>(pair.b);
        const b2Vec2 d = (m_Positions[b] + dt * m_Velocities[b]) - (m_Positions[a] + dt * m_Velocities[a]);
        const float length = d.Length();
        if (!(length > 0.0f)) continue;
        Push(pair.a, pair.b, (strength * pair.strength * (pair.distance - length) / length) * d);
    }
}

void PhysicsParticleSystem::SolveBarrier(float dt) {
    // A particle of another group about to pass between the two of a barrier pair (within a
    // few steps) is given the barrier's velocity at the place where it would cross; the
    // barrier takes the opposite push once every pair has been looked at. Pushes taken at once
    // would feed the next pair's: a barrier that many particles meet in a step would gain speed
    // without end. Then the speed limit holds again.
    const float horizon = KW_LOCAL::kBarrierCollisionTime * dt;
    std::vector<b2Vec2>& taken = m_ScratchVectors;
    taken.assign(m_Positions.size(), b2Vec2(0.0f, 0.0f));
    std::vector<int32_t> near;
    for (const PhysicsParticlePair& pair : m_Pairs) {
        if (!(pair.flags & PARTICLE_BARRIER)) continue;
        const size_t a = static_cast<size_t>(pair.a), b = static_cast<size_t>(pair.b);
        const b2Vec2 pa = m_Positions[a], pb = m_Positions[b];
        const b2Vec2 va = m_Velocities[a], vb = m_Velocities[b];
        const b2Vec2 pba = pb - pa, vba = vb - va;
        b2AABB box;
        box.lowerBound = b2Min(pa, pb);
        box.upperBound = b2Max(pa, pb);
        // A particle may come from a diameter away within the steps looked ahead.
        const b2Vec2 reach(Diameter(), Diameter());
        box.lowerBound -= reach;
        box.upperBound += reach;
        ParticlesInBox(box, &near);
        for (const int32_t k : near) {
            const size_t c = static_cast<size_t>(k);
            if (m_GroupOf[c] == m_GroupOf[a] || m_GroupOf[c] == m_GroupOf[b] || (m_Flags[c] & PARTICLE_WALL)) continue;
            // When does c meet the line from a to b, and where along it (s of 0 at a, 1 at b)?
            //   (1 - s)(pa + va t) + s (pb + vb t) = pc + vc t
            const b2Vec2 pca = m_Positions[c] - pa, vca = m_Velocities[c] - va;
            const float e2 = b2Cross(vba, vca);
            const float e1 = b2Cross(pba, vca) - b2Cross(pca, vba);
            const float e0 = b2Cross(pba, pca);
            auto along = [&](float t) {
                const b2Vec2 qba = pba + t * vba, qca = pca + t * vca;
                const float squared = b2Dot(qba, qba);
                return squared > 0.0f ? b2Dot(qba, qca) / squared : -1.0f;
            };
            auto crosses = [&](float t, float* s) {
                if (!(t >= 0.0f && t < horizon)) return false;
                *s = along(t);
                return *s >= 0.0f && *s <= 1.0f;
            };
            float s = 0.0f;
            if (e2 == 0.0f) {
                if (e1 == 0.0f || !crosses(-e0 / e1, &s)) continue;
            } else {
                const float det = e1 * e1 - 4.0f * e0 * e2;
                if (det < 0.0f) continue;
                const float root = std::sqrt(det);
                float t1 = (-e1 - root) / (2.0f * e2), t2 = (-e1 + root) / (2.0f * e2);
                if (t1 > t2) std::swap(t1, t2);
                if (!crosses(t1, &s) && !crosses(t2, &s)) continue;
            }
            const b2Vec2 dv = va + s * vba - m_Velocities[c];
            m_Velocities[c] += dv;
            taken[a] -= (1.0f - s) * dv;
            taken[b] -= s * dv;
        }
    }
    for (size_t i = 0; i < m_Velocities.size(); ++i)
        if (!(m_Flags[i] & PARTICLE_WALL)) m_Velocities[i] += taken[i];
    LimitVelocity(dt);
}
