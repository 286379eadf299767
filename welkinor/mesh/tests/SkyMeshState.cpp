/*
 * Copies the mesh tables between an instance's variable slots and plain vectors, and checks the
 * rules that a well-formed triangle mesh keeps. Reading goes straight to the slots, so a missing
 * or non-numeric element arrives as NaN instead of raising an error, while writing goes through
 * app::Set and app::Set2. The checker works on the copied state alone and in stages: index ranges
 * first, then distinct corners, links, edges and finally orientation. The later stages use the
 * values that the first one has passed as subscripts.
 */
#include "welkinor/mesh/tests/SkyMeshState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <tuple>

#include "core/Instance.h"
#include "welkinor/AppScript.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

// Marks an absent value in the readers. NaN equals nothing, itself included, so two states that
// both hold one compare as different.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The slot number is the bound id less VARIABLE_ID_BASE, so the references must be bound before
// the first read. An id below the base or past the instance's slots gives null, which the callers
// treat as an absent variable.
DynValue* SlotOf(CInstance* self, const CompiledNameRef& ref) {
    const int32_t slot = ref.id - VARIABLE_ID_BASE;
    if (slot < 0 || slot >= self->m_SlotCount) return nullptr;
    return &self->m_pSlots[slot];
}

// Does no conversion: a variable of another kind than VALUE_REAL reads as NaN.
double Scalar(CInstance* self, const CompiledNameRef& ref) {
    DynValue* v = SlotOf(self, ref);
    return v && v->Kind() == VALUE_REAL ? v->real : kNaN;
}

// A table's array, looked up once for reading many elements.
struct Table {
    // Borrowed from the slot without taking a reference, so a Table must not be kept across a
    // change to its variable. Null when the variable holds no array.
    const SharedArray* arr = nullptr;

    Table(CInstance* self, const CompiledNameRef& ref) {
        DynValue* v = SlotOf(self, ref);
        if (v && v->Kind() == VALUE_ARRAY) arr = v->arr;
    }
    // Element [row, column] without raising anything: NaN when absent.
    double operator()(long row, long column) const {
        if (!arr) return kNaN;
        // Packing and splitting again lets a large column carry into the following rows: with a
        // stride S, element (0, S + 5) is read at row 1, column 5. Column depends on this for
        // one-dimensional tables longer than one row.
        const long long packed = static_cast<long long>(row) * ARRAY_ROW_STRIDE + column;
        const long long r = packed / ARRAY_ROW_STRIDE, c = packed % ARRAY_ROW_STRIDE;
        // Division truncates toward zero, so (0, -1) becomes row 0 and column -1, and it is the
        // test on c that refuses it.
        if (r < 0 || r >= arr->rowCount || c < 0 || c >= arr->rows[r].length) return kNaN;
        const DynValue& e = arr->rows[r].items[c];
        return e.Kind() == VALUE_REAL ? e.real : kNaN;
    }
};

bool HasArray(CInstance* self, const CompiledNameRef& ref) {
    DynValue* v = SlotOf(self, ref);
    return v && v->Kind() == VALUE_ARRAY;
}

// A count that was never set gives 0, so its table comes out empty. A negative count passes
// through here and is clamped by Column and Rows.
long Count(CInstance* self, const CompiledNameRef& ref) {
    const double n = Scalar(self, ref);
    return std::isnan(n) ? 0 : static_cast<long>(n);
}

// The first n entries of a one-dimensional table, into `out` (whose memory it reuses).
void Column(CInstance* self, const CompiledNameRef& ref, long n, std::vector<double>* out) {
    const Table table(self, ref);
    // Shrinking a vector keeps its capacity, so repeated reads of a mesh of similar size need no
    // new allocation.
    out->resize(static_cast<size_t>(std::max(n, 0L)));
    for (long i = 0; i < n; ++i) (*out)[static_cast<size_t>(i)] = table(0, i);
}

