// delete_selection and remove_free_edges_and_update_relevant_points. The selected vertices
// go with every edge and triangle that touches one of them, in one pass: marks, old-to-new
// index maps, then each table compacted once (every old index is at least its new one, so a
// row is read before any row at or above it is written). Kept elements keep their order.
// Afterwards every edge on no triangle goes and the relevant list is rebuilt from the open
// borders.
#include <vector>

#include "welkinor/AppScript.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// Copies entry `from` of a per-vertex table to entry `to`.
void MoveEntry(CInstance* self, const CompiledNameRef& table, double from, double to) {
    Set(self, table, to, Get(self, table, from));
}

// Triangle t has a corner marked in vertex_selected.
bool TouchesMarked(CInstance* self, DynValue* vertexSelected, double t) {
    return IsTrue(At(vertexSelected, Get2(self, triangle_v, t, 0))) ||
           IsTrue(At(vertexSelected, Get2(self, triangle_v, t, 1))) ||
           IsTrue(At(vertexSelected, Get2(self, triangle_v, t, 2)));
}

// The elements 0 .. count − 1 not marked are kept, in order: newind[i] (when asked for) is the
// new index of kept element i, oldind[k] the old index of the element that becomes k; the count
// becomes the number kept.
void KeepUnmarked(CInstance* self, const CompiledNameRef& count, DynValue* marks, DynValue* newind, DynValue* oldind) {
    double k = 0;
    for (double i = 0; Lt(i, Get(self, count)); i += 1) {
        if (!IsTrue(At(marks, i))) {
            if (newind) SetAt(newind, i, k);
            SetAt(oldind, k, i);
            k += 1;
        }
    }
    Set(self, count, k);
}

// vert_tri[v, j] with j below num_vert_tris[v]: the triangle of each corner at vertex v. One
// list per vertex, so that neither the number of vertices nor the triangles around one vertex
// meet the limits of a two-dimensional array's rows.
class VertexTriangles {
public:
    explicit VertexTriangles(double vertices) : m_Lists(static_cast<size_t>(std::max(0, ToIndex(vertices)))) {}
    // The list of vertex v; a corner past the vertices gets a list of its own, a negative one
    // is reported as the array write would be.
    std::vector<double>* Of(double v) {
        const int32_t i = ToIndex(v);
        if (i < 0) {
            Compiled_ArrayWriteError(0, i);
            return nullptr;
        }
        if (static_cast<size_t>(i) >= m_Lists.size()) m_Lists.resize(static_cast<size_t>(i) + 1);
        return &m_Lists[static_cast<size_t>(i)];
    }
    // The number of triangles holding both vertices (pairs of equal entries of the two lists).
    double Shared(double a, double b) {
        const std::vector<double>* la = Of(a);
        const std::vector<double>* lb = Of(b);
        if (!la || !lb) return 0;
        double s = 0;
        for (double ta : *la) {
            for (double tb : *lb) {
                if (Eq(ta, tb)) s += 1;
            }
        }
        return s;
    }

private:
    std::vector<std::vector<double>> m_Lists;
};

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_delete_selection(CInstance* self, CInstance* other, DynValue* result, int argc,
                                      DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_delete_selection", 1);
    CompiledLocal vertexSelected, triangleDeleted, edgeDeleted, vertNewind, vertOldind, edgeOldind, triNewind,
        triOldind, call;

    // Marks.
    trace.line = 2;
    for (double v = 0; Lt(v, Get(self, num_vertices)); v += 1) SetAt(&vertexSelected, v, 0);
    for (double i = 0; Lt(i, Get(self, num_selected_vertices)); i += 1) {
        SetAt(&vertexSelected, Get(self, selected_vertex, i), 1);
    }
    trace.line = 8;
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        SetAt(&triangleDeleted, t, TouchesMarked(self, &vertexSelected, t) ? 1 : 0);
    }

    // Links to a removed triangle go before the links are renumbered.
    trace.line = 14;
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        for (double k = 0; k < 3; k += 1) {
            const double n = Get2(self, triangle_n, t, k);
            if (Compiled_NotEqualReal(n, -1) && IsTrue(At(&triangleDeleted, n))) Set2(self, triangle_n, t, k, -1);
        }
    }
    trace.line = 22;
    for (double e = 0; Lt(e, Get(self, num_edges)); e += 1) {
        const bool marked = IsTrue(At(&vertexSelected, Get2(self, edge_v, e, 0))) ||
                            IsTrue(At(&vertexSelected, Get2(self, edge_v, e, 1)));
        SetAt(&edgeDeleted, e, marked ? 1 : 0);
    }

    // Index maps.
    trace.line = 29;
    KeepUnmarked(self, num_vertices, &vertexSelected, &vertNewind, &vertOldind);
    trace.line = 38;
    KeepUnmarked(self, num_edges, &edgeDeleted, nullptr, &edgeOldind);
    trace.line = 46;
    KeepUnmarked(self, num_triangles, &triangleDeleted, &triNewind, &triOldind);

    // Compaction.
    trace.line = 55;
    for (double i = 0; Lt(i, Get(self, num_vertices)); i += 1) {
        const double o = At(&vertOldind, i);
        MoveEntry(self, vertex_x, o, i);
        MoveEntry(self, vertex_y, o, i);
        MoveEntry(self, vertex_z, o, i);
        MoveEntry(self, vertex_color, o, i);
        MoveEntry(self, vertex_group, o, i);
        MoveEntry(self, vertex_layer, o, i);
    }
    trace.line = 64;
    for (double i = 0; Lt(i, Get(self, num_edges)); i += 1) {
        const double o = At(&edgeOldind, i);
        Set2(self, edge_v, i, 0, At(&vertNewind, Get2(self, edge_v, o, 0)));
        Set2(self, edge_v, i, 1, At(&vertNewind, Get2(self, edge_v, o, 1)));
    }
    trace.line = 70;
    for (double i = 0; Lt(i, Get(self, num_triangles)); i += 1) {
        const double o = At(&triOldind, i);
        for (double j = 0; j < 3; j += 1) Set2(self, triangle_v, i, j, At(&vertNewind, Get2(self, triangle_v, o, j)));
        for (double j = 0; j < 3; j += 1) {
            double n = Get2(self, triangle_n, o, j);
            if (Compiled_NotEqualReal(n, -1)) n = At(&triNewind, n);
            Set2(self, triangle_n, i, j, n);
        }
    }

    trace.line = 82;
    Set(self, num_selected_vertices, 0);
    trace.line = 83;
    CallScript(ksc_Script_remove_free_edges_and_update_relevant_points, self, other, &call);
    return result;
}

