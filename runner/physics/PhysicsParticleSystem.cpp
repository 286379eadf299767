/*
 * Keeps the particle arrays, the groups and the bonds of one system consistent while particles
 * come, move and go. Particles are appended at the end, so a new group is one contiguous run of
 * indices. Destroying only sets marks or flags; RemoveMarked later closes the gaps. Joining two
 * groups reorders the arrays to keep the run contiguous. Whenever indices change, the arrays move
 * first, then the bonds are renumbered, then each group's range is recounted from the moved group
 * pointers.
 */
#include "physics/PhysicsParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "physics/PhysicsParticleFill.h"

namespace {
namespace KW_LOCAL {

// Grid spacing of a group's particles, in diameters.
constexpr float kParticleStride = 0.75f;

}  // namespace KW_LOCAL
}  // namespace

// An array left out here would keep its old order while the others move, so its entries would
// belong to the wrong particles. CreateParticle appends to the same arrays by name and must match
// this list.
template <typename F> void PhysicsParticleSystem::ForEachBuffer(F&& f) {
    f(m_Flags);
    f(m_Positions);
    f(m_Velocities);
    f(m_Colours);
    f(m_Categories);
    f(m_GroupOf);
    f(m_Marked);
    f(m_Depth);
    f(m_StaticPressure);
}

// Each particle stands for one grid square of the fill, not for its disc: with radius 0.5 and
// density 1 the stride is 0.75 and the mass 0.5625.
float PhysicsParticleSystem::ParticleMass() const {
    const float stride = KW_LOCAL::kParticleStride * Diameter();
    return m_Density * stride * stride;
}

// Marked particles still count towards the maximum until they are removed.
int32_t PhysicsParticleSystem::CreateParticle(const PhysicsParticleDef& def) {
    if (m_MaxCount > 0 && Count() >= m_MaxCount) return -1;
    m_Flags.push_back(def.flags);
    m_Positions.push_back(def.position);
    m_Velocities.push_back(def.velocity);
    m_Colours.push_back(def.colour);
    m_Categories.push_back(def.category);
    m_GroupOf.push_back(nullptr);
    m_Marked.push_back(0);
    m_Depth.push_back(0.0f);
    m_StaticPressure.push_back(0.0f);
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
    ParticleFill fill;
    const float stride = KW_LOCAL::kParticleStride * Diameter();
    if (def.shape) {
        // Planning comes before anything is created, so a refusal leaves the system unchanged.
        if (!fill.Plan(*def.shape, stride)) return nullptr;
        // The maximum count stops a fill early; without one, too many points are refused.
        const uint64_t room = m_MaxCount > 0 ? static_cast<uint64_t>(std::max(m_MaxCount - Count(), 0)) : UINT64_MAX;
        if (fill.Points() > ParticleFill::kMaxPoints && room > ParticleFill::kMaxPoints) return nullptr;
    }
    auto group = std::make_unique<PhysicsParticleGroup>();
    group->m_GroupFlags = def.groupFlags;
    group->m_Strength = def.strength;
    group->m_Category = def.category;
    group->m_Transform.Set(def.position, def.angle);
    group->m_First = Count();
    if (def.shape) {
        fill.Fill(*def.shape, [&](b2Vec2 local) {
            PhysicsParticleDef particle;
            particle.flags = def.flags;
            particle.position = b2Mul(group->m_Transform, local);
            // The velocity of a turning body at this point: with angular velocity 2 and an offset
            // of (1, 0), the spin adds (0, 2).
            particle.velocity = def.linearVelocity + b2Cross(def.angularVelocity, particle.position - def.position);
            particle.colour = def.colour;
            particle.category = def.category;
            const int32_t index = CreateParticle(particle);
            if (index < 0) return false;
            // The pointer stays good when the unique_ptr moves into m_Groups, since the group
            // itself does not move.
            m_GroupOf[static_cast<size_t>(index)] = group.get();
            ++group->m_Count;
            return true;
        });
    }
    m_Groups.push_back(std::move(group));
    PhysicsParticleGroup* made = m_Groups.back().get();
    if (made->m_Count > 1 && (def.flags & (PARTICLE_SPRING | PARTICLE_BARRIER | PARTICLE_ELASTIC))) {
        // Grid neighbours lie 0.75 diameters apart and count as touching; diagonal ones, at about
        // 1.06, do not.
        FindContacts(made->m_First, made->m_First + made->m_Count);
        BondFilter all;
        all.necessary = [](int32_t) { return true; };
        all.pair = [](int32_t, int32_t) { return true; };
        all.triad = [](int32_t, int32_t, int32_t) { return true; };
        MakeBonds(made->m_First, made->m_First + made->m_Count, all);
    }
    return made;
}

