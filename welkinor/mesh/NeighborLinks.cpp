// triangles_update_neighbors_and_edges: throws away every neighbour link and the whole edge
// table and rebuilds both from the triangles' corners. Each side that is still unlinked gets a
// new edge and is linked to the first unlinked side of another triangle that joins the same two
// vertices, so a side shared by two triangles yields one edge, found from the lower-numbered
// triangle, and the edges come out triangle by triangle, side by side. When the edges would not
// fit their table (more sides than rows, few of them shared), nothing changes.
//
// The pass as stated scans every triangle for every unlinked side. The sorted form gives the
// same answer from a table of sides sorted by their vertex pair: the candidates for a side are
// exactly the sides with the same pair, in the scan's order (triangle, then side).
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshIndex.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

void SkyMesh_AppendEdge(CInstance* self, double a, double b) {
    using namespace app;
    using namespace ctl;
    const double e = Get(self, num_edges);
    Set2(self, edge_v, e, 0, a);
    Set2(self, edge_v, e, 1, b);
    Set(self, num_edges, e + 1);
    SkyMeshIndex_EdgeAppended(self, e);
}

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

void ClearLinks(CInstance* self) {
    for (double i = 0; Lt(i, Get(self, num_triangles)); i += 1) {
        Set2(self, triangle_n, i, 0, -1);
        Set2(self, triangle_n, i, 1, -1);
        Set2(self, triangle_n, i, 2, -1);
    }
}

// Corner values small enough that single precision holds them exactly.
constexpr double kExactCornerLimit = 16777216.0;

}  // namespace KW_LOCAL
}  // namespace

void SkyMesh_RebuildLinksByScan(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace ctl;
    KW_LOCAL::ClearLinks(self);
    Set(self, num_edges, 0);
    for (double i = 0; Lt(i, Get(self, num_triangles)); i += 1) {
        for (double k = 0; k < 3; k += 1) {
            if (Compiled_NotEqualReal(Get2(self, triangle_n, i, k), -1)) continue;
            const double a = Get2(self, triangle_v, i, k);
            const double b = Get2(self, triangle_v, i, std::fmod(k + 1, 3));
            SkyMesh_AppendEdge(self, a, b);
            bool found = false;
            for (double t = 0; Lt(t, Get(self, num_triangles)) && !found; t += 1) {
                if (Eq(t, i)) continue;
                for (double m = 0; m < 3; m += 1) {
                    if (Compiled_NotEqualReal(Get2(self, triangle_n, t, m), -1)) continue;
                    const double c = Get2(self, triangle_v, t, m);
                    const double d = Get2(self, triangle_v, t, std::fmod(m + 1, 3));
                    if ((Eq(a, c) && Eq(b, d)) || (Eq(a, d) && Eq(b, c))) {
                        Set2(self, triangle_n, i, k, t);
                        Set2(self, triangle_n, t, m, i);
                        found = true;
                        break;
                    }
                }
            }
        }
    }
}

int64_t SkyMesh_RebuiltEdgeCount(const std::vector<std::array<int32_t, 3>>& triangles) {
    // Sides (3t + k) sorted by their vertex pair and, within a pair, in the rebuild's order.
    const size_t count = triangles.size() * 3;
    std::vector<std::pair<uint64_t, size_t>> sides(count);
    for (size_t s = 0; s < count; ++s) {
        const int32_t a = triangles[s / 3][s % 3];
        const int32_t b = triangles[s / 3][(s % 3 + 1) % 3];
        const uint64_t lo = static_cast<uint32_t>(std::min(a, b));
        const uint64_t hi = static_cast<uint32_t>(std::max(a, b));
        sides[s] = {lo << 32 | hi, s};
    }
    std::sort(sides.begin(), sides.end());
    // Each side's run of equal pairs ends at runEnd; a run's cursor passes its linked sides.
    std::vector<size_t> runOf(count), runStart, runEnd;
    for (size_t p = 0; p < count; ++p) {
        if (p == 0 || sides[p].first != sides[p - 1].first) {
            runStart.push_back(p);
            runEnd.push_back(p);
        }
        runEnd.back() = p + 1;
        runOf[sides[p].second] = runStart.size() - 1;
    }
    std::vector<size_t> cursor = runStart;
    std::vector<bool> linked(count, false);
    int64_t edges = 0;
    for (size_t side = 0; side < count; ++side) {
        if (linked[side]) continue;
        ++edges;
        const size_t run = runOf[side];
        while (cursor[run] < runEnd[run] && linked[sides[cursor[run]].second]) ++cursor[run];
        for (size_t p = cursor[run]; p < runEnd[run]; ++p) {
            const size_t candidate = sides[p].second;
            if (candidate / 3 == side / 3 || linked[candidate]) continue;
            linked[side] = linked[candidate] = true;
            break;
        }
    }
    return edges;
}

