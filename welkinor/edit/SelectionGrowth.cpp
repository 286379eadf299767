// select_more, select_less and select_linked: the vertex selection grown or shrunk by one ring
// of triangles. Each call marks the selection as it was at its start, lets every triangle
// spread (or clear) the marks of its corners from those start marks alone, and lists the
// result in ascending order without repeats. Edges that lie on no triangle carry nothing.
#include "welkinor/AppScript.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// vertex_selected and vertex_selected2: 1 for every vertex selected at the start, 0 for the
// others. Selection entries not below num_vertices are marked beyond the vertices and dropped
// when the selection is listed again.
void MarkSelection(CInstance* self, DynValue* vertexSelected, DynValue* vertexSelected2, StackTraceEntry& trace) {
    trace.line = 3;
    for (double v = 0; Lt(v, Get(self, num_vertices)); v += 1) {
        SetAt(vertexSelected, v, 0);
        SetAt(vertexSelected2, v, 0);
    }
    trace.line = 7;
    for (double i = 0; Lt(i, Get(self, num_selected_vertices)); i += 1) {
        SetAt(vertexSelected, Get(self, selected_vertex, i), 1);
        SetAt(vertexSelected2, Get(self, selected_vertex, i), 1);
    }
}

// The selection becomes the vertices marked in vertex_selected2, in ascending order.
void ListSelection(CInstance* self, DynValue* vertexSelected2, StackTraceEntry& trace) {
    trace.line = 20;
    Set(self, num_selected_vertices, 0);
    for (double v = 0; Lt(v, Get(self, num_vertices)); v += 1) {
        if (IsTrue(At(vertexSelected2, v))) {
            Set(self, selected_vertex, Get(self, num_selected_vertices), v);
            Set(self, num_selected_vertices, Get(self, num_selected_vertices) + 1);
        }
    }
}

// Corner k of triangle t is marked in the list.
bool CornerMarked(CInstance* self, DynValue* marks, double t, double k) {
    return IsTrue(At(marks, Get2(self, triangle_v, t, k)));
}

void MarkCorners(CInstance* self, DynValue* marks, double t, double mark) {
    SetAt(marks, Get2(self, triangle_v, t, 0), mark);
    SetAt(marks, Get2(self, triangle_v, t, 1), mark);
    SetAt(marks, Get2(self, triangle_v, t, 2), mark);
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_select_more(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_select_more", 1);
    CompiledLocal vertexSelected, vertexSelected2;
    trace.line = 1;
    if (Compiled_LessEqualReal(Get(self, num_selected_vertices), 0)) return result;
    MarkSelection(self, &vertexSelected, &vertexSelected2, trace);
    trace.line = 12;
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        if (CornerMarked(self, &vertexSelected, t, 0) || CornerMarked(self, &vertexSelected, t, 1) ||
            CornerMarked(self, &vertexSelected, t, 2)) {
            MarkCorners(self, &vertexSelected2, t, 1);
        }
    }
    ListSelection(self, &vertexSelected2, trace);
    return result;
}

DynValue* ksc_Script_select_less(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_select_less", 1);
    CompiledLocal vertexSelected, vertexSelected2;
    trace.line = 1;
    MarkSelection(self, &vertexSelected, &vertexSelected2, trace);
    trace.line = 12;
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        if (!CornerMarked(self, &vertexSelected, t, 0) || !CornerMarked(self, &vertexSelected, t, 1) ||
            !CornerMarked(self, &vertexSelected, t, 2)) {
            MarkCorners(self, &vertexSelected2, t, 0);
        }
    }
    ListSelection(self, &vertexSelected2, trace);
    return result;
}

DynValue* ksc_Script_select_linked(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_select_linked", 1);
    CompiledLocal call;
    trace.line = 1;
    for (double i = 0; i < 30; i += 1) {
        trace.line = 2;
        CallScript(ksc_Script_select_more, self, other, &call);
    }
    return result;
}