// The order must list every index exactly once. With order {2, 0, 1}, old particle 2 moves to
// place 0 and newIndex becomes {1, 2, 0}.
void PhysicsParticleSystem::Reorder(const std::vector<int32_t>& order) {
    ForEachBuffer([&order](auto& values) {
        auto copy = values;
        for (size_t i = 0; i < order.size(); ++i) values[i] = copy[static_cast<size_t>(order[i])];
    });
    std::vector<int32_t> newIndex(order.size());
    for (size_t i = 0; i < order.size(); ++i) newIndex[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);
    RenumberBonds(newIndex);
    RecountGroups();
}

void PhysicsParticleSystem::RenumberBonds(const std::vector<int32_t>& newIndex) {
    auto at = [&newIndex](int32_t i) { return newIndex[static_cast<size_t>(i)]; };
    size_t kept = 0;
    for (const PhysicsParticlePair& pair : m_Pairs) {
        if (at(pair.a) < 0 || at(pair.b) < 0) continue;
        // Kept bonds slide down in place. Until one is dropped, p and pair are the same element,
        // which works because each index is read before it is overwritten.
        PhysicsParticlePair& p = m_Pairs[kept++];
        p = pair;
        p.a = at(pair.a);
        p.b = at(pair.b);
    }
    m_Pairs.resize(kept);
    kept = 0;
    for (const PhysicsParticleTriad& triad : m_Triads) {
        if (at(triad.a) < 0 || at(triad.b) < 0 || at(triad.c) < 0) continue;
        PhysicsParticleTriad& t = m_Triads[kept++];
        t = triad;
        t.a = at(triad.a);
        t.b = at(triad.b);
        t.c = at(triad.c);
    }
    m_Triads.resize(kept);
}

void PhysicsParticleSystem::RecountGroups() {
    for (auto& group : m_Groups) group->m_Count = 0;
    // Going downwards leaves the lowest index in m_First. A group without particles keeps its old
    // m_First, which means nothing while its count is 0.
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
    // With a at 1..2 and b at 4..5 of six particles, insertAfter is 2 and the order becomes 0, 1,
    // 2, 4, 5, 3.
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
    const int32_t countA = a->m_Count;
    // This must precede Reorder: b's range still holds old indices here, and the recount inside
    // Reorder then gives a the whole run.
    for (int32_t j = b->m_First; j < b->m_First + b->m_Count; ++j) m_GroupOf[static_cast<size_t>(j)] = a;
    a->m_GroupFlags |= b->m_GroupFlags;
    a->m_DepthValid = false;
    Reorder(order);
    DestroyGroup(b);
    // The two are bound where they touch: bonds with one end in each.
    const int32_t threshold = a->m_First + countA;
    // The threshold is the first index that came from b, 3 in the example above. The test fails
    // when either group brought no particles, as nothing can then be bound across.
    if (a->m_Count > 1 && countA > 0 && threshold < a->m_First + a->m_Count) {
        FindContacts(a->m_First, a->m_First + a->m_Count);
        BondFilter across;
        across.necessary = [](int32_t) { return true; };
        across.pair = [threshold](int32_t i, int32_t j) { return (i < threshold) != (j < threshold); };
        across.triad = [threshold](int32_t i, int32_t j, int32_t k) {
            // One or two corners below the threshold means the triangle spans both groups; 0 or 3
            // means it lies within one, whose bonds Reorder has already carried over.
            const int32_t below = (i < threshold) + (j < threshold) + (k < threshold);
            return below > 0 && below < 3;
        };
        MakeBonds(a->m_First, a->m_First + a->m_Count, across);
    }
}

