#include "physics/PhysicsParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace {

// Grid spacing of a group's particles, in diameters.
constexpr float kParticleStride = 0.75f;

}  // namespace

float PhysicsParticleSystem::ParticleMass() const {
    const float stride = kParticleStride * Diameter();
    return m_Density * stride * stride;
}

int32_t PhysicsParticleSystem::CreateParticle(const PhysicsParticleDef& def) {
    if (m_MaxCount > 0 && Count() >= m_MaxCount) return -1;
    m_Flags.push_back(def.flags);
    m_Positions.push_back(def.position);
    m_Velocities.push_back(def.velocity);
    m_Colours.push_back(def.colour);
    m_Categories.push_back(def.category);
    m_GroupOf.push_back(nullptr);
    m_Marked.push_back(0);
    return Count() - 1;
}

void PhysicsParticleSystem::DestroyParticle(int32_t index) {
    if (index >= 0 && index < Count()) m_Marked[static_cast<size_t>(index)] = 1;
}

void PhysicsParticleSystem::DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform) {
    for (int32_t i = 0; i < Count(); ++i)
        if (shape.TestPoint(transform, m_Positions[static_cast<size_t>(i)])) m_Marked[static_cast<size_t>(i)] = 1;
}

PhysicsParticleGroup* PhysicsParticleSystem::CreateGroup(const PhysicsParticleGroupDef& def) {
    auto group = std::make_unique<PhysicsParticleGroup>();
    group->m_GroupFlags = def.groupFlags;
    group->m_Strength = def.strength;
    group->m_Category = def.category;
    group->m_Transform.Set(def.position, def.angle);
    group->m_First = Count();
    if (def.shape) {
        const b2Transform identity(b2Vec2(0.0f, 0.0f), b2Rot(0.0f));
        b2AABB box;
        def.shape->ComputeAABB(&box, identity, 0);
        const float stride = kParticleStride * Diameter();
        for (float y = std::floor(box.lowerBound.y / stride) * stride; y < box.upperBound.y; y += stride) {
            for (float x = std::floor(box.lowerBound.x / stride) * stride; x < box.upperBound.x; x += stride) {
                const b2Vec2 local(x, y);
                if (!def.shape->TestPoint(identity, local)) continue;
                PhysicsParticleDef particle;
                particle.flags = def.flags;
                particle.position = b2Mul(group->m_Transform, local);
                particle.velocity = def.linearVelocity + b2Cross(def.angularVelocity, particle.position - def.position);
                particle.colour = def.colour;
                particle.category = def.category;
                const int32_t index = CreateParticle(particle);
                if (index < 0) break;
                m_GroupOf[static_cast<size_t>(index)] = group.get();
                ++group->m_Count;
            }
        }
    }
    m_Groups.push_back(std::move(group));
    return m_Groups.back().get();
}

void PhysicsParticleSystem::Reorder(const std::vector<int32_t>& order) {
    auto apply = [&order](auto& values) {
        auto copy = values;
        for (size_t i = 0; i < order.size(); ++i) values[i] = copy[static_cast<size_t>(order[i])];
    };
    apply(m_Flags);
    apply(m_Positions);
    apply(m_Velocities);
    apply(m_Colours);
    apply(m_Categories);
    apply(m_GroupOf);
    apply(m_Marked);
    RecountGroups();
}

void PhysicsParticleSystem::RecountGroups() {
    for (auto& group : m_Groups) group->m_Count = 0;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (PhysicsParticleGroup* g = m_GroupOf[static_cast<size_t>(i)]) {
            g->m_First = i;
            ++g->m_Count;
        }
    }
}

