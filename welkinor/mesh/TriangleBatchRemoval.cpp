// The removals are played through on the original row numbers: a count of the rows still
// present below any row (a Fenwick tree) gives the number a row, or a link, would carry at each
// step, and the tables are written once at the end. A link is kept as the row it held at the
// start: after removals it holds that row's number less the number of removed rows at or below
// it, which is what lowering every link at or above each removed row leaves.
#include "welkinor/mesh/TriangleBatchRemoval.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshIndex.h"
#include "welkinor/mesh/NumberElements.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// Rows present, counted by prefix.
class PresentRows {
public:
    explicit PresentRows(int32_t rows) : m_Tree(static_cast<size_t>(rows) + 1, 0), m_Count(rows) {
        for (int32_t i = 1; i <= rows; ++i) {
            m_Tree[static_cast<size_t>(i)] += 1;
            const int32_t up = i + (i & -i);
            if (up <= rows) m_Tree[static_cast<size_t>(up)] += m_Tree[static_cast<size_t>(i)];
        }
    }
    // Rows present among 0 .. r - 1.
    int32_t Below(int32_t r) const {
        int32_t sum = 0;
        for (int32_t i = r; i > 0; i -= i & -i) sum += m_Tree[static_cast<size_t>(i)];
        return sum;
    }
    void Remove(int32_t r) {
        for (int32_t i = r + 1; i <= static_cast<int32_t>(m_Tree.size()) - 1; i += i & -i) {
            m_Tree[static_cast<size_t>(i)] -= 1;
        }
        m_Count -= 1;
    }
    // The present row whose number is n (0 <= n < Count()).
    int32_t Select(int32_t n) const {
        int32_t position = 0;
        int32_t left = n + 1;
        int32_t step = 1;
        while (step * 2 < static_cast<int32_t>(m_Tree.size())) step *= 2;
        for (; step > 0; step /= 2) {
            const int32_t next = position + step;
            if (next < static_cast<int32_t>(m_Tree.size()) && m_Tree[static_cast<size_t>(next)] < left) {
                position = next;
                left -= m_Tree[static_cast<size_t>(next)];
            }
        }
        return position;  // one-based, the row is position + 1; zero-based, position
    }
    int32_t Count() const { return m_Count; }

private:
    std::vector<int32_t> m_Tree;
    int32_t m_Count;
};

// The neighbour links as they stand: each the row it held at the start (-1 for none), or opened.
struct Links {
    std::vector<std::array<int32_t, 3>> start;
    std::vector<std::array<bool, 3>> opened;
};

// The number link [t, k] carries now.
int32_t LinkNow(const Links& links, const PresentRows& present, int32_t t, int32_t k) {
    if (links.opened[static_cast<size_t>(t)][static_cast<size_t>(k)]) return -1;
    const int32_t v = links.start[static_cast<size_t>(t)][static_cast<size_t>(k)];
    if (v < 0) return v;
    const int32_t removedUpTo = (v + 1) - present.Below(v + 1);
    return v - removedUpTo;
}

bool ReadLinks(CInstance* self, int32_t rows, Links* links) {
    links->start.resize(static_cast<size_t>(rows));
    links->opened.assign(static_cast<size_t>(rows), {false, false, false});
    DynValue* table = Var(self, triangle_n);
    for (int32_t t = 0; t < rows; ++t) {
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t packed = PackedIndex(t, k);
            const DynValue* element = NumberElement_InPlace(table, packed);
            if (!element) element = DynValue_ArrayRead(table, packed);
            int32_t v = 0;
            if (!element || element->Kind() != VALUE_REAL || !SkyMeshIndex::Key(element->real, &v)) return false;
            if (v < -1 || v >= rows) return false;
            links->start[static_cast<size_t>(t)][static_cast<size_t>(k)] = v;
        }
    }
    return true;
}

// The relevant list: its entries, and the whole-number ones for the look-up.
struct RelevantList {
    double count = 0;
    std::vector<double> added;
    std::unordered_set<int64_t> listed;
};