DynValue* ksc_Script_remove_free_edges_and_update_relevant_points(CInstance* self, CInstance* other,
                                                                  DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_remove_free_edges_and_update_relevant_points", 1);
    CompiledLocal vertRelevant, edgeDes;
    trace.line = 1;
    for (double v = 0; Lt(v, Get(self, num_vertices)); v += 1) SetAt(&vertRelevant, v, 0);
    trace.line = 5;
    KW_LOCAL::VertexTriangles vertTri(Get(self, num_vertices));
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        for (double j = 0; j < 3; j += 1) {
            if (std::vector<double>* list = vertTri.Of(Get2(self, triangle_v, t, j))) list->push_back(t);
        }
    }

    trace.line = 13;
    Set(self, num_relevant_vertices, 0);
    for (double e = 0; Lt(e, Get(self, num_edges)); e += 1) {
        trace.line = 15;
        const double a = Get2(self, edge_v, e, 0);
        const double b = Get2(self, edge_v, e, 1);
        SetAt(&edgeDes, e, 0);
        const double s = vertTri.Shared(a, b);
        if (Compiled_EqualReal(s, 0)) {
            SetAt(&edgeDes, e, 1);
            SetAt(&vertRelevant, a, 1);
            SetAt(&vertRelevant, b, 1);
        } else if (Compiled_EqualReal(s, 1)) {
            SetAt(&vertRelevant, a, 1);
            SetAt(&vertRelevant, b, 1);
        }
    }

    trace.line = 33;
    for (double v = 0; Lt(v, Get(self, num_vertices)); v += 1) {
        if (vertTri.Of(v)->empty() || IsTrue(At(&vertRelevant, v))) {
            Set(self, relevant_vertex, Get(self, num_relevant_vertices), v);
            Set(self, num_relevant_vertices, Get(self, num_relevant_vertices) + 1);
        }
    }

    trace.line = 39;
    double k = 0;
    for (double e = 0; Lt(e, Get(self, num_edges)); e += 1) {
        if (!IsTrue(At(&edgeDes, e))) {
            Set2(self, edge_v, k, 0, Get2(self, edge_v, e, 0));
            Set2(self, edge_v, k, 1, Get2(self, edge_v, e, 1));
            k += 1;
        }
    }
    Set(self, num_edges, k);
    return result;
}
