// The topology questions of the mesh, answered by scanning the live rows: the triangles on an
// edge, whether (and by which edge) two vertices are joined, whether a triangle over three
// vertices exists, and whether a vertex is surrounded by triangles. While a brush has the
// mesh's lookups open, they give the same answers from the rows around the vertices asked about.
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshIndex.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// v is one of the three corners of triangle t.
bool IsCorner(CInstance* self, double t, double v) {
    return Eq(Get2(self, triangle_v, t, 0), v) || Eq(Get2(self, triangle_v, t, 1), v) ||
           Eq(Get2(self, triangle_v, t, 2), v);
}

// The first live edge that joins a and b in either order, or -1.
double FindEdge(CInstance* self, double a, double b) {
    int32_t ka = 0;
    int32_t kb = 0;
    // The index is used only when both values convert to keys; otherwise the scan below answers.
    if (SkyMeshIndex* index = SkyMeshIndex_For(self); index && SkyMeshIndex::Key(a, &ka) && SkyMeshIndex::Key(b, &kb)) {
        return index->FindEdge(ka, kb);
    }
    for (double e = 0; Lt(e, Get(self, num_edges)); e += 1) {
        const double e0 = Get2(self, edge_v, e, 0);
        const double e1 = Get2(self, edge_v, e, 1);
        // A row keeps its ends in the order they were appended, so both directions are tested. If
        // two rows join the same pair, the lower row number is returned.
        if ((Eq(e0, a) && Eq(e1, b)) || (Eq(e0, b) && Eq(e1, a))) return e;
    }
    return -1;
}

}  // namespace KW_LOCAL
}  // namespace

// Lists the triangles that have both ends of the edge among their corners. The result is never
// empty: an edge without triangles gives three entries of -1. Length 3 therefore stands for none
// or for three triangles, and entry 0 tells which. edge_destroy and vertex_is_trapped both work
// from this length, so changing the placeholder changes them too.
DynValue* ksc_Script_edge_get_triangles(CInstance* self, CInstance* other, DynValue* result, int argc,
                                        DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_edge_get_triangles", 1);
    CompiledLocal list;
    trace.line = 1;
    const double e = Arg(argc, args, 0);
    const double p = Get2(self, edge_v, e, 0);
    const double q = Get2(self, edge_v, e, 1);
    double count = 0;
    trace.line = 5;
    int32_t row = 0;
    SkyMeshIndex* index = SkyMeshIndex_For(self);
    // An edge number that gives no key, or lies outside the index's rows, goes to the scan, so
    // Ends is not asked for a row beyond Edges().
    if (index && SkyMeshIndex::Key(e, &row) && row >= 0 && row < index->Edges()) {
        const auto& end = index->Ends(row);
        for (const int32_t t : index->TrianglesWith(end[0], end[1])) {
            trace.line = 7;
            SetAt(&list, count, t);
            count += 1;
        }
    } else {
        for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
            trace.line = 6;
            // A triangle lies on the edge when both ends are among its corners, whatever their
            // order. Rows are visited in ascending order, so the list ascends as well;
            // edge_destroy corrects its targets for either order.
            if (IsCorner(self, t, p) && IsCorner(self, t, q)) {
                trace.line = 7;
                SetAt(&list, count, t);
                count += 1;
            }
        }
    }
    trace.line = 10;
    if (Compiled_EqualReal(count, 0)) {
        SetAt(&list, 0.0, -1);
        SetAt(&list, 1.0, -1);
        SetAt(&list, 2.0, -1);
    }
    trace.line = 15;
    return Compiled_Return(result, &list);
}

DynValue* ksc_Script_edge_exists(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_edge_exists", 1);
    trace.line = 1;
    const double a = Arg(argc, args, 0);
    const double b = Arg(argc, args, 1);
    trace.line = 3;
    // Compared with -1 rather than 0, because row 0 is a valid edge.
    return ReturnReal(result, Compiled_NotEqualReal(KW_LOCAL::FindEdge(self, a, b), -1) ? 1 : 0);
}