// The first n rows of a table of N columns.
template <size_t N>
void Rows(CInstance* self, const CompiledNameRef& ref, long n, std::vector<std::array<double, N>>* out) {
    // N is deduced from the element type of the output vector: 2 for edges, 3 for corners and
    // links.
    const Table table(self, ref);
    out->resize(static_cast<size_t>(std::max(n, 0L)));
    for (long r = 0; r < n; ++r) {
        for (size_t k = 0; k < N; ++k) (*out)[static_cast<size_t>(r)][k] = table(r, static_cast<long>(k));
    }
}

// NaN fails the first comparison, and so does 2.5, whose truncation is 2. Infinity passes that one
// and is stopped by the bounds. With a count of 4, exactly 0, 1, 2 and 3 are accepted.
bool IsIndex(double v, size_t count) { return v == std::trunc(v) && v >= 0 && v < static_cast<double>(count); }

}  // namespace KW_LOCAL
}  // namespace

SkyMeshState SkyMesh_Read(CInstance* self) {
    SkyMeshState s;
    SkyMesh_ReadInto(self, &s);
    return s;
}

void SkyMesh_ReadInto(CInstance* self, SkyMeshState* into) {
    using namespace KW_LOCAL;
    using namespace ctl;
    SkyMeshState& s = *into;
    // Tables are read up to their stored count and not to the length of their array, so rows left
    // over beyond the count stay out of the state.
    const long nv = Count(self, num_vertices);
    Column(self, vertex_x, nv, &s.vx);
    Column(self, vertex_y, nv, &s.vy);
    Column(self, vertex_z, nv, &s.vz);
    Column(self, vertex_color, nv, &s.color);
    Column(self, vertex_group, nv, &s.group);
    Column(self, vertex_layer, nv, &s.layer);
    // vertex_x2d alone decides for the three projection tables. Once it exists, a vertex without a
    // projected element reads as NaN there and the vectors keep their full length.
    const bool projected = HasArray(self, vertex_x2d);
    Column(self, vertex_x2d, projected ? nv : 0, &s.x2d);
    Column(self, vertex_y2d, projected ? nv : 0, &s.y2d);
    Column(self, vertex_d2d, projected ? nv : 0, &s.d2d);
    Rows(self, edge_v, Count(self, num_edges), &s.edges);
    Rows(self, triangle_v, Count(self, num_triangles), &s.corners);
    // Counted by num_triangles like the corners, so both vectors have the same length after a
    // read. The checker needs that, since it indexes them by the same triangle number.
    Rows(self, triangle_n, Count(self, num_triangles), &s.links);
    Column(self, relevant_vertex, Count(self, num_relevant_vertices), &s.relevant);
    Column(self, selected_vertex, Count(self, num_selected_vertices), &s.selected);
}

