// One step of the particles: the neighbours found through a grid of one diameter, bonds made
// for reactive particles, gravity, the behaviours, pressure and damping, bonds, a speed limit
// of a diameter a step, barriers, collisions with the world's fixtures (pushed out, their
// approaching speed taken away, dynamic bodies pushed back), rigid groups moved as one, then
// the new positions.
#include <algorithm>
#include <cmath>

#include <box2d/b2_distance.h>

#include "physics/PhysicsParticleSystem.h"

namespace {
namespace KW_LOCAL {

// Pressure strengths, as fractions of what a particle can take in one step.
constexpr float kPressureStrength = 0.05f;
constexpr float kMaxPressure = 0.25f;
// The spacing of particles at rest, in diameters.
constexpr float kRestSpacing = 0.75f;

// A grid cell's coordinate, kept within a range that any neighbour's still fits.
uint32_t CellOf(float value) {
    const float cell = std::floor(value);
    const float bounded = cell >= -1.0e9f ? std::min(cell, 1.0e9f) : -1.0e9f;
    return static_cast<uint32_t>(static_cast<int32_t>(bounded)) ^ 0x80000000u;
}

uint64_t CellKey(uint32_t x, uint32_t y) { return (static_cast<uint64_t>(y) << 32) | x; }

class FixtureCollector final : public b2QueryCallback {
public:
    explicit FixtureCollector(const std::function<bool(b2Fixture*)>& passesThrough) : m_PassesThrough(passesThrough) {}
    bool ReportFixture(b2Fixture* fixture) override {
        if (!fixture->IsSensor() && !(m_PassesThrough && m_PassesThrough(fixture))) fixtures.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> fixtures;

private:
    const std::function<bool(b2Fixture*)>& m_PassesThrough;
};

// The distance from the fixture child's surface to the point (negative inside) and the
// outward normal there; false when the shape has no surface to push against.
bool Surface(const b2Fixture* fixture, int32 child, b2Vec2 p, float* distance, b2Vec2* normal) {
    const b2Shape* shape = fixture->GetShape();
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    b2DistanceInput input;
    input.proxyA.Set(shape, child);
    b2CircleShape point;
    point.m_radius = 0.0f;
    input.proxyB.Set(&point, 0);
    input.transformA = xf;
    input.transformB = b2Transform(p, b2Rot(0.0f));
    input.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    const float skin = shape->m_radius;
    if (output.distance > 10.0f * b2_epsilon) {
        *distance = output.distance - skin;
        *normal = (1.0f / output.distance) * (p - output.pointA);
        return true;
    }
    // On or inside the shape's core.
    if (shape->GetType() == b2Shape::e_polygon) {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        const b2Vec2 local = b2MulT(xf, p);
        float best = -FLT_MAX;
        int32 edge = 0;
        for (int32 i = 0; i < polygon->m_count; ++i) {
            const float s = b2Dot(polygon->m_normals[i], local - polygon->m_vertices[i]);
            if (s > best) best = s, edge = i;
        }
        *distance = best - skin;
        *normal = b2Mul(xf.q, polygon->m_normals[edge]);
        return true;
    }
    if (shape->GetType() == b2Shape::e_circle) {
        *distance = -skin;
        *normal = b2Vec2(0.0f, -1.0f);
        return true;
    }
    b2EdgeShape edge;
    if (shape->GetType() == b2Shape::e_chain) static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
    else edge = *static_cast<const b2EdgeShape*>(shape);
    b2Vec2 along = b2Mul(xf.q, edge.m_vertex2 - edge.m_vertex1);
    if (along.Normalize() < b2_epsilon) return false;
    *distance = -skin;
    *normal = b2Vec2(along.y, -along.x);
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

void PhysicsParticleSystem::Step(float dt, b2Vec2 gravity) {
    RemoveMarked();
    if (Count() == 0 || !(dt > 0.0f)) return;
    m_AllFlags = 0;
    for (uint32_t flags : m_Flags) m_AllFlags |= flags;
    FindContacts(0, Count());
    if (m_AllFlags & PARTICLE_REACTIVE) BondReactiveParticles();
    bool solid = false;
    for (auto& group : m_Groups) {
        if (!(group->m_GroupFlags & PARTICLE_GROUP_SOLID) || group->m_Count == 0) continue;
        solid = true;
        if (!group->m_DepthValid) ComputeDepth(group.get());
    }
    const b2Vec2 g = (dt * m_GravityScale) * gravity;
    for (size_t i = 0; i < m_Positions.size(); ++i) {
        if (m_Flags[i] & PARTICLE_WALL) m_Velocities[i].SetZero();
        else m_Velocities[i] += g;
    }
    if (m_AllFlags & PARTICLE_VISCOUS) SolveViscous();
    if (m_AllFlags & PARTICLE_REPULSIVE) SolveRepulsive(dt);
    if (m_AllFlags & PARTICLE_POWDER) SolvePowder(dt);
    if (m_AllFlags & PARTICLE_TENSILE) SolveTensile(dt);
    if (solid) SolveSolid(dt);
    if (m_AllFlags & PARTICLE_COLOUR_MIXING) SolveColourMixing();
    if (m_AllFlags & PARTICLE_STATIC_PRESSURE) SolveStaticPressure(dt);
    SolvePressureAndDamping(dt);
    // Bonds look at where the particles are about to go: as late as possible.
    if ((m_AllFlags & PARTICLE_ELASTIC) && !m_Triads.empty()) SolveElastic(dt);
    if ((m_AllFlags & PARTICLE_SPRING) && !m_Pairs.empty()) SolveSpring(dt);
    LimitVelocity(dt);
    if ((m_AllFlags & PARTICLE_BARRIER) && !m_Pairs.empty()) SolveBarrier(dt);
    SolveFixtures(dt);
    SolveRigid(dt);
    for (size_t i = 0; i < m_Positions.size(); ++i) {
        if (m_Flags[i] & PARTICLE_WALL) m_Velocities[i].SetZero();
        else m_Positions[i] += dt * m_Velocities[i];
    }
}

void PhysicsParticleSystem::FindContacts(int32_t first, int32_t last) {
    using namespace KW_LOCAL;
    m_Contacts.clear();
    m_Weight.assign(m_Positions.size(), 0.0f);
    m_Proxies.clear();
    const float diameter = Diameter();
    if (!(diameter > 0.0f)) return;
    const float inverse = 1.0f / diameter;
    for (int32_t i = std::max(first, 0); i < std::min(last, Count()); ++i) {
        const b2Vec2 p = m_Positions[static_cast<size_t>(i)];
        m_Proxies.push_back({CellKey(CellOf(p.x * inverse), CellOf(p.y * inverse)), i});
    }
    const size_t n = m_Proxies.size();
    std::sort(m_Proxies.begin(), m_Proxies.end());
    const float diameterSquared = diameter * diameter;
    auto test = [&](int32_t a, int32_t b) {
        const b2Vec2 d = m_Positions[static_cast<size_t>(b)] - m_Positions[static_cast<size_t>(a)];
        const float distanceSquared = b2Dot(d, d);
        if (distanceSquared >= diameterSquared) return;
        const float distance = std::sqrt(distanceSquared);
        const b2Vec2 normal = distance > b2_epsilon ? (1.0f / distance) * d : b2Vec2(0.0f, -1.0f);
        const float weight = 1.0f - distance * inverse;
        m_Contacts.push_back({a, b, weight, normal});
        m_Weight[static_cast<size_t>(a)] += weight;
        m_Weight[static_cast<size_t>(b)] += weight;
    };
    // Each particle meets the rest of its cell and the cell to its right, then the three cells
    // of the next row: every neighbouring pair once.
    size_t below = 0;
    for (size_t p = 0; p < n; ++p) {
        const uint64_t key = m_Proxies[p].first;
        const int32_t a = m_Proxies[p].second;
        for (size_t q = p + 1; q < n && m_Proxies[q].first <= key + 1; ++q) test(a, m_Proxies[q].second);
        const uint64_t nextRow = key + (uint64_t{1} << 32);
        while (below < n && m_Proxies[below].first < nextRow - 1) ++below;
        for (size_t q = below; q < n && m_Proxies[q].first <= nextRow + 1; ++q) test(a, m_Proxies[q].second);
    }
}

void PhysicsParticleSystem::ParticlesInBox(const b2AABB& box, std::vector<int32_t>* found) const {
    using namespace KW_LOCAL;
    found->clear();
    const float diameter = Diameter();
    if (!(diameter > 0.0f) || m_Proxies.size() != m_Positions.size()) return;
    const float inverse = 1.0f / diameter;
    const uint32_t x0 = CellOf(box.lowerBound.x * inverse), x1 = CellOf(box.upperBound.x * inverse);
    const uint32_t y0 = CellOf(box.lowerBound.y * inverse), y1 = CellOf(box.upperBound.y * inverse);
    if (y1 - y0 >= m_Proxies.size()) {
        // More rows than particles: look at each particle's cell instead.
        for (const auto& [key, index] : m_Proxies) {
            const uint32_t x = static_cast<uint32_t>(key), y = static_cast<uint32_t>(key >> 32);
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) found->push_back(index);
        }
        return;
    }
    for (uint32_t y = y0; y <= y1; ++y) {
        auto it = std::lower_bound(m_Proxies.begin(), m_Proxies.end(), std::make_pair(CellKey(x0, y), INT32_MIN));
        for (; it != m_Proxies.end() && it->first <= CellKey(x1, y); ++it) found->push_back(it->second);
    }
}

void PhysicsParticleSystem::Share(int32_t a, int32_t b, b2Vec2 change) {
    const bool ma = !(m_Flags[static_cast<size_t>(a)] & PARTICLE_WALL), mb = !(m_Flags[static_cast<size_t>(b)] & PARTICLE_WALL);
    if (!ma && !mb) return;
    const float part = ma && mb ? 0.5f : 1.0f;
    if (ma) m_Velocities[static_cast<size_t>(a)] -= part * change;
    if (mb) m_Velocities[static_cast<size_t>(b)] += part * change;
}

void PhysicsParticleSystem::SolvePressureAndDamping(float dt) {
    using namespace KW_LOCAL;
    const float diameter = Diameter();
    const size_t n = m_Positions.size();
    auto sameRigid = [this](const PhysicsParticleContact& c) {
        PhysicsParticleGroup* g = m_GroupOf[static_cast<size_t>(c.a)];
        return g && g == m_GroupOf[static_cast<size_t>(c.b)] && (g->m_GroupFlags & PARTICLE_GROUP_RIGID);
    };
    // Pressure from the weight of the neighbours; powder and tensile particles push apart
    // in their own ways.
    const float criticalVelocity = diameter / dt;
    const float criticalPressure = m_Density * criticalVelocity * criticalVelocity;
    const float pressurePerWeight = kPressureStrength * criticalPressure;
    const float maxPressure = kMaxPressure * criticalPressure;
    const float velocityPerPressure = dt / (m_Density * diameter);
    std::vector<float>& pressure = m_Scratch;
    pressure.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i)
        if (!(m_Flags[i] & (PARTICLE_POWDER | PARTICLE_TENSILE)))
            pressure[i] = std::clamp(pressurePerWeight * (m_Weight[i] - 1.0f), 0.0f, maxPressure);
    const bool staticPressure = (m_AllFlags & PARTICLE_STATIC_PRESSURE) != 0;

