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
namespace KW_LOCAL {

// The particles' spacing in a group, in diameters, and the longest side of a triad.
constexpr float kParticleStride = 0.75f;
constexpr float kMaxTriadDistance = 2.0f;
// The diagram is made in tiles of this many cells a side, each with a margin of cells from
// its neighbours, so that far-apart particles need no large grid.
constexpr int32_t kTileCells = 256;
constexpr int32_t kTileMargin = 8;
// Within a tile the diagram covers only the cells around its particles: their box and this
// many cells beyond it, where the regions of the outermost particles meet.
constexpr int32_t kWindowMargin = 32;
// How far inside the circle through three generators (in cells) another must lie for their
// regions surely not to meet at its centre.
constexpr double kCovered = 1.0;

struct Generator {
    b2Vec2 centre;  // in cells of the tile's diagram
    int32_t index;
    bool necessary;
};

// The cells of a tile's grid that its diagram covers: [x0, x1) x [y0, y1).
struct Window {
    int32_t x0, y0, x1, y1;
    int32_t Width() const { return x1 - x0; }
};

struct Task {
    int32_t x, y, generator;
};

// What one tile's diagram needs, kept from tile to tile.
struct TileScratch {
    std::vector<int32_t> diagram;
    std::deque<Task> queue;
};

// The discrete Voronoi diagram of one tile over the window: each cell holds its nearest
// generator. Calls node(a, b, c) with the three generators of each place where three regions
// meet inside the tile's own cells (not its margin). The generators' centres are in cells.
template <typename Node>
void TileTriangles(const std::vector<Generator>& generators, int32_t side, const Window& w, int32_t coreFirst,
                   int32_t coreEnd, TileScratch& scratch, Node&& node) {
    const int32_t width = w.Width();
    std::vector<int32_t>& diagram = scratch.diagram;
    diagram.assign(static_cast<size_t>(width) * static_cast<size_t>(w.y1 - w.y0), -1);
    auto at = [&](int32_t x, int32_t y) -> int32_t& {
        return diagram[static_cast<size_t>(x - w.x0) + static_cast<size_t>(y - w.y0) * static_cast<size_t>(width)];
    };
    std::deque<Task>& queue = scratch.queue;
    queue.clear();
    for (size_t k = 0; k < generators.size(); ++k) {
        const Generator& g = generators[k];
        const int32_t x = static_cast<int32_t>(std::floor(g.centre.x));
        const int32_t y = static_cast<int32_t>(std::floor(g.centre.y));
        if (x >= 0 && y >= 0 && x < side && y < side) queue.push_back({x, y, static_cast<int32_t>(k)});
    }
    auto spread = [&](const Task& t) {
        if (t.x > w.x0) queue.push_back({t.x - 1, t.y, t.generator});
        if (t.y > w.y0) queue.push_back({t.x, t.y - 1, t.generator});
        if (t.x < w.x1 - 1) queue.push_back({t.x + 1, t.y, t.generator});
        if (t.y < w.y1 - 1) queue.push_back({t.x, t.y + 1, t.generator});
    };
    // First come, first served: a flood from each generator's cell.
    while (!queue.empty()) {
        const Task t = queue.front();
        queue.pop_front();
        int32_t& cell = at(t.x, t.y);
        if (cell >= 0) continue;
        cell = t.generator;
        spread(t);
    }
    // Then each cell on a border is offered the other side's generator, kept when nearer.
    for (int32_t y = w.y0; y < w.y1; ++y) {
        for (int32_t x = w.x0; x < w.x1; ++x) {
            const int32_t a = at(x, y);
            if (x < w.x1 - 1) {
                const int32_t b = at(x + 1, y);
                if (a != b) queue.push_back({x, y, b}), queue.push_back({x + 1, y, a});
            }
            if (y < w.y1 - 1) {
                const int32_t b = at(x, y + 1);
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
        int32_t& cell = at(t.x, t.y);
        if (cell == t.generator || distanceSquared(cell, t.x, t.y) <= distanceSquared(t.generator, t.x, t.y)) continue;
        cell = t.generator;
        spread(t);
    }
    auto necessary = [&](int32_t g) { return generators[static_cast<size_t>(g)].necessary; };
    auto index = [&](int32_t g) { return generators[static_cast<size_t>(g)].index; };
    const int32_t yEnd = std::min({coreEnd, side - 1, w.y1 - 1}), xEnd = std::min({coreEnd, side - 1, w.x1 - 1});
    for (int32_t y = std::max(coreFirst, w.y0); y < yEnd; ++y) {
        for (int32_t x = std::max(coreFirst, w.x0); x < xEnd; ++x) {
            const int32_t a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
            if (b == c) continue;
            if (a != b && a != c && (necessary(a) || necessary(b) || necessary(c))) node(index(a), index(b), index(c));
            if (d != b && d != c && (necessary(b) || necessary(d) || necessary(c))) node(index(b), index(d), index(c));
        }
    }
}

// The cells a tile's diagram needs: the box of the generators that lie in its grid and of every
// place where three of them that may form a triad can meet (their circumcentre, taken to the
// grid's edge when beyond it, unless a generator near them lies well inside their circle),
// kWindowMargin cells wider. mayPair(i, j) tells whether two generators are near enough to
// share a triad; no pair farther apart than reach cells is. False when no three such
// generators lie in the grid: no triad can come of the tile.
template <typename MayPair>
bool TileWindow(const std::vector<Generator>& generators, int32_t side, float reach, MayPair&& mayPair,
                std::vector<int32_t>& order, Window* w) {
    order.clear();
    *w = {side, side, 0, 0};
    for (size_t k = 0; k < generators.size(); ++k) {
        const b2Vec2 c = generators[k].centre;
        const int32_t x = static_cast<int32_t>(std::floor(c.x)), y = static_cast<int32_t>(std::floor(c.y));
        if (x < 0 || y < 0 || x >= side || y >= side) continue;
        order.push_back(static_cast<int32_t>(k));
        *w = {std::min(w->x0, x), std::min(w->y0, y), std::max(w->x1, x + 1), std::max(w->y1, y + 1)};
    }
    auto widen = [&] {
        *w = {std::max(w->x0 - kWindowMargin, 0), std::max(w->y0 - kWindowMargin, 0),
              std::min(w->x1 + kWindowMargin, side), std::min(w->y1 + kWindowMargin, side)};
    };
    auto whole = [&] { return w->x0 == 0 && w->y0 == 0 && w->x1 == side && w->y1 == side; };
    widen();
    if (order.size() < 3) return false;
    if (whole()) return true;
    // The triples, found from each generator's nearer neighbours to its right.
    auto at = [&](int32_t k) { return generators[static_cast<size_t>(k)]; };
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return at(a).centre.x < at(b).centre.x; });
    Window box = *w;
    bool any = false;
    std::vector<int32_t> near, around;
    for (size_t i = 0; i < order.size(); ++i) {
        const Generator a = at(order[i]);
        near.clear();
        for (size_t j = i + 1; j < order.size() && at(order[j]).centre.x - a.centre.x <= reach; ++j)
            if (mayPair(order[i], order[j])) near.push_back(order[j]);
        around.clear();
        for (size_t j = i; j > 0 && a.centre.x - at(order[j - 1]).centre.x <= reach; --j)
            if (std::fabs(at(order[j - 1]).centre.y - a.centre.y) <= reach) around.push_back(order[j - 1]);
        for (size_t j = i + 1; j < order.size() && at(order[j]).centre.x - a.centre.x <= reach; ++j)
            if (std::fabs(at(order[j]).centre.y - a.centre.y) <= reach) around.push_back(order[j]);
        for (size_t j = 0; j < near.size(); ++j) {
            for (size_t k = j + 1; k < near.size(); ++k) {
                const Generator b = at(near[j]), c = at(near[k]);
                if (!(a.necessary || b.necessary || c.necessary) || !mayPair(near[j], near[k])) continue;
                any = true;
                // The circumcentre u, from a.
                const double bx = b.centre.x - a.centre.x, by = b.centre.y - a.centre.y;
                const double cx = c.centre.x - a.centre.x, cy = c.centre.y - a.centre.y;
                const double d = 2.0 * (bx * cy - by * cx);
                if (d == 0.0) continue;  // in a line: the three regions never meet
                const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
                const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
                if (std::isnan(ux) || std::isnan(uy)) continue;
                const int32_t x = static_cast<int32_t>(std::clamp(std::floor(a.centre.x + ux), 0.0, side - 1.0));
                const int32_t y = static_cast<int32_t>(std::clamp(std::floor(a.centre.y + uy), 0.0, side - 1.0));
                if (x >= box.x0 + kWindowMargin && x < box.x1 - kWindowMargin && y >= box.y0 + kWindowMargin &&
                    y < box.y1 - kWindowMargin)
                    continue;
                // A generator well inside the circle through the three is nearer to u than they
                // are: their regions do not meet there (lines of a group's grid, say).
                const double r = std::sqrt(ux * ux + uy * uy);
                bool covered = false;
                for (int32_t g : around) {
                    if (g == near[j] || g == near[k]) continue;
                    const double gx = at(g).centre.x - a.centre.x, gy = at(g).centre.y - a.centre.y;
                    // r² - |g - u|² > r² - (r - kCovered)²
                    covered = 2.0 * (gx * ux + gy * uy) - (gx * gx + gy * gy) > (2.0 * r - kCovered) * kCovered;
                    if (covered) break;
                }
                if (covered) continue;
                box = {std::min(box.x0, x - kWindowMargin), std::min(box.y0, y - kWindowMargin),
                       std::max(box.x1, x + 1 + kWindowMargin), std::max(box.y1, y + 1 + kWindowMargin)};
            }
        }
    }
    *w = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, side), std::min(box.y1, side)};
    return any;
}