// Overwrites only the rows that the state holds; a longer table in the instance keeps its old
// tail, hidden by the smaller count. V() measures vx alone, so vy and vz must be at least as long,
// while the other vertex columns may be shorter and are filled up with defaults.
void SkyMesh_Write(CInstance* self, const SkyMeshState& s) {
    using namespace ctl;
    using app::Set;
    using app::Set2;
    for (size_t i = 0; i < s.V(); ++i) {
        const double d = static_cast<double>(i);
        Set(self, vertex_x, d, s.vx[i]);
        Set(self, vertex_y, d, s.vy[i]);
        Set(self, vertex_z, d, s.vz[i]);
        Set(self, vertex_color, d, i < s.color.size() ? s.color[i] : 16777215);
        Set(self, vertex_group, d, i < s.group.size() ? s.group[i] : 0);
        Set(self, vertex_layer, d, i < s.layer.size() ? s.layer[i] : 0);
        // A state without projection writes zeros here, so reading it back gives filled projection
        // vectors where the original had empty ones, and the two states do not compare as equal.
        Set(self, vertex_x2d, d, i < s.x2d.size() ? s.x2d[i] : 0);
        Set(self, vertex_y2d, d, i < s.y2d.size() ? s.y2d[i] : 0);
        Set(self, vertex_d2d, d, i < s.d2d.size() ? s.d2d[i] : 0);
    }
    Set(self, num_vertices, static_cast<double>(s.V()));
    for (size_t e = 0; e < s.E(); ++e) {
        Set2(self, edge_v, static_cast<double>(e), 0, s.edges[e][0]);
        Set2(self, edge_v, static_cast<double>(e), 1, s.edges[e][1]);
    }
    Set(self, num_edges, static_cast<double>(s.E()));
    for (size_t t = 0; t < s.F(); ++t) {
        for (int k = 0; k < 3; ++k) {
            Set2(self, triangle_v, static_cast<double>(t), k, s.corners[t][k]);
            // -1 means that no triangle is linked across the side, and the checker accepts it as
            // such.
            Set2(self, triangle_n, static_cast<double>(t), k, t < s.links.size() ? s.links[t][k] : -1);
        }
    }
    Set(self, num_triangles, static_cast<double>(s.F()));
    for (size_t i = 0; i < s.relevant.size(); ++i) Set(self, relevant_vertex, static_cast<double>(i), s.relevant[i]);
    Set(self, num_relevant_vertices, static_cast<double>(s.relevant.size()));
    for (size_t i = 0; i < s.selected.size(); ++i) Set(self, selected_vertex, static_cast<double>(i), s.selected[i]);
    Set(self, num_selected_vertices, static_cast<double>(s.selected.size()));
}

// Makes (7, 3) and (3, 7) the same pair (3, 7), so sides and edges match whichever way they run.
// The conversion to long is defined only for values in its range, so NaN must be ruled out
// beforehand.
VertexPair PairOf(double a, double b) {
    const long x = static_cast<long>(a), y = static_cast<long>(b);
    return x < y ? VertexPair{x, y} : VertexPair{y, x};
}

// Corner order does not matter, and a NaN corner matches nothing. With a equal to b, the result is
// the number of triangles that have that vertex.
int SkyMesh_TrianglesOnPair(const SkyMeshState& s, double a, double b) {
    int n = 0;
    for (const auto& c : s.corners) {
        const bool hasA = c[0] == a || c[1] == a || c[2] == a;
        const bool hasB = c[0] == b || c[1] == b || c[2] == b;
        if (hasA && hasB) ++n;
    }
    return n;
}