    for (const PhysicsParticleContact& c : m_Contacts) {
        if (sameRigid(c)) continue;
        const size_t a = static_cast<size_t>(c.a), b = static_cast<size_t>(c.b);
        // The push of the pressure, at most what takes the pair half way back to the grid's
        // spacing in this step (so that a splash does not gain speed); the static pressure of
        // a resting column on top.
        const float overlap = std::max(0.0f, kRestSpacing - (1.0f - c.weight)) * diameter;
        float push = std::min(velocityPerPressure * c.weight * (pressure[a] + pressure[b]), 0.5f * overlap / dt);
        if (staticPressure) push += velocityPerPressure * c.weight * (m_StaticPressure[a] + m_StaticPressure[b]);
        Share(c.a, c.b, push * c.normal);
        // Damping of approaching neighbours.
        const float vn = b2Dot(m_Velocities[b] - m_Velocities[a], c.normal);
        if (vn < 0.0f) {
            const float damping = std::max(m_Damping * c.weight, std::min(-m_Damping * vn, 0.5f));
            Share(c.a, c.b, (-damping * vn) * c.normal);
        }
    }
}

void PhysicsParticleSystem::LimitVelocity(float dt) {
    const float critical = Diameter() / dt;
    const float criticalSquared = critical * critical;
    for (b2Vec2& v : m_Velocities) {
        const float squared = b2Dot(v, v);
        if (std::isfinite(squared)) {
            if (squared > criticalSquared) v *= std::sqrt(criticalSquared / squared);
            continue;
        }
        // A speed whose square the float cannot hold: its direction, at the limit; a push
        // beyond the float's range keeps only its sign, and one without a direction stops.
        double x = v.x, y = v.y;
        if (std::isnan(x) || std::isnan(y)) x = y = 0.0;
        if (std::isinf(x) || std::isinf(y)) {
            x = std::isinf(x) ? std::copysign(1.0, x) : 0.0;
            y = std::isinf(y) ? std::copysign(1.0, y) : 0.0;
        }
        const double length = std::sqrt(x * x + y * y);
        if (length > 0.0) v.Set(static_cast<float>(x * critical / length), static_cast<float>(y * critical / length));
        else v.SetZero();
    }
}

void PhysicsParticleSystem::SolveFixtures(float dt) {
    if (!m_World || m_Positions.empty()) return;
    b2AABB all;
    all.lowerBound = all.upperBound = m_Positions[0];
    for (const b2Vec2& p : m_Positions) {
        all.lowerBound = b2Min(all.lowerBound, p);
        all.upperBound = b2Max(all.upperBound, p);
    }
    const b2Vec2 margin(m_Radius, m_Radius);
    all.lowerBound -= margin;
    all.upperBound += margin;
    KW_LOCAL::FixtureCollector collector(passesThrough);
    m_World->QueryAABB(&collector, all);
    const float mass = ParticleMass();
    const float inverseStep = 1.0f / dt;
    for (b2Fixture* fixture : collector.fixtures) {
        b2Body* body = fixture->GetBody();
        const bool pushBody = body->GetType() == b2_dynamicBody;
        for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
            b2AABB box = fixture->GetAABB(child);
            box.lowerBound -= margin;
            box.upperBound += margin;
            for (size_t i = 0; i < m_Positions.size(); ++i) {
                b2Vec2& p = m_Positions[i];
                if (p.x < box.lowerBound.x || p.x > box.upperBound.x || p.y < box.lowerBound.y || p.y > box.upperBound.y)
                    continue;
                if (m_Flags[i] & PARTICLE_WALL) continue;
                float distance = 0.0f;
                b2Vec2 normal;
                if (!KW_LOCAL::Surface(fixture, child, p, &distance, &normal) || distance >= m_Radius) continue;
                const float depth = m_Radius - distance;
                b2Vec2& v = m_Velocities[i];
                const float vn = b2Dot(v - body->GetLinearVelocityFromWorldPoint(p), normal);
                const b2Vec2 stop = vn < 0.0f ? (-vn) * normal : b2Vec2(0.0f, 0.0f);
                // Friction of the surface: the sliding speed loses up to friction x the stopped speed.
                const b2Vec2 relative = v - body->GetLinearVelocityFromWorldPoint(p);
                b2Vec2 sliding = relative - b2Dot(relative, normal) * normal;
                const float slide = sliding.Normalize();
                const float slowed = std::min(slide, fixture->GetFriction() * stop.Length());
                v += stop - slowed * sliding;
                PhysicsParticleGroup* group = m_GroupOf[i];
                if (group && (group->m_GroupFlags & PARTICLE_GROUP_RIGID)) {
                    // A rigid group is pushed out through its velocity, so that it stays whole.
                    v += (0.5f * depth * inverseStep) * normal;
                } else {
                    p += depth * normal;
                }
                if (pushBody && vn < 0.0f) body->ApplyLinearImpulse(-mass * (stop - slowed * sliding), p, true);
            }
        }
    }
}

void PhysicsParticleSystem::SolveRigid(float dt) {
    for (auto& group : m_Groups) {
        if (!(group->m_GroupFlags & PARTICLE_GROUP_RIGID) || group->m_Count == 0) continue;
        const PhysicsParticleGroupStats s = GroupStats(group.get());
        const b2Rot rotation(dt * s.angularVelocity);
        const b2Transform step(s.centre + dt * s.velocity - b2Mul(rotation, s.centre), rotation);
        group->m_Transform = b2Mul(step, group->m_Transform);
        const float inverseStep = 1.0f / dt;
        for (int32_t i = group->m_First; i < group->m_First + group->m_Count; ++i) {
            const b2Vec2 p = m_Positions[static_cast<size_t>(i)];
            if (!(m_Flags[static_cast<size_t>(i)] & PARTICLE_WALL))
                m_Velocities[static_cast<size_t>(i)] = inverseStep * (b2Mul(step, p) - p);
        }
    }
}
