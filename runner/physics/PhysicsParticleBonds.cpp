// Bonds between particles: pairs of touching spring and barrier particles kept at their
// distance, and triads of neighbouring elastic particles kept in their shape. Triads are the
// triangles of a discrete Voronoi diagram of the particles on a grid of half a particle
// spacing: where three particles' regions meet, the three are neighbours.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>

#include "physics/PhysicsParticleSystem.h"

namespace {

// The particles' spacing in a group, in diameters, and the longest side of a triad.
constexpr float kParticleStride = 0.75f;
constexpr float kMaxTriadDistance = 2.0f;
// The diagram is made in tiles of this many cells a side, each with a margin of cells from
// its neighbours, so that far-apart particles need no large grid.
constexpr int32_t kTileCells = 256;
constexpr int32_t kTileMargin = 8;

struct Generator {
    b2Vec2 centre;  // in cells of the tile's diagram
    int32_t index;
    bool necessary;
};

// The discrete Voronoi diagram of one tile: each cell holds its nearest generator. Calls
// node(a, b, c) with the three generators of each place where three regions meet inside the
// tile's own cells (not its margin).
template <typename Node>
void TileTriangles(std::vector<Generator>& generators, b2Vec2 lower, float inverseCell, int32_t side,
                   int32_t coreFirst, int32_t coreEnd, Node&& node) {
    const int32_t count = side * side;
    std::vector<int32_t> diagram(static_cast<size_t>(count), -1);
    struct Task {
        int32_t x, y, generator;
    };
    std::deque<Task> queue;
    for (size_t k = 0; k < generators.size(); ++k) {
        Generator& g = generators[k];
        g.centre = inverseCell * (g.centre - lower);
        const int32_t x = static_cast<int32_t>(std::floor(g.centre.x));
        const int32_t y = static_cast<int32_t>(std::floor(g.centre.y));
        if (x >= 0 && y >= 0 && x < side && y < side) queue.push_back({x, y, static_cast<int32_t>(k)});
    }
    auto spread = [&](const Task& t) {
        if (t.x > 0) queue.push_back({t.x - 1, t.y, t.generator});
        if (t.y > 0) queue.push_back({t.x, t.y - 1, t.generator});
        if (t.x < side - 1) queue.push_back({t.x + 1, t.y, t.generator});
        if (t.y < side - 1) queue.push_back({t.x, t.y + 1, t.generator});
    };
    // First come, first served: a flood from each generator's cell.
    while (!queue.empty()) {
        const Task t = queue.front();
        queue.pop_front();
        int32_t& cell = diagram[static_cast<size_t>(t.x + t.y * side)];
        if (cell >= 0) continue;
        cell = t.generator;
        spread(t);
    }
    // Then each cell on a border is offered the other side's generator, kept when nearer.
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            const int32_t a = diagram[static_cast<size_t>(x + y * side)];
            if (x < side - 1) {
                const int32_t b = diagram[static_cast<size_t>(x + 1 + y * side)];
                if (a != b) queue.push_back({x, y, b}), queue.push_back({x + 1, y, a});
            }
            if (y < side - 1) {
                const int32_t b = diagram[static_cast<size_t>(x + (y + 1) * side)];
                if (a != b) queue.push_back({x, y, b}), queue.push_back({x, y + 1, a});
            }
        }
    }
    auto distanceSquared = [&](int32_t g, int32_t x, int32_t y) {
        const b2Vec2 d = generators[static_cast<size_t>(g)].centre - b2Vec2(static_cast<float>(x), static_cast<float>(y));
        return b2Dot(d, d);
    };
    while (!queue.empty()) {
        const Task t = queue.front();
        queue.pop_front();
        int32_t& cell = diagram[static_cast<size_t>(t.x + t.y * side)];
        if (cell == t.generator || distanceSquared(cell, t.x, t.y) <= distanceSquared(t.generator, t.x, t.y)) continue;
        cell = t.generator;
        spread(t);
    }
    for (int32_t y = coreFirst; y < std::min(coreEnd, side - 1); ++y) {
        for (int32_t x = coreFirst; x < std::min(coreEnd, side - 1); ++x) {
            const int32_t i = x + y * side;
            const int32_t a = diagram[static_cast<size_t>(i)], b = diagram[static_cast<size_t>(i + 1)];
            const int32_t c = diagram[static_cast<size_t>(i + side)], d = diagram[static_cast<size_t>(i + 1 + side)];
            if (b == c) continue;
            auto necessary = [&](int32_t g) { return generators[static_cast<size_t>(g)].necessary; };
            if (a != b && a != c && (necessary(a) || necessary(b) || necessary(c)))
                node(generators[static_cast<size_t>(a)].index, generators[static_cast<size_t>(b)].index,
                     generators[static_cast<size_t>(c)].index);
            if (d != b && d != c && (necessary(b) || necessary(d) || necessary(c)))
                node(generators[static_cast<size_t>(b)].index, generators[static_cast<size_t>(d)].index,
                     generators[static_cast<size_t>(c)].index);
        }
    }
}

