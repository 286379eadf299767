/*
 * Works out afresh which particles are bound in threes, as the answer another search is checked
 * against. ReferenceTriads sorts the particles that can be bound into square tiles and, for each
 * tile holding a necessary one, gives TileTriangles those there and in the eight tiles around.
 * That shares out a grid of cells among them and reports the threes that meet to the node
 * callback, which drops those too far apart or without an elastic particle. The same three can be
 * reported more than once, so the list is sorted and thinned last.
 */
#include "physics/tests/particles/TriadReference.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>

namespace physics_test {
namespace {
namespace KW_LOCAL {

constexpr float kParticleStride = 0.75f;
constexpr float kMaxTriadDistance = 2.0f;
constexpr int32_t kTileCells = 256;
// With cells of 0.375 diameter, 8 cells are 3 diameters, more than the 2 within which a triad's
// particles must lie, so particles just past the tile's edge still shape the diagram inside it.
constexpr int32_t kTileMargin = 8;

struct Generator {
    b2Vec2 centre;
    int32_t index;
    bool necessary;
};

// The diagram of one tile over its whole grid: a flood from each generator's cell, first come
// first served, then each cell on a border offered the other side's generator, kept when nearer.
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
        // Particles beyond the margin are not queued but keep their place in the vector, as the
        // diagram stores places in it. When two share a cell the first queued takes it, and the
        // other ends up in no triad of this tile.
        if (x >= 0 && y >= 0 && x < side && y < side) queue.push_back({x, y, static_cast<int32_t>(k)});
    }
    auto spread = [&](const Task& t) {
        if (t.x > 0) queue.push_back({t.x - 1, t.y, t.generator});
        if (t.y > 0) queue.push_back({t.x, t.y - 1, t.generator});
        if (t.x < side - 1) queue.push_back({t.x + 1, t.y, t.generator});
        if (t.y < side - 1) queue.push_back({t.x, t.y + 1, t.generator});
    };
    while (!queue.empty()) {
        const Task t = queue.front();
        queue.pop_front();
        int32_t& cell = diagram[static_cast<size_t>(t.x + t.y * side)];
        if (cell >= 0) continue;
        cell = t.generator;
        spread(t);
    }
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
        // A tie keeps the present generator. Each change makes a cell's distance strictly smaller,
        // so the spreading comes to an end.
        if (cell == t.generator || distanceSquared(cell, t.x, t.y) <= distanceSquared(t.generator, t.x, t.y)) continue;
        cell = t.generator;
        spread(t);
    }
    for (int32_t y = coreFirst; y < std::min(coreEnd, side - 1); ++y) {
        for (int32_t x = coreFirst; x < std::min(coreEnd, side - 1); ++x) {
            const int32_t i = x + y * side;
            const int32_t a = diagram[static_cast<size_t>(i)], b = diagram[static_cast<size_t>(i + 1)];
            const int32_t c = diagram[static_cast<size_t>(i + side)], d = diagram[static_cast<size_t>(i + 1 + side)];
            // The four cells are split into two triangles along the diagonal from b to c, so with
            // b equal to c neither has three different generators. With a, b, c, d as 1, 2, 3, 4
            // the threes are (1, 2, 3) and (2, 4, 3).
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

// x fills the upper half and y the lower. The unsigned cast stops a negative y from spreading its
// sign over x: (2, -1) gives 0x2FFFFFFFF.
int64_t TileKey(int32_t x, int32_t y) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(y); }

// Floor, not truncation, so cell -1 is in tile -1 and not in tile 0 with cell 255. The clamp keeps
// far-off values within what int32_t holds before the cast.
int32_t TileOf(float cells) {
    const float tile = std::floor(cells / static_cast<float>(kTileCells));
    return static_cast<int32_t>(std::clamp(tile, -1.0e9f, 1.0e9f));
}

}  // namespace KW_LOCAL
}  // namespace