void PhysicsParticleSystem::DestroyGroupParticles(PhysicsParticleGroup* group) {
    if (!group) return;
    // The group goes with them, even one that may be empty: nothing can reach it any more.
    group->m_GroupFlags |= PARTICLE_GROUP_WILL_BE_DESTROYED;
    // The flag alone would release the particles from the group and keep them; the marks make them
    // go too.
    for (int32_t i = group->m_First; i < group->m_First + group->m_Count; ++i) m_Marked[static_cast<size_t>(i)] = 1;
}

// The callback runs while the group still exists and its particles still point to it. The pointers
// are cleared before the erase frees it, so none is left dangling.
void PhysicsParticleSystem::DestroyGroup(PhysicsParticleGroup* group) {
    if (onGroupDestroyed) onGroupDestroyed(group);
    for (auto& g : m_GroupOf)
        if (g == group) g = nullptr;
    m_Groups.erase(std::remove_if(m_Groups.begin(), m_Groups.end(), [group](const auto& g) { return g.get() == group; }),
                   m_Groups.end());
}

void PhysicsParticleSystem::RemoveMarked() {
    // Groups marked to be destroyed go; their particles stay, in no group.
    std::vector<PhysicsParticleGroup*> leaving;
    // Collected first because DestroyGroup erases from m_Groups, which would break this loop.
    for (auto& group : m_Groups)
        if (group->m_GroupFlags & PARTICLE_GROUP_WILL_BE_DESTROYED) leaving.push_back(group.get());
    for (PhysicsParticleGroup* g : leaving) DestroyGroup(g);
    bool any = false;
    for (size_t i = 0; i < m_Positions.size(); ++i) {
        if (m_Flags[i] & PARTICLE_ZOMBIE) m_Marked[i] = 1;
        any = any || m_Marked[i];
    }
    if (!any) return;
    std::vector<PhysicsParticleGroup*> emptied;
    std::vector<int32_t> newIndex(m_Positions.size(), -1);
    int32_t kept = 0;
    for (size_t i = 0; i < m_Positions.size(); ++i) {
        if (!m_Marked[i]) {
            // Marks 0, 1, 0, 1, 0 give the new indices 0, -1, 1, -1, 2.
            newIndex[i] = kept++;
        } else if (m_GroupOf[i]) {
            emptied.push_back(m_GroupOf[i]);
            m_GroupOf[i]->m_DepthValid = false;
        }
    }
    // Entries only move to the same or a lower place, in ascending order, so none is overwritten
    // before it is read. The marks are compacted too, which leaves only unset ones.
    ForEachBuffer([&newIndex, kept](auto& values) {
        for (size_t i = 0; i < newIndex.size(); ++i)
            if (newIndex[i] >= 0) values[static_cast<size_t>(newIndex[i])] = values[i];
        values.resize(static_cast<size_t>(kept));
    });
    RenumberBonds(newIndex);
    RecountGroups();
    // A group that lost its last particle goes with it, unless it may be empty.
    std::sort(emptied.begin(), emptied.end());
    // A group is listed once for each particle it lost; without this, it could be used again after
    // being destroyed. Groups that lost none are not listed, so one created empty stays.
    emptied.erase(std::unique(emptied.begin(), emptied.end()), emptied.end());
    for (PhysicsParticleGroup* g : emptied)
        if (g->m_Count == 0 && !(g->m_GroupFlags & PARTICLE_GROUP_CAN_BE_EMPTY)) DestroyGroup(g);
}

// A null or empty group gives all zeros, which also avoids dividing by the count. The centre and
// mean velocity need a full pass first, as the second pass measures from them.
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
    // Angular momentum over inertia: unit masses at x = -1 and 1 moving at (0, -1) and (0, 1) give
    // 2 / 2 = 1. A single particle has no inertia about itself, hence the zero case.
    s.angularVelocity = s.inertia > 0.0f ? angular / s.inertia : 0.0f;
    return s;
}