bool ReadRelevant(CInstance* self, RelevantList* list) {
    list->count = Get(self, num_relevant_vertices);
    int32_t rows = 0;
    if (!SkyMeshIndex::Key(list->count, &rows) || rows < 0) return false;
    for (int32_t i = 0; i < rows; ++i) {
        int32_t v = 0;
        if (!SkyMeshIndex::Key(Get(self, relevant_vertex, i), &v)) return false;
        list->listed.insert(v);
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

bool SkyMesh_RemoveTrianglesWithFreeSides(CInstance* self, const std::vector<SkyMeshRemovedTriangle>& removed) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    SkyMeshIndex* index = SkyMeshIndex_Checked(self);
    if (!index) return false;
    const int32_t triangles = index->Triangles();
    const int32_t edges = index->Edges();
    Links links;
    RelevantList relevant;
    if (!ReadLinks(self, triangles, &links) || !ReadRelevant(self, &relevant)) return false;
    double last = -1;
    for (const SkyMeshRemovedTriangle& r : removed) {
        int32_t row = 0;
        if (!SkyMeshIndex::Key(r.row, &row) || row <= last || row >= triangles) return false;
        last = row;
    }

    PresentRows present(triangles);
    std::vector<bool> edgePresent(static_cast<size_t>(edges), true);
    std::vector<bool> trianglePresent(static_cast<size_t>(triangles), true);
    int32_t firstEdgeRemoved = edges;
    for (const SkyMeshRemovedTriangle& r : removed) {
        const int32_t x = static_cast<int32_t>(r.row);
        const auto& corners = index->Corners(x);
        // The corners join the relevant list, each once.
        for (const int32_t w : corners) {
            if (relevant.listed.insert(w).second) relevant.added.push_back(w);
        }
        // Each neighbour opens its first link back to x.
        const int32_t t = present.Below(x);
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t n = LinkNow(links, present, x, i);
            if (n == -1) continue;
            if (n < 0 || n >= present.Count()) return false;
            const int32_t y = present.Select(n);
            for (int32_t k = 0; k < 3; ++k) {
                if (LinkNow(links, present, y, k) == t) {
                    links.opened[static_cast<size_t>(y)][static_cast<size_t>(k)] = true;
                    break;
                }
            }
        }
        present.Remove(x);
        trianglePresent[static_cast<size_t>(x)] = false;
        // The sides whose edge no triangle uses any more lose it.
        for (int32_t s = 0; s < 3; ++s) {
            const int32_t p = corners[static_cast<size_t>(s)];
            const int32_t q = corners[static_cast<size_t>((s + 1) % 3)];
            int32_t e = -1;
            for (const int32_t candidate : index->EdgesAt(p)) {
                const auto& end = index->Ends(candidate);
                if (edgePresent[static_cast<size_t>(candidate)] &&
                    ((end[0] == p && end[1] == q) || (end[0] == q && end[1] == p))) {
                    e = candidate;
                    break;
                }
            }
            if (e == -1) continue;
            const auto& end = index->Ends(e);
            bool used = false;
            for (const int32_t u : index->TrianglesAt(end[0])) {
                const auto& c = index->Corners(u);
                if (trianglePresent[static_cast<size_t>(u)] && (c[0] == end[1] || c[1] == end[1] || c[2] == end[1])) {
                    used = true;
                    break;
                }
            }
            if (used) continue;
            edgePresent[static_cast<size_t>(e)] = false;
            firstEdgeRemoved = std::min(firstEdgeRemoved, e);
        }
    }

    // The tables, written once. With every removal made, the rows present below each row are
    // counted once, so that the links' numbers now are read without the tree.
    std::vector<int32_t> presentBelow(static_cast<size_t>(triangles) + 1, 0);
    for (int32_t t = 0; t < triangles; ++t) {
        const size_t row = static_cast<size_t>(t);
        presentBelow[row + 1] = presentBelow[row] + (trianglePresent[row] ? 1 : 0);
    }
    auto linkNow = [&](int32_t t, int32_t k) {
        if (links.opened[static_cast<size_t>(t)][static_cast<size_t>(k)]) return -1;
        const int32_t v = links.start[static_cast<size_t>(t)][static_cast<size_t>(k)];
        return v < 0 ? v : presentBelow[static_cast<size_t>(v) + 1] - 1;
    };
    DynValue* cornerTable = Var(self, triangle_v);
    DynValue* linkTable = Var(self, triangle_n);
    int32_t next = 0;
    for (int32_t t = 0; t < triangles; ++t) {
        if (!trianglePresent[static_cast<size_t>(t)]) continue;
        for (int32_t k = 0; k < 3; ++k) {
            if (next != t) NumberElement_Write(cornerTable, PackedIndex(next, k), index->Corners(t)[static_cast<size_t>(k)]);
            const int32_t link = linkNow(t, k);
            if (next != t || link != links.start[static_cast<size_t>(t)][static_cast<size_t>(k)]) {
                NumberElement_Write(linkTable, PackedIndex(next, k), link);
            }
        }
        next += 1;
    }
    Set(self, num_triangles, next);
    DynValue* endTable = Var(self, edge_v);
    next = firstEdgeRemoved;
    for (int32_t e = firstEdgeRemoved; e < edges; ++e) {
        if (!edgePresent[static_cast<size_t>(e)]) continue;
        NumberElement_Write(endTable, PackedIndex(next, 0), index->Ends(e)[0]);
        NumberElement_Write(endTable, PackedIndex(next, 1), index->Ends(e)[1]);
        next += 1;
    }
    Set(self, num_edges, next);
    for (const double w : relevant.added) {
        Set(self, relevant_vertex, relevant.count, w);
        relevant.count += 1;
        Set(self, num_relevant_vertices, relevant.count);
    }
    // The lookups follow the tables, for the next frame's questions.
    index->KeepRows(trianglePresent, edgePresent);
    return true;
}