// The state must have a links row for every corners row, and vy and vz as long as vx, because
// these are indexed without a further check.
std::vector<std::string> SkyMesh_CheckInvariants(const SkyMeshState& s, const InvariantOptions& options) {
    using namespace KW_LOCAL;
    std::vector<std::string> faults;
    auto fault = [&](const std::string& text) {
        // Only the first 20 texts are kept, so an empty result is meaningful but the number of
        // faults is not a total.
        if (faults.size() < 20) faults.push_back(text);
    };
    const size_t V = s.V(), E = s.E(), F = s.F();

    // Indices within their counts.
    for (size_t t = 0; t < F; ++t) {
        for (int k = 0; k < 3; ++k) {
            if (!IsIndex(s.corners[t][k], V)) fault("triangle " + std::to_string(t) + " corner " + std::to_string(k) +
                                                     " = " + std::to_string(s.corners[t][k]) + " is no vertex");
            const double n = s.links[t][k];
            if (n != -1 && !IsIndex(n, F)) fault("triangle " + std::to_string(t) + " link " + std::to_string(k) +
                                                  " = " + std::to_string(n) + " is no triangle");
        }
    }
    for (size_t e = 0; e < E; ++e) {
        for (int k = 0; k < 2; ++k) {
            if (!IsIndex(s.edges[e][k], V)) fault("edge " + std::to_string(e) + " end " + std::to_string(k) + " = " +
                                                   std::to_string(s.edges[e][k]) + " is no vertex");
        }
        if (s.edges[e][0] == s.edges[e][1]) fault("edge " + std::to_string(e) + " joins a vertex to itself");
    }
    // With the option off the loop ends before its first step. An entry of -1 is accepted in this
    // list, but not in the selected list below.
    for (size_t i = 0; i < s.relevant.size() && options.requireRelevantVertices; ++i) {
        if (s.relevant[i] != -1 && !IsIndex(s.relevant[i], V)) fault("relevant entry " + std::to_string(i) + " is no vertex");
    }
    for (size_t i = 0; i < s.selected.size(); ++i) {
        if (!IsIndex(s.selected[i], V)) fault("selected entry " + std::to_string(i) + " is no vertex");
    }
    for (size_t i = 0; i < V; ++i) {
        if (!std::isfinite(s.vx[i]) || !std::isfinite(s.vy[i]) || !std::isfinite(s.vz[i]))
            fault("vertex " + std::to_string(i) + " has a position that is not finite");
    }
    // From here on corners and links serve as subscripts and are cast to integers, which needs
    // values that passed the range checks, so a fault so far ends the check.
    if (!faults.empty()) return faults;

    // Three distinct corners.
    for (size_t t = 0; t < F; ++t) {
        // The check goes on after a repeated corner, so one such triangle can cause more faults
        // below. Corners (4, 4, 7) have the side (4, 4), for which no edge can exist at this
        // point.
        const auto& c = s.corners[t];
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) fault("triangle " + std::to_string(t) + " repeats a corner");
    }

    // Mutual, side-specific links. The sides and the edges' vertex pairs are sorted by pair
    // (a side's triangles in their order), which groups them as a map would, without a node per
    // side: the checks run after every action on skies near the tables' limit.
    auto sideOf = [&](size_t t, int k) { return PairOf(s.corners[t][k], s.corners[t][(k + 1) % 3]); };
    // Side k runs from corner k to corner (k + 1) % 3, so side 2 closes the triangle from corner 2
    // to corner 0. Comparing t and k after the pair makes the order, and with it the fault texts,
    // repeatable.
    struct Side {
        VertexPair pair;
        size_t t;
        int k;
        bool operator<(const Side& o) const { return std::tie(pair, t, k) < std::tie(o.pair, o.t, o.k); }
    };
    std::vector<Side> sides;
    sides.reserve(3 * F);
    for (size_t t = 0; t < F; ++t) {
        for (int k = 0; k < 3; ++k) sides.push_back({sideOf(t, k), t, k});
    }
    std::sort(sides.begin(), sides.end());
    // Calls `each(first, last)` for every run of sides of one pair, in the pairs' order.
    auto forEachPair = [&](auto each) {
        // j stops one past the run and becomes the next i. Sides with the pairs (0, 1), (0, 1),
        // (0, 2) give the calls each(0, 2) and each(2, 3).
        for (size_t i = 0, j = 0; i < sides.size(); i = j) {
            for (j = i + 1; j < sides.size() && sides[j].pair == sides[i].pair;) ++j;
            each(i, j);
        }
    };
    auto hasSide = [&](const VertexPair& pair) {
        // lower_bound may stop at a larger pair or at the end when the pair is absent, so the hit
        // has to be confirmed afterwards.
        const auto at = std::lower_bound(sides.begin(), sides.end(), pair,
                                         [](const Side& side, const VertexPair& p) { return side.pair < p; });
        return at != sides.end() && at->pair == pair;
    };
    for (size_t t = 0; t < F; ++t) {
        for (int k = 0; k < 3; ++k) {
            const double n = s.links[t][k];
            if (n == -1) continue;
            const size_t u = static_cast<size_t>(n);
            bool back = false;
            // A link from t to u counts only if u has the same vertex pair on some side m and that
            // very side links t; a link back across another side is not enough. For a triangle
            // that links itself the loop does not run, so back stays false and the fault is
            // reported.
            for (int m = 0; m < 3 && u != t; ++m) back |= sideOf(u, m) == sideOf(t, k) && s.links[u][m] == t;
            if (!back) fault("triangle " + std::to_string(t) + " side " + std::to_string(k) + " links " +
                             std::to_string(u) + ", which does not link back across that side");
        }
    }
    if (options.requireSharedSidesLinked) {
        forEachPair([&](size_t first, size_t last) {
            // A single side is a border, and with three or more triangles on a pair it is not
            // determined which two should be linked, so only runs of two are tested.
            if (last - first != 2) return;
            const Side& a = sides[first];
            const Side& b = sides[first + 1];
            if (s.links[a.t][a.k] != static_cast<double>(b.t) || s.links[b.t][b.k] != static_cast<double>(a.t))
                fault("triangles " + std::to_string(a.t) + " and " + std::to_string(b.t) +
                      " share a side but are not linked");
        });
    }

    // One edge per vertex pair, and one for every side.
    std::vector<VertexPair> edgePairs;
    edgePairs.reserve(E);
    for (const auto& e : s.edges) edgePairs.push_back(PairOf(e[0], e[1]));
    std::sort(edgePairs.begin(), edgePairs.end());
    for (size_t i = 0, j = 0; i < edgePairs.size(); i = j) {
        for (j = i + 1; j < edgePairs.size() && edgePairs[j] == edgePairs[i];) ++j;
        // Direction does not count: the rows (2, 5) and (5, 2) are reported as stored 2 times.
        if (j - i > 1)
            fault("edge (" + std::to_string(edgePairs[i].first) + ", " + std::to_string(edgePairs[i].second) +
                  ") is stored " + std::to_string(j - i) + " times");
    }
    forEachPair([&](size_t first, size_t) {
        // One test per pair is enough, and the text names the lowest-numbered triangle, which
        // comes first in the run.
        const Side& side = sides[first];
        if (std::binary_search(edgePairs.begin(), edgePairs.end(), side.pair) ||
            options.sidesWithoutEdge.count(side.pair))
            return;
        fault("side (" + std::to_string(side.pair.first) + ", " + std::to_string(side.pair.second) +
              ") of triangle " + std::to_string(side.t) + " has no edge");
    });
    if (options.requireNoFreeEdges) {
        for (size_t i = 0; i < edgePairs.size(); ++i) {
            // Repeated rows are neighbours after sorting, so a doubled edge without a triangle is
            // reported as free only once.
            if (i > 0 && edgePairs[i] == edgePairs[i - 1]) continue;
            if (!hasSide(edgePairs[i]))
                fault("edge (" + std::to_string(edgePairs[i].first) + ", " + std::to_string(edgePairs[i].second) +
                      ") has no triangle");
        }
    }
    if (!options.requireFacingIn) return faults;

    // Facing in: ((P2 − P1) × (P2 − P0)) · (P0 + P1 + P2) > 0.
    for (size_t t = 0; t < F; ++t) {
        const auto& c = s.corners[t];
        const size_t a = static_cast<size_t>(c[0]), b = static_cast<size_t>(c[1]), d = static_cast<size_t>(c[2]);
        // u is P2 − P1 and w is P2 − P0. For the corners (0, 1, 0), (1, 0, 0), (0, 0, 1) the
        // normal is (1, 1, 1) and the dot product 3, so the triangle faces in; with the first two
        // corners swapped it is -3.
        const double ux = s.vx[d] - s.vx[b], uy = s.vy[d] - s.vy[b], uz = s.vz[d] - s.vz[b];
        const double wx = s.vx[d] - s.vx[a], wy = s.vy[d] - s.vy[a], wz = s.vz[d] - s.vz[a];
        const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        const double dot = nx * (s.vx[a] + s.vx[b] + s.vx[d]) + ny * (s.vy[a] + s.vy[b] + s.vy[d]) +
                           nz * (s.vz[a] + s.vz[b] + s.vz[d]);
        // Negating the comparison also catches NaN, which overflowing products can give. A dot
        // product of 0, from a triangle without area or in a plane through the origin, is a fault
        // too.
        if (!(dot > 0)) fault("triangle " + std::to_string(t) + " does not face in");
    }
    return faults;
}
