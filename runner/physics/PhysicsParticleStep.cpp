// One step of the particles: gravity, the neighbours' pressure, damping and behaviours through a
// grid of one diameter, collisions with the world's fixtures (pushed out, their approaching speed
// taken away, dynamic bodies pushed back), rigid groups moved as one, then the new positions.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <box2d/b2_distance.h>

#include "physics/PhysicsParticleSystem.h"

namespace {

struct Contact {
    int32_t a, b;
    float weight;  // 1 at the same place, 0 a diameter apart
    b2Vec2 normal; // from a to b
};

int64_t CellKey(int32_t x, int32_t y) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(y); }

// Pressure and behaviour strengths, as fractions of what a particle can take in one step.
constexpr float kPressureStrength = 0.05f;
constexpr float kMaxPressure = 0.25f;
constexpr float kViscousStrength = 0.25f;
constexpr float kPowderStrength = 0.5f;
constexpr float kColourMixing = 0.5f;
constexpr float kMinPowderWeight = 0.25f;
// The spacing of particles at rest, in diameters.
constexpr float kRestSpacing = 0.75f;

class FixtureCollector final : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override {
        if (!fixture->IsSensor()) fixtures.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> fixtures;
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

}  // namespace

void PhysicsParticleSystem::Step(float dt, b2Vec2 gravity) {
    RemoveMarked();
    if (Count() == 0 || !(dt > 0.0f)) return;
    const b2Vec2 g = (dt * m_GravityScale) * gravity;
    for (size_t i = 0; i < m_Positions.size(); ++i) {
        if (m_Flags[i] & PARTICLE_WALL) m_Velocities[i].SetZero();
        else m_Velocities[i] += g;
    }
    SolveNeighbours(dt);
    SolveFixtures(dt);
    SolveRigid(dt);
    for (size_t i = 0; i < m_Positions.size(); ++i) {
        if (m_Flags[i] & PARTICLE_WALL) m_Velocities[i].SetZero();
        else m_Positions[i] += dt * m_Velocities[i];
    }
}