void PhysicsParticleSystem::JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b) {
    if (!a || !b || a == b) return;
    // b's particles move to just after a's (or stay where they are when a has none).
    std::vector<int32_t> order;
    order.reserve(m_Positions.size());
    const int32_t insertAfter = a->m_Count > 0 ? a->m_First + a->m_Count - 1 : -1;
    auto appendB = [&] {
        for (int32_t j = b->m_First; j < b->m_First + b->m_Count; ++j) order.push_back(j);
    };
    for (int32_t i = 0; i < Count(); ++i) {
        if (m_GroupOf[static_cast<size_t>(i)] == b) {
            if (insertAfter < 0 && i == b->m_First) appendB();
            continue;
        }
        order.push_back(i);
        if (i == insertAfter) appendB();
    }
    for (int32_t j = b->m_First; j < b->m_First + b->m_Count; ++j) m_GroupOf[static_cast<size_t>(j)] = a;
    a->m_GroupFlags |= b->m_GroupFlags;
    Reorder(order);
    DestroyGroup(b);
}

void PhysicsParticleSystem::DestroyGroupParticles(PhysicsParticleGroup* group) {
    if (!group) return;
    for (int32_t i = group->m_First; i < group->m_First + group->m_Count; ++i) m_Marked[static_cast<size_t>(i)] = 1;
}

void PhysicsParticleSystem::DestroyGroup(PhysicsParticleGroup* group) {
    if (onGroupDestroyed) onGroupDestroyed(group);
    for (auto& g : m_GroupOf)
        if (g == group) g = nullptr;
    m_Groups.erase(std::remove_if(m_Groups.begin(), m_Groups.end(), [group](const auto& g) { return g.get() == group; }),
                   m_Groups.end());
}

void PhysicsParticleSystem::RemoveMarked() {
    bool any = false;
    for (size_t i = 0; i < m_Positions.size(); ++i) {
        if (m_Flags[i] & PARTICLE_ZOMBIE) m_Marked[i] = 1;
        any = any || m_Marked[i];
    }
    if (!any) return;
    std::vector<PhysicsParticleGroup*> emptied;
    size_t kept = 0;
    for (size_t i = 0; i < m_Positions.size(); ++i) {
        if (m_Marked[i]) {
            if (m_GroupOf[i]) emptied.push_back(m_GroupOf[i]);
            continue;
        }
        m_Flags[kept] = m_Flags[i];
        m_Positions[kept] = m_Positions[i];
        m_Velocities[kept] = m_Velocities[i];
        m_Colours[kept] = m_Colours[i];
        m_Categories[kept] = m_Categories[i];
        m_GroupOf[kept] = m_GroupOf[i];
        m_Marked[kept] = 0;
        ++kept;
    }
    m_Flags.resize(kept);
    m_Positions.resize(kept);
    m_Velocities.resize(kept);
    m_Colours.resize(kept);
    m_Categories.resize(kept);
    m_GroupOf.resize(kept);
    m_Marked.resize(kept);
    RecountGroups();
    // A group that lost its last particle goes with it.
    std::sort(emptied.begin(), emptied.end());
    emptied.erase(std::unique(emptied.begin(), emptied.end()), emptied.end());
    for (PhysicsParticleGroup* g : emptied)
        if (g->m_Count == 0) DestroyGroup(g);
}

PhysicsParticleGroupStats PhysicsParticleSystem::GroupStats(const PhysicsParticleGroup* group) const {
    PhysicsParticleGroupStats s;
    if (!group || group->m_Count == 0) return s;
    const float m = ParticleMass();
    const int32_t first = group->m_First, end = group->m_First + group->m_Count;
    for (int32_t i = first; i < end; ++i) {
        s.centre += m_Positions[static_cast<size_t>(i)];
        s.velocity += m_Velocities[static_cast<size_t>(i)];
    }
    s.mass = m * static_cast<float>(group->m_Count);
    s.centre *= 1.0f / static_cast<float>(group->m_Count);
    s.velocity *= 1.0f / static_cast<float>(group->m_Count);
    float angular = 0.0f;
    for (int32_t i = first; i < end; ++i) {
        const b2Vec2 r = m_Positions[static_cast<size_t>(i)] - s.centre;
        const b2Vec2 v = m_Velocities[static_cast<size_t>(i)] - s.velocity;
        s.inertia += m * b2Dot(r, r);
        angular += m * b2Cross(r, v);
    }
    s.angularVelocity = s.inertia > 0.0f ? angular / s.inertia : 0.0f;
    return s;
}
