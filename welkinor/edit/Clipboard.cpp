// selection_to_clipboard and paste_from_clipboard: the editor's own geometry clipboard on the
// controller. A copy takes the selected vertices and the edges and triangles whose ends or
// corners are all selected, renumbered to clipboard positions; a paste appends them as new
// vertices, edges and triangles at the copied positions, in the current layer, and selects
// the new vertices. Neither touches the undo history or a file.
#include "welkinor/AppScript.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// A selection entry that names a vertex of the mesh (a selection kept across New may hold
// entries past the last vertex).
bool NamesVertex(CInstance* self, double v) { return Ge(v, 0) && Lt(v, Get(self, num_vertices)); }

bool IsNone(double n) { return Compiled_EqualReal(n, -1); }

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_selection_to_clipboard(CInstance* self, CInstance* other, DynValue* result, int argc,
                                            DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_selection_to_clipboard", 1);
    CompiledLocal vertexNewind, triangleNewind, copyTriangleOldind;
    trace.line = 1;
    Set(self, num_copy_vertices, 0);
    Set(self, num_copy_edges, 0);
    Set(self, num_copy_triangles, 0);
    trace.line = 4;
    for (double v = Get(self, num_vertices) - 1; Ge(v, 0); v -= 1) SetAt(&vertexNewind, v, -1);

    // Vertices: clipboard position p is the p-th selection entry that names a vertex, so that
    // with a sound selection clipboard vertex i is selection entry i. Filled from the last
    // entry down: a vertex listed twice is copied twice and maps to its lower position.
    trace.line = 7;
    double position = 0;
    for (double i = 0; Lt(i, Get(self, num_selected_vertices)); i += 1) {
        if (NamesVertex(self, Get(self, selected_vertex, i))) position += 1;
    }
    for (double i = Get(self, num_selected_vertices) - 1; Ge(i, 0); i -= 1) {
        trace.line = 8;
        const double v = Get(self, selected_vertex, i);
        if (!NamesVertex(self, v)) continue;
        position -= 1;
        trace.line = 9;
        Set(self, copy_vertex_x, position, Get(self, vertex_x, v));
        Set(self, copy_vertex_y, position, Get(self, vertex_y, v));
        Set(self, copy_vertex_z, position, Get(self, vertex_z, v));
        Set(self, copy_vertex_color, position, Get(self, vertex_color, v));
        Set(self, copy_vertex_group, position, Get(self, vertex_group, v));
        SetAt(&vertexNewind, v, position);
        Set(self, num_copy_vertices, Get(self, num_copy_vertices) + 1);
    }

    trace.line = 18;
    for (double e = 0; Lt(e, Get(self, num_edges)); e += 1) {
        const double a = At(&vertexNewind, Get2(self, edge_v, e, 0));
        const double b = At(&vertexNewind, Get2(self, edge_v, e, 1));
        if (!IsNone(a) && !IsNone(b)) {
            trace.line = 21;
            const double n = Get(self, num_copy_edges);
            Set2(self, copy_edge_v, n, 0, a);
            Set2(self, copy_edge_v, n, 1, b);
            Set(self, num_copy_edges, n + 1);
        }
    }

    trace.line = 27;
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        SetAt(&triangleNewind, t, -1);
        if (!IsNone(At(&vertexNewind, Get2(self, triangle_v, t, 0))) &&
            !IsNone(At(&vertexNewind, Get2(self, triangle_v, t, 1))) &&
            !IsNone(At(&vertexNewind, Get2(self, triangle_v, t, 2)))) {
            trace.line = 30;
            const double k = Get(self, num_copy_triangles);
            for (double j = 0; j < 3; j += 1) {
                Set2(self, copy_triangle_v, k, j, At(&vertexNewind, Get2(self, triangle_v, t, j)));
            }
            SetAt(&copyTriangleOldind, k, t);
            SetAt(&triangleNewind, t, k);
            Set(self, num_copy_triangles, k + 1);
        }
    }

    // Neighbours, as clipboard positions; -1 where the neighbour was not copied.
    trace.line = 39;
    for (double k = 0; Lt(k, Get(self, num_copy_triangles)); k += 1) {
        const double o = At(&copyTriangleOldind, k);
        for (double j = 0; j < 3; j += 1) {
            const double n = Get2(self, triangle_n, o, j);
            Set2(self, copy_triangle_n, k, j, IsNone(n) ? -1 : At(&triangleNewind, n));
        }
    }
    return result;
}

DynValue* ksc_Script_paste_from_clipboard(CInstance* self, CInstance* other, DynValue* result, int argc,
                                          DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_paste_from_clipboard", 1);
    CompiledLocal vertind, triind;

    // The edge and triangle tables cannot grow past their last row: such a paste is refused
    // with a message, and nothing changes.
    trace.line = 1;
    if (!SkyMesh_RoomFor(self, other, "Nothing was pasted", Get(self, num_copy_edges), Get(self, num_copy_triangles))) {
        return result;
    }

    trace.line = 3;
    for (double k = 0; Lt(k, Get(self, num_copy_vertices)); k += 1) {
        trace.line = 4;
        const double w = Get(self, num_vertices);
        SetAt(&vertind, k, w);
        Set(self, selected_vertex, k, w);
        Set(self, vertex_x, w, Get(self, copy_vertex_x, k));
        Set(self, vertex_y, w, Get(self, copy_vertex_y, k));
        Set(self, vertex_z, w, Get(self, copy_vertex_z, k));
        Set(self, vertex_color, w, Get(self, copy_vertex_color, k));
        Set(self, vertex_group, w, Get(self, copy_vertex_group, k));
        Set(self, vertex_layer, w, Get(self, current_layer));
        // The screen position waits for the next frame's projection; writing it keeps the
        // per-vertex tables in step, so that a removal before that frame finds a row to move.
        Set(self, vertex_x2d, w, 0);
        Set(self, vertex_y2d, w, 0);
        Set(self, vertex_d2d, w, 0);
        Set(self, num_vertices, w + 1);
    }

    trace.line = 15;
    for (double e = 0; Lt(e, Get(self, num_copy_edges)); e += 1) {
        const double n = Get(self, num_edges);
        Set2(self, edge_v, n, 0, At(&vertind, Get2(self, copy_edge_v, e, 0)));
        Set2(self, edge_v, n, 1, At(&vertind, Get2(self, copy_edge_v, e, 1)));
        Set(self, num_edges, n + 1);
    }

    trace.line = 21;
    const double first = Get(self, num_triangles);
    for (double t = 0; Lt(t, Get(self, num_copy_triangles)); t += 1) {
        trace.line = 23;
        const double i = Get(self, num_triangles);
        for (double j = 0; j < 3; j += 1) {
            Set2(self, triangle_v, i, j, At(&vertind, Get2(self, copy_triangle_v, t, j)));
            Set2(self, triangle_n, i, j, -1);
        }
        SetAt(&triind, i, t);
        Set(self, num_triangles, i + 1);
    }
    trace.line = 31;
    for (double i = first; Lt(i, Get(self, num_triangles)); i += 1) {
        for (double j = 0; j < 3; j += 1) {
            const double n = Get2(self, copy_triangle_n, At(&triind, i), j);
            Set2(self, triangle_n, i, j, KW_LOCAL::IsNone(n) ? -1 : first + n);
        }
    }

    trace.line = 38;
    Set(self, num_selected_vertices, Get(self, num_copy_vertices));
    Set(self, undo_worthy, 1);
    return result;
}
