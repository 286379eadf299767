// Removal of triangles, edges and vertices. Every table stays dense and in order: the row of the
// removed element is closed by moving the later rows down by one, and the indices other tables
// hold are lowered to match. A vertex takes its edges and triangles with it, an edge the
// triangles on it; a triangle takes nothing but its own row.
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshIndex.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// Closes the gap at row e of edge_v (num_edges already lowered).
void CloseEdgeRow(CInstance* self, double e) {
    for (double i = e; Lt(i, Get(self, num_edges)); i += 1) {
        Set2(self, edge_v, i, 0, Get2(self, edge_v, i + 1, 0));
        Set2(self, edge_v, i, 1, Get2(self, edge_v, i + 1, 1));
    }
}

// Triangle t has v as one of its corners.
bool HasCorner(CInstance* self, double t, double v) {
    return Eq(Get2(self, triangle_v, t, 0), v) || Eq(Get2(self, triangle_v, t, 1), v) ||
           Eq(Get2(self, triangle_v, t, 2), v);
}

// Moves row i + 1 of a per-vertex table into row i.
void MoveVertexRow(CInstance* self, const CompiledNameRef& table, double i) {
    Set(self, table, i, Get(self, table, i + 1));
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_triangle_destroy(CInstance* self, CInstance* other, DynValue* result, int argc,
                                      DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_triangle_destroy", 1);
    trace.line = 1;
    const double t = Arg(argc, args, 0);
    if (Compiled_LessReal(t, 0)) return result;
    SkyMeshIndex_Forget(self);

    // The corners become relevant vertices, each at most once.
    trace.line = 3;
    for (double k = 0; k < 3; k += 1) {
        const double w = Get2(self, triangle_v, t, k);
        bool listed = false;
        for (double i = 0; Lt(i, Get(self, num_relevant_vertices)) && !listed; i += 1) {
            listed = Eq(Get(self, relevant_vertex, i), w);
        }
        trace.line = 7;
        if (!listed) {
            const double count = Get(self, num_relevant_vertices);
            Set(self, relevant_vertex, count, w);
            Set(self, num_relevant_vertices, count + 1);
        }
    }

    // The neighbours forget t.
    trace.line = 12;
    for (double i = 0; i < 3; i += 1) {
        const double n = Get2(self, triangle_n, t, i);
        if (Compiled_NotEqualReal(n, -1)) {
            for (double k = 0; k < 3; k += 1) {
                trace.line = 15;
                if (Eq(Get2(self, triangle_n, n, k), t)) {
                    Set2(self, triangle_n, n, k, -1);
                    break;
                }
            }
        }
    }

    trace.line = 20;
    Set(self, num_triangles, Get(self, num_triangles) - 1);
    for (double i = t; Lt(i, Get(self, num_triangles)); i += 1) {
        trace.line = 22;
        for (double k = 0; k < 3; k += 1) {
            Set2(self, triangle_v, i, k, Get2(self, triangle_v, i + 1, k));
            Set2(self, triangle_n, i, k, Get2(self, triangle_n, i + 1, k));
        }
    }

    trace.line = 27;
    for (double i = 0; Lt(i, Get(self, num_triangles)); i += 1) {
        for (double j = 0; j < 3; j += 1) {
            const double n = Get2(self, triangle_n, i, j);
            if (Ge(n, t)) Set2(self, triangle_n, i, j, n - 1);
        }
    }
    return result;
}

DynValue* ksc_Script_edge_destroy(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_edge_destroy", 1);
    CompiledLocal tris, call;
    trace.line = 1;
    const double e = Arg(argc, args, 0);
    if (Compiled_LessReal(e, 0)) return result;
    SkyMeshIndex_Forget(self);

    trace.line = 3;
    CallScript(ksc_Script_edge_get_triangles, self, other, &tris, e);
    trace.line = 4;
    const double length = Compiled_Real(CallValues(self, other, &call, fn::array_length_1d, &tris));
    if (Compiled_NotEqualReal(length, 3)) {
        // Each removal moves the triangles above it down by one: an entry is lowered by the
        // number of entries before it that were at or below it.
        for (double i = 0; Lt(i, length); i += 1) {
            trace.line = 6;
            double target = At(&tris, i);
            for (double j = 0; Lt(j, i); j += 1) {
                if (Ge(At(&tris, i), At(&tris, j))) target -= 1;
            }
            trace.line = 8;
            CallScript(ksc_Script_triangle_destroy, self, other, &call, target);
        }
    }

    trace.line = 11;
    Set(self, num_edges, Get(self, num_edges) - 1);
    KW_LOCAL::CloseEdgeRow(self, e);
    return result;
}

DynValue* ksc_Script_edge_destroy_quick(CInstance* self, CInstance* other, DynValue* result, int argc,
                                        DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_edge_destroy_quick", 1);
    trace.line = 1;
    const double e = Arg(argc, args, 0);
    if (Compiled_LessReal(e, 0)) return result;
    SkyMeshIndex_Forget(self);
    trace.line = 3;
    Set(self, num_edges, Get(self, num_edges) - 1);
    KW_LOCAL::CloseEdgeRow(self, e);
    return result;
}

DynValue* ksc_Script_vertex_destroy(CInstance* self, CInstance* other, DynValue* result, int argc,
                                    DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_vertex_destroy", 1);
    CompiledLocal call;
    trace.line = 1;
    const double v = Arg(argc, args, 0);
    if (Compiled_LessReal(v, 0)) return result;
    SkyMeshIndex_Forget(self);

    // Every edge at v goes, with the triangles on it.
    trace.line = 3;
    for (double i = 0; Lt(i, Get(self, num_edges)); i += 1) {
        trace.line = 4;
        if (Eq(Get2(self, edge_v, i, 0), v) || Eq(Get2(self, edge_v, i, 1), v)) {
            trace.line = 5;
            CallScript(ksc_Script_edge_destroy, self, other, &call, i);
            i -= 1;
        }
    }

    // A triangle at v can outlive its edges (a side whose edge carried three triangles, or a
    // side without an edge row); it goes too, so that no triangle keeps a corner that is about
    // to name another vertex.
    trace.line = 9;
    for (double t = 0; Lt(t, Get(self, num_triangles));) {
        if (HasCorner(self, t, v)) {
            trace.line = 10;
            CallScript(ksc_Script_triangle_destroy, self, other, &call, t);
        } else {
            t += 1;
        }
    }

    // Relevant vertices: v leaves a -1 in its place, those above it move down.
    trace.line = 14;
    for (double i = 0; Lt(i, Get(self, num_relevant_vertices)); i += 1) {
        const double w = Get(self, relevant_vertex, i);
        if (Eq(w, v)) {
            Set(self, relevant_vertex, i, -1);
        } else if (Gt(w, v)) {
            Set(self, relevant_vertex, i, w - 1);
        }
    }

    trace.line = 21;
    Set(self, num_vertices, Get(self, num_vertices) - 1);
    for (double i = v; Lt(i, Get(self, num_vertices)); i += 1) {
        trace.line = 23;
        MoveVertexRow(self, vertex_x, i);
        MoveVertexRow(self, vertex_y, i);
        MoveVertexRow(self, vertex_z, i);
        MoveVertexRow(self, vertex_x2d, i);
        MoveVertexRow(self, vertex_y2d, i);
        MoveVertexRow(self, vertex_d2d, i);
        MoveVertexRow(self, vertex_color, i);
        MoveVertexRow(self, vertex_group, i);
        MoveVertexRow(self, vertex_layer, i);
    }

    trace.line = 33;
    for (double i = 0; Lt(i, Get(self, num_triangles)); i += 1) {
        for (double j = 0; j < 3; j += 1) {
            const double w = Get2(self, triangle_v, i, j);
            if (Ge(w, v)) Set2(self, triangle_v, i, j, w - 1);
        }
    }
    trace.line = 38;
    for (double i = 0; Lt(i, Get(self, num_edges)); i += 1) {
        for (double j = 0; j < 2; j += 1) {
            const double w = Get2(self, edge_v, i, j);
            if (Ge(w, v)) Set2(self, edge_v, i, j, w - 1);
        }
    }

    // The selection closes up around v.
    trace.line = 43;
    for (double i = 0; Lt(i, Get(self, num_selected_vertices)); i += 1) {
        if (Eq(Get(self, selected_vertex, i), v)) {
            trace.line = 45;
            for (double j = i; Lt(j, Get(self, num_selected_vertices) - 1); j += 1) {
                Set(self, selected_vertex, j, Get(self, selected_vertex, j + 1));
            }
            Set(self, num_selected_vertices, Get(self, num_selected_vertices) - 1);
        }
        trace.line = 50;
        const double w = Get(self, selected_vertex, i);
        if (Gt(w, v)) Set(self, selected_vertex, i, w - 1);
    }
    return result;
}