int64_t TileKey(int32_t x, int32_t y) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(y); }

int32_t TileOf(float cells) {
    const float tile = std::floor(cells / static_cast<float>(kTileCells));
    return static_cast<int32_t>(std::clamp(tile, -1.0e9f, 1.0e9f));
}

}  // namespace KW_LOCAL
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
    using namespace KW_LOCAL;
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
    TileScratch scratch;
    std::vector<Generator> generators;
    std::vector<int32_t> order;
    // Two generators that may share a triad, and how far apart in cells such two can be.
    auto mayPair = [&](int32_t i, int32_t j) {
        return b2DistanceSquared(m_Positions[static_cast<size_t>(generators[static_cast<size_t>(i)].index)],
                                 m_Positions[static_cast<size_t>(generators[static_cast<size_t>(j)].index)]) < maxSquared;
    };
    const float reach = kMaxTriadDistance * Diameter() * inverseCell * 1.01f + 1.0f;
    for (const auto& [key, own] : tiles) {
        if (std::none_of(own.begin(), own.end(), [](const Generator& g) { return g.necessary; })) continue;
        const int32_t tx = static_cast<int32_t>(key >> 32);
        const int32_t tileY = static_cast<int32_t>(static_cast<uint32_t>(key & 0xFFFFFFFF));
        // This tile's generators and its neighbours' (for the margin), in cells of its grid.
        const b2Vec2 lower(cell * (static_cast<float>(tx) * kTileCells - kTileMargin),
                           cell * (static_cast<float>(tileY) * kTileCells - kTileMargin));
        generators.clear();
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                auto found = tiles.find(TileKey(tx + dx, tileY + dy));
                if (found == tiles.end()) continue;
                for (Generator g : found->second) {
                    g.centre = inverseCell * (g.centre - lower);
                    generators.push_back(g);
                }
            }
        Window w;
        if (!TileWindow(generators, side, reach, mayPair, order, &w)) continue;
        TileTriangles(generators, side, w, kTileMargin, kTileMargin + kTileCells, scratch, node);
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