int64_t TileKey(int32_t x, int32_t y) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(y); }

int32_t TileOf(float cells) {
    const float tile = std::floor(cells / static_cast<float>(kTileCells));
    return static_cast<int32_t>(std::clamp(tile, -1.0e9f, 1.0e9f));
}

}  // namespace

bool PhysicsParticleSystem::CanBeBound(int32_t i) const {
    const PhysicsParticleGroup* group = m_GroupOf[static_cast<size_t>(i)];
    return (m_Flags[static_cast<size_t>(i)] & (PARTICLE_WALL | PARTICLE_SPRING | PARTICLE_ELASTIC)) != 0 ||
           (group && (group->m_GroupFlags & PARTICLE_GROUP_RIGID));
}

float PhysicsParticleSystem::StrengthOf(int32_t i) const {
    const PhysicsParticleGroup* group = m_GroupOf[static_cast<size_t>(i)];
    return group ? group->m_Strength : 1.0f;
}

void PhysicsParticleSystem::MakeBonds(int32_t first, int32_t last, const BondFilter& filter) {
    auto inside = [first, last](int32_t i) { return i >= first && i < last; };
    for (const PhysicsParticleContact& c : m_Contacts) {
        const uint32_t af = m_Flags[static_cast<size_t>(c.a)], bf = m_Flags[static_cast<size_t>(c.b)];
        if (!inside(c.a) || !inside(c.b) || ((af | bf) & PARTICLE_ZOMBIE) ||
            !((af | bf) & (PARTICLE_SPRING | PARTICLE_BARRIER)) || !(filter.necessary(c.a) || filter.necessary(c.b)) ||
            !CanBeBound(c.a) || !CanBeBound(c.b) || !filter.pair(c.a, c.b))
            continue;
        const int32_t a = std::min(c.a, c.b), b = std::max(c.a, c.b);
        m_Pairs.push_back({a, b, af | bf, std::min(StrengthOf(a), StrengthOf(b)),
                           b2Distance(m_Positions[static_cast<size_t>(a)], m_Positions[static_cast<size_t>(b)])});
    }
    std::sort(m_Pairs.begin(), m_Pairs.end(),
              [](const PhysicsParticlePair& x, const PhysicsParticlePair& y) { return std::tie(x.a, x.b) < std::tie(y.a, y.b); });
    m_Pairs.erase(std::unique(m_Pairs.begin(), m_Pairs.end(),
                              [](const PhysicsParticlePair& x, const PhysicsParticlePair& y) { return x.a == y.a && x.b == y.b; }),
                  m_Pairs.end());
    bool elastic = false;
    for (int32_t i = first; i < last && !elastic; ++i) elastic = (m_Flags[static_cast<size_t>(i)] & PARTICLE_ELASTIC) != 0;
    if (elastic) MakeTriads(first, last, filter);
}