void PhysicsParticleSystem::SolveNeighbours(float dt) {
    const float diameter = Diameter();
    if (!(diameter > 0.0f)) return;
    const float inverse = 1.0f / diameter;
    const size_t n = m_Positions.size();
    // Cells of one diameter: each particle is listed in its cell.
    std::unordered_map<int64_t, int32_t> head;
    head.reserve(n);
    std::vector<int32_t> next(n, -1);
    std::vector<std::pair<int32_t, int32_t>> cell(n);
    for (size_t i = 0; i < n; ++i) {
        const int32_t cx = static_cast<int32_t>(std::floor(m_Positions[i].x * inverse));
        const int32_t cy = static_cast<int32_t>(std::floor(m_Positions[i].y * inverse));
        cell[i] = {cx, cy};
        auto [it, made] = head.try_emplace(CellKey(cx, cy), static_cast<int32_t>(i));
        if (!made) {
            next[i] = it->second;
            it->second = static_cast<int32_t>(i);
        }
    }
    std::vector<Contact> contacts;
    contacts.reserve(n * 4);
    for (size_t i = 0; i < n; ++i) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                auto found = head.find(CellKey(cell[i].first + dx, cell[i].second + dy));
                if (found == head.end()) continue;
                for (int32_t j = found->second; j >= 0; j = next[static_cast<size_t>(j)]) {
                    if (static_cast<size_t>(j) <= i) continue;
                    const b2Vec2 d = m_Positions[static_cast<size_t>(j)] - m_Positions[i];
                    const float distanceSquared = b2Dot(d, d);
                    if (distanceSquared >= diameter * diameter) continue;
                    const float distance = std::sqrt(distanceSquared);
                    const b2Vec2 normal = distance > b2_epsilon ? (1.0f / distance) * d : b2Vec2(0.0f, -1.0f);
                    contacts.push_back({static_cast<int32_t>(i), j, 1.0f - distance * inverse, normal});
                }
            }
        }
    }

    auto movable = [this](int32_t i) { return !(m_Flags[static_cast<size_t>(i)] & PARTICLE_WALL); };
    auto sameRigid = [this](const Contact& c) {
        PhysicsParticleGroup* g = m_GroupOf[static_cast<size_t>(c.a)];
        return g && g == m_GroupOf[static_cast<size_t>(c.b)] && (g->m_GroupFlags & PARTICLE_GROUP_RIGID);
    };
    // A change of velocity along which the two separate, shared by them (all of it to a movable
    // one beside a wall).
    auto share = [&](const Contact& c, b2Vec2 change) {
        const bool ma = movable(c.a), mb = movable(c.b);
        if (!ma && !mb) return;
        const float part = ma && mb ? 0.5f : 1.0f;
        if (ma) m_Velocities[static_cast<size_t>(c.a)] -= part * change;
        if (mb) m_Velocities[static_cast<size_t>(c.b)] += part * change;
    };

    // Pressure from the weight of the neighbours.
    std::vector<float> weight(n, 0.0f);
    for (const Contact& c : contacts) {
        weight[static_cast<size_t>(c.a)] += c.weight;
        weight[static_cast<size_t>(c.b)] += c.weight;
    }
    const float criticalVelocity = diameter / dt;
    const float criticalPressure = m_Density * criticalVelocity * criticalVelocity;
    const float pressurePerWeight = kPressureStrength * criticalPressure;
    const float maxPressure = kMaxPressure * criticalPressure;
    const float velocityPerPressure = dt / (m_Density * diameter);
    std::vector<float> pressure(n, 0.0f);
    for (size_t i = 0; i < n; ++i)
        if (!(m_Flags[i] & PARTICLE_POWDER))
            pressure[i] = std::clamp(pressurePerWeight * (weight[i] - 1.0f), 0.0f, maxPressure);

    for (const Contact& c : contacts) {
        if (sameRigid(c)) continue;
        const size_t a = static_cast<size_t>(c.a), b = static_cast<size_t>(c.b);
        const uint32_t either = m_Flags[a] | m_Flags[b];
        // The push of the pressure, at most what takes the pair half way back to the grid's
        // spacing in this step (so that a splash does not gain speed).
        const float overlap = std::max(0.0f, kRestSpacing - (1.0f - c.weight)) * diameter;
        const float push = std::min(velocityPerPressure * c.weight * (pressure[a] + pressure[b]), 0.5f * overlap / dt);
        share(c, push * c.normal);
        // Damping of approaching neighbours.
        const float vn = b2Dot(m_Velocities[b] - m_Velocities[a], c.normal);
        if (vn < 0.0f) {
            const float damping = std::max(m_Damping * c.weight, std::min(-m_Damping * vn, 0.5f));
            share(c, (-damping * vn) * c.normal);
        }
        if (either & PARTICLE_VISCOUS) share(c, (-kViscousStrength * c.weight) * (m_Velocities[b] - m_Velocities[a]));
        if ((either & PARTICLE_POWDER) && c.weight > kMinPowderWeight)
            share(c, (kPowderStrength * criticalVelocity * (c.weight - kMinPowderWeight)) * c.normal);
        if ((m_Flags[a] & m_Flags[b] & PARTICLE_COLOUR_MIXING) != 0) {
            PhysicsParticleColour& ca = m_Colours[a];
            PhysicsParticleColour& cb = m_Colours[b];
            auto mix = [](uint8_t& x, uint8_t& y) {
                const int32_t d = static_cast<int32_t>((y - x) * kColourMixing * 0.5f);
                x = static_cast<uint8_t>(x + d);
                y = static_cast<uint8_t>(y - d);
            };
            mix(ca.r, cb.r);
            mix(ca.g, cb.g);
            mix(ca.b, cb.b);
            mix(ca.a, cb.a);
        }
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
    FixtureCollector collector;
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
                if (!Surface(fixture, child, p, &distance, &normal) || distance >= m_Radius) continue;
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