DynValue* ksc_Script_vertices_get_line(CInstance* self, CInstance* other, DynValue* result, int argc,
                                       DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_vertices_get_line", 1);
    trace.line = 1;
    const double a = Arg(argc, args, 0);
    const double b = Arg(argc, args, 1);
    trace.line = 3;
    // Gives the edge's row number, or -1 if the vertices are not joined. The number holds only
    // while no lower edge row is removed, since removal moves later rows down by one.
    return ReturnReal(result, KW_LOCAL::FindEdge(self, a, b));
}

DynValue* ksc_Script_triangle_exists(CInstance* self, CInstance* other, DynValue* result, int argc,
                                     DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_triangle_exists", 1);
    trace.line = 1;
    const double a = Arg(argc, args, 0);
    const double b = Arg(argc, args, 1);
    const double c = Arg(argc, args, 2);
    trace.line = 4;
    int32_t ka = 0;
    int32_t kb = 0;
    int32_t kc = 0;
    // All three corners need a key before the index can answer; one without a key sends the whole
    // question to the scan.
    if (SkyMeshIndex* index = SkyMeshIndex_For(self); index && SkyMeshIndex::Key(a, &ka) &&
                                                      SkyMeshIndex::Key(b, &kb) && SkyMeshIndex::Key(c, &kc)) {
        trace.line = 9;
        return ReturnReal(result, index->TriangleExists(ka, kb, kc) ? 1 : 0);
    }
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        bool all = true;
        for (double k = 0; k < 3 && all; k += 1) {
            const double v = Get2(self, triangle_v, t, k);
            // Each corner of the row must be one of a, b, c, so order and winding do not matter.
            // Asked for 4, 7, 9, the row 9, 4, 7 matches, while 4, 7, 8 fails at its last corner.
            // For a row with three different corners, this means exactly the same three vertices.
            all = Eq(v, a) || Eq(v, b) || Eq(v, c);
        }
        trace.line = 9;
        if (all) return ReturnReal(result, 1);
    }
    trace.line = 11;
    return ReturnReal(result, 0);
}

DynValue* ksc_Script_vertex_is_trapped(CInstance* self, CInstance* other, DynValue* result, int argc,
                                       DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_vertex_is_trapped", 1);
    CompiledLocal tris, call;
    trace.line = 1;
    const double v = Arg(argc, args, 0);
    // Negative numbers name no vertex. vertex_destroy leaves -1 in the relevant-vertex list, and
    // such an entry gets the answer 0 here.
    if (Compiled_LessReal(v, 0)) return ReturnReal(result, 0);
    trace.line = 3;
    int32_t key = 0;
    if (SkyMeshIndex* index = SkyMeshIndex_For(self); index && SkyMeshIndex::Key(v, &key)) {
        trace.line = 11;
        return ReturnReal(result, index->Trapped(key) ? 1 : 0);
    }
    double count = 0;
    for (double e = 0; Lt(e, Get(self, num_edges)); e += 1) {
        trace.line = 5;
        if (Eq(Get2(self, edge_v, e, 0), v) || Eq(Get2(self, edge_v, e, 1), v)) {
            trace.line = 6;
            CallScript(ksc_Script_edge_get_triangles, self, other, &tris, e);
            trace.line = 7;
            // A surrounded vertex has exactly two triangles on each of its edges, so the first
            // edge that differs settles the answer. A border edge lists one triangle; an edge with
            // none lists three entries of -1, and so fails the test too.
            if (Compiled_NotEqualReal(Compiled_Real(CallValues(self, other, &call, fn::array_length_1d, &tris)), 2)) {
                return ReturnReal(result, 0);
            }
            count += 1;
        }
    }
    trace.line = 11;
    // A vertex without edges passes the loop without a failure, so the count is needed to answer 0
    // for it.
    return ReturnReal(result, Compiled_GreaterReal(count, 0) ? 1 : 0);
}