std::vector<PhysicsParticleTriad> ReferenceTriads(const PhysicsParticleSystem& system, int32_t first, int32_t last,
                                                  const std::function<bool(int32_t)>& necessary) {
    using namespace KW_LOCAL;
    std::vector<PhysicsParticleTriad> triads;
    const auto& positions = system.m_Positions;
    const auto& flags = system.m_Flags;
    auto group = [&system](int32_t i) { return system.m_GroupOf[static_cast<size_t>(i)]; };
    // Wider than elastic: walls, springs and members of rigid groups also claim cells and can be
    // corners, though node asks for at least one elastic particle among the three.
    auto canBeBound = [&](int32_t i) {
        return (flags[static_cast<size_t>(i)] & (PARTICLE_WALL | PARTICLE_SPRING | PARTICLE_ELASTIC)) != 0 ||
               (group(i) && (group(i)->m_GroupFlags & PARTICLE_GROUP_RIGID));
    };
    auto strengthOf = [&](int32_t i) { return group(i) ? group(i)->m_Strength : 1.0f; };
    const float cell = 0.5f * kParticleStride * system.Diameter();
    // Written this way round to turn away a NaN as well as zero, before the division.
    if (!(cell > 0.0f)) return triads;
    const float inverseCell = 1.0f / cell;
    std::map<int64_t, std::vector<Generator>> tiles;
    for (int32_t i = first; i < last; ++i) {
        const size_t k = static_cast<size_t>(i);
        if ((flags[k] & PARTICLE_ZOMBIE) || !canBeBound(i)) continue;
        const b2Vec2 p = positions[k];
        tiles[TileKey(TileOf(p.x * inverseCell), TileOf(p.y * inverseCell))].push_back({p, i, necessary(i)});
    }
    const float maxSquared = (kMaxTriadDistance * system.Diameter()) * (kMaxTriadDistance * system.Diameter());
    auto node = [&](int32_t a, int32_t b, int32_t c) {
        const b2Vec2 pa = positions[static_cast<size_t>(a)], pb = positions[static_cast<size_t>(b)],
                     pc = positions[static_cast<size_t>(c)];
        const uint32_t both = flags[static_cast<size_t>(a)] | flags[static_cast<size_t>(b)] | flags[static_cast<size_t>(c)];
        if (!(both & PARTICLE_ELASTIC) || b2DistanceSquared(pa, pb) >= maxSquared || b2DistanceSquared(pa, pc) >= maxSquared ||
            b2DistanceSquared(pb, pc) >= maxSquared)
            return;
        int32_t ids[3] = {a, b, c};
        // Sorted so that the same three compare equal whichever corner was found first; the
        // offsets stored below follow this order too.
        std::sort(ids, ids + 3);
        const b2Vec2 mid = (1.0f / 3.0f) * (pa + pb + pc);
        const float strength = std::min({strengthOf(a), strengthOf(b), strengthOf(c)});
        triads.push_back({ids[0], ids[1], ids[2], both, strength, positions[static_cast<size_t>(ids[0])] - mid,
                          positions[static_cast<size_t>(ids[1])] - mid, positions[static_cast<size_t>(ids[2])] - mid});
    };
    const int32_t side = kTileCells + 2 * kTileMargin;
    for (const auto& [key, own] : tiles) {
        if (std::none_of(own.begin(), own.end(), [](const Generator& g) { return g.necessary; })) continue;
        const int32_t tx = static_cast<int32_t>(key >> 32);
        const int32_t tileY = static_cast<int32_t>(static_cast<uint32_t>(key & 0xFFFFFFFF));
        std::vector<Generator> generators;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                auto found = tiles.find(TileKey(tx + dx, tileY + dy));
                // Copied because TileTriangles turns the centres into cells of this tile's grid,
                // while the same particles serve the searches of up to nine tiles.
                if (found != tiles.end()) generators.insert(generators.end(), found->second.begin(), found->second.end());
            }
        // Starts 8 cells before the tile: for tile 1 that is cell 248, so a particle in cell 256
        // lands in column 8, the first of the core.
        const b2Vec2 lower(cell * (static_cast<float>(tx) * kTileCells - kTileMargin),
                           cell * (static_cast<float>(tileY) * kTileCells - kTileMargin));
        TileTriangles(generators, lower, inverseCell, side, kTileMargin, kTileMargin + kTileCells, node);
    }
    auto ids = [](const PhysicsParticleTriad& t) { return std::tie(t.a, t.b, t.c); };
    // std::unique drops only adjacent repeats, so equal threes must be brought together first. The
    // tests also rely on this order when they compare entry by entry.
    std::sort(triads.begin(), triads.end(),
              [&ids](const PhysicsParticleTriad& x, const PhysicsParticleTriad& y) { return ids(x) < ids(y); });
    triads.erase(std::unique(triads.begin(), triads.end(),
                             [&ids](const PhysicsParticleTriad& x, const PhysicsParticleTriad& y) { return ids(x) == ids(y); }),
                 triads.end());
    return triads;
}

}  // namespace physics_test