void PhysicsParticleSystem::MakeTriads(int32_t first, int32_t last, const BondFilter& filter) {
    const float cell = 0.5f * kParticleStride * Diameter();
    if (!(cell > 0.0f)) return;
    const float inverseCell = 1.0f / cell;
    // The particles that may be bound, by tile.
    std::map<int64_t, std::vector<Generator>> tiles;
    for (int32_t i = first; i < last; ++i) {
        const size_t k = static_cast<size_t>(i);
        if ((m_Flags[k] & PARTICLE_ZOMBIE) || !CanBeBound(i)) continue;
        const b2Vec2 p = m_Positions[k];
        tiles[TileKey(TileOf(p.x * inverseCell), TileOf(p.y * inverseCell))].push_back({p, i, filter.necessary(i)});
    }
    const float maxSquared = (kMaxTriadDistance * Diameter()) * (kMaxTriadDistance * Diameter());
    auto node = [&](int32_t a, int32_t b, int32_t c) {
        const b2Vec2 pa = m_Positions[static_cast<size_t>(a)], pb = m_Positions[static_cast<size_t>(b)],
                     pc = m_Positions[static_cast<size_t>(c)];
        const uint32_t flags = m_Flags[static_cast<size_t>(a)] | m_Flags[static_cast<size_t>(b)] | m_Flags[static_cast<size_t>(c)];
        if (!(flags & PARTICLE_ELASTIC) || b2DistanceSquared(pa, pb) >= maxSquared ||
            b2DistanceSquared(pa, pc) >= maxSquared || b2DistanceSquared(pb, pc) >= maxSquared || !filter.triad(a, b, c))
            return;
        int32_t ids[3] = {a, b, c};
        std::sort(ids, ids + 3);
        const b2Vec2 mid = (1.0f / 3.0f) * (pa + pb + pc);
        const float strength = std::min({StrengthOf(a), StrengthOf(b), StrengthOf(c)});
        m_Triads.push_back({ids[0], ids[1], ids[2], flags, strength, m_Positions[static_cast<size_t>(ids[0])] - mid,
                            m_Positions[static_cast<size_t>(ids[1])] - mid, m_Positions[static_cast<size_t>(ids[2])] - mid});
    };
    const int32_t side = kTileCells + 2 * kTileMargin;
    for (const auto& [key, own] : tiles) {
        if (std::none_of(own.begin(), own.end(), [](const Generator& g) { return g.necessary; })) continue;
        const int32_t tx = static_cast<int32_t>(key >> 32);
        const int32_t tileY = static_cast<int32_t>(static_cast<uint32_t>(key & 0xFFFFFFFF));
        // This tile's generators and its neighbours' (for the margin).
        std::vector<Generator> generators;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                auto found = tiles.find(TileKey(tx + dx, tileY + dy));
                if (found != tiles.end()) generators.insert(generators.end(), found->second.begin(), found->second.end());
            }
        const b2Vec2 lower(cell * (static_cast<float>(tx) * kTileCells - kTileMargin),
                           cell * (static_cast<float>(tileY) * kTileCells - kTileMargin));
        TileTriangles(generators, lower, inverseCell, side, kTileMargin, kTileMargin + kTileCells, node);
    }
    auto ids = [](const PhysicsParticleTriad& t) { return std::tie(t.a, t.b, t.c); };
    std::sort(m_Triads.begin(), m_Triads.end(),
              [&ids](const PhysicsParticleTriad& x, const PhysicsParticleTriad& y) { return ids(x) < ids(y); });
    m_Triads.erase(std::unique(m_Triads.begin(), m_Triads.end(),
                               [&ids](const PhysicsParticleTriad& x, const PhysicsParticleTriad& y) { return ids(x) == ids(y); }),
                   m_Triads.end());
}

void PhysicsParticleSystem::BondReactiveParticles() {
    BondFilter reactive;
    reactive.necessary = [this](int32_t i) { return (m_Flags[static_cast<size_t>(i)] & PARTICLE_REACTIVE) != 0; };
    reactive.pair = [](int32_t, int32_t) { return true; };
    reactive.triad = [](int32_t, int32_t, int32_t) { return true; };
    MakeBonds(0, Count(), reactive);
    for (uint32_t& flags : m_Flags) flags &= ~PARTICLE_REACTIVE;
    m_AllFlags &= ~PARTICLE_REACTIVE;
}

void PhysicsParticleSystem::ComputeDepth(PhysicsParticleGroup* group) {
    // A particle with few neighbours of its group is on the surface (depth 0); the others are
    // as deep as the shortest way through the group's neighbours to the surface.
    const int32_t first = group->m_First, end = group->m_First + group->m_Count;
    auto inGroup = [&](const PhysicsParticleContact& c) {
        return m_GroupOf[static_cast<size_t>(c.a)] == group && m_GroupOf[static_cast<size_t>(c.b)] == group;
    };
    std::vector<float> around(static_cast<size_t>(group->m_Count), 0.0f);
    for (const PhysicsParticleContact& c : m_Contacts) {
        if (!inGroup(c)) continue;
        around[static_cast<size_t>(c.a - first)] += c.weight;
        around[static_cast<size_t>(c.b - first)] += c.weight;
    }
    for (int32_t i = first; i < end; ++i)
        m_Depth[static_cast<size_t>(i)] = around[static_cast<size_t>(i - first)] < 0.8f ? 0.0f : FLT_MAX;
    for (int32_t t = 0; t < group->m_Count; ++t) {
        bool updated = false;
        for (const PhysicsParticleContact& c : m_Contacts) {
            if (!inGroup(c)) continue;
            const float r = 1.0f - c.weight;
            float& da = m_Depth[static_cast<size_t>(c.a)];
            float& db = m_Depth[static_cast<size_t>(c.b)];
            if (db < FLT_MAX && da > db + r) da = db + r, updated = true;
            if (da < FLT_MAX && db > da + r) db = da + r, updated = true;
        }
        if (!updated) break;
    }
    for (int32_t i = first; i < end; ++i) {
        float& d = m_Depth[static_cast<size_t>(i)];
        d = d < FLT_MAX ? d * Diameter() : 0.0f;
    }
    group->m_DepthValid = true;
}