bool SkyMesh_RebuildFits(CInstance* self, double* edges) {
    using namespace app;
    using namespace ctl;
    const double count = Get(self, num_triangles);
    *edges = 3 * count;
    if (!(*edges > static_cast<double>(kSkyTableRows))) return true;
    // Only the sorted form's whole-number corners can be counted ahead; otherwise every side
    // counts as an edge of its own.
    if (!SkyMesh_SortedRebuildApplies(self)) return false;
    std::vector<std::array<int32_t, 3>> triangles(static_cast<size_t>(std::ceil(count)));
    for (size_t t = 0; t < triangles.size(); ++t) {
        for (int32_t k = 0; k < 3; ++k) {
            triangles[t][k] = static_cast<int32_t>(Get2(self, triangle_v, static_cast<double>(t), k));
        }
    }
    *edges = static_cast<double>(SkyMesh_RebuiltEdgeCount(triangles));
    return *edges <= static_cast<double>(kSkyTableRows);
}

bool SkyMesh_SortedRebuildApplies(CInstance* self) {
    using namespace app;
    using namespace ctl;
    // With an epsilon of 0 the value comparison finds no two values equal; the scan then links
    // nothing, which the sorted form does not model.
    if (!(g_MathEpsilon > 0)) return false;
    const double count = Get(self, num_triangles);
    if (!(count >= 0 && count < KW_LOCAL::kExactCornerLimit) || count != std::trunc(count)) return false;
    DynValue* corners = Var(self, triangle_v);
    for (int32_t t = 0; t < static_cast<int32_t>(std::ceil(count)); ++t) {
        for (int32_t k = 0; k < 3; ++k) {
            const DynValue* corner = DynValue_ArrayRead(corners, PackedIndex(t, k));
            if (!corner || corner->Kind() != VALUE_REAL) return false;
            const double v = corner->real;
            if (!(std::fabs(v) < KW_LOCAL::kExactCornerLimit) || v != std::trunc(v)) return false;
        }
    }
    return true;
}

void SkyMesh_RebuildLinksSorted(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace ctl;
    KW_LOCAL::ClearLinks(self);
    Set(self, num_edges, 0);
    const int32_t count = static_cast<int32_t>(std::ceil(Get(self, num_triangles)));
    if (count <= 0) return;

    std::vector<int32_t> corner(static_cast<size_t>(count) * 3);
    for (int32_t t = 0; t < count; ++t) {
        for (int32_t k = 0; k < 3; ++k) corner[t * 3 + k] = static_cast<int32_t>(Get2(self, triangle_v, t, k));
    }
    auto pairKey = [&](int32_t side) {
        const int32_t t = side / 3;
        const int32_t k = side % 3;
        const int32_t a = corner[t * 3 + k];
        const int32_t b = corner[t * 3 + (k + 1) % 3];
        const uint32_t lo = static_cast<uint32_t>(std::min(a, b));
        const uint32_t hi = static_cast<uint32_t>(std::max(a, b));
        return (static_cast<uint64_t>(lo) << 32) | hi;
    };

    // Sides sorted by vertex pair, and within a pair in the scan's order (side = 3t + k).
    std::vector<std::pair<uint64_t, int32_t>> sides(static_cast<size_t>(count) * 3);
    for (int32_t s = 0; s < count * 3; ++s) sides[s] = {pairKey(s), s};
    std::sort(sides.begin(), sides.end());
    // For each side: its run of equal pairs [runStart, runEnd) in the sorted table.
    std::vector<int32_t> runOf(static_cast<size_t>(count) * 3);
    std::vector<int32_t> runStart, runEnd, runCursor;
    for (size_t p = 0; p < sides.size(); ++p) {
        if (p == 0 || sides[p].first != sides[p - 1].first) {
            runStart.push_back(static_cast<int32_t>(p));
            runEnd.push_back(static_cast<int32_t>(p));
        }
        runEnd.back() = static_cast<int32_t>(p) + 1;
        runOf[sides[p].second] = static_cast<int32_t>(runStart.size()) - 1;
    }
    runCursor = runStart;

    std::vector<int32_t> link(static_cast<size_t>(count) * 3, -1);
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t side = i * 3 + k;
            if (link[side] != -1) continue;
            SkyMesh_AppendEdge(self, corner[side], corner[i * 3 + (k + 1) % 3]);
            const int32_t run = runOf[side];
            // Sides that are linked stay linked: the run's cursor skips them for good.
            int32_t& cursor = runCursor[run];
            while (cursor < runEnd[run] && link[sides[cursor].second] != -1) ++cursor;
            for (int32_t p = cursor; p < runEnd[run]; ++p) {
                const int32_t candidate = sides[p].second;
                if (candidate / 3 == i || link[candidate] != -1) continue;
                link[side] = candidate / 3;
                link[candidate] = i;
                Set2(self, triangle_n, i, k, candidate / 3);
                Set2(self, triangle_n, candidate / 3, candidate % 3, i);
                break;
            }
        }
    }
}

DynValue* ksc_Script_triangles_update_neighbors_and_edges(CInstance* self, CInstance* other, DynValue* result,
                                                          int argc, DynValue** args) {
    StackTraceEntry trace("ksc_Script_triangles_update_neighbors_and_edges", 1);
    trace.line = 1;
    double edges = 0;
    if (!SkyMesh_RebuildFits(self, &edges)) return result;
    if (SkyMesh_SortedRebuildApplies(self)) {
        SkyMesh_RebuildLinksSorted(self, other);
    } else {
        SkyMesh_RebuildLinksByScan(self, other);
    }
    return result;
}
