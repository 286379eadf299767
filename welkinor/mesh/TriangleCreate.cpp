// vertices_create_triangle(a, b, c): appends one triangle over three vertices, turned to face in,
// linked to the triangles that share its sides, and adds the edges it lacks. A triangle that the
// edge and triangle tables could not hold changes nothing.
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshIndex.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// Side m of triangle u joins p and q (in either direction).
bool SideJoins(CInstance* self, double u, double m, double p, double q) {
    const double r = Get2(self, triangle_v, u, m);
    const double s = Get2(self, triangle_v, u, std::fmod(m + 1, 3));
    return (Eq(p, r) && Eq(q, s)) || (Eq(p, s) && Eq(q, r));
}

// Triangle u gives up its link across side m (which joins p and q) to take the new triangle t.
// The triangle it was linked to across that side loses its link back to u, so that no link is
// left pointing at a triangle that no longer links back.
void TakeOverLink(CInstance* self, double u, double m, double t, double p, double q) {
    const double w = Get2(self, triangle_n, u, m);
    if (Compiled_NotEqualReal(w, -1)) {
        for (double l = 0; l < 3; l += 1) {
            if (Eq(Get2(self, triangle_n, w, l), u) && SideJoins(self, w, l, p, q)) {
                Set2(self, triangle_n, w, l, -1);
                break;
            }
        }
    }
    Set2(self, triangle_n, u, m, t);
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_vertices_create_triangle(CInstance* self, CInstance* other, DynValue* result, int argc,
                                              DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_vertices_create_triangle", 1);
    CompiledLocal call, n;
    trace.line = 1;
    const double a = Arg(argc, args, 0);
    const double b = Arg(argc, args, 1);
    const double c = Arg(argc, args, 2);

    // Unusable corners: nothing changes.
    trace.line = 4;
    if (Compiled_EqualReal(a, -1) || Eq(a, b) || Eq(a, c) || Compiled_EqualReal(b, -1) || Eq(b, c) ||
        Compiled_EqualReal(c, -1)) {
        return result;
    }
    // A triangle the edge and triangle tables could not hold is not made (its callers tell the
    // user why).
    double edges = 0;
    if (!SkyMesh_TriangleFits(self, other, a, b, c, &edges)) return result;

    trace.line = 6;
    const double t = Get(self, num_triangles);
    Set2(self, triangle_v, t, 0, a);
    Set2(self, triangle_v, t, 1, b);
    Set2(self, triangle_v, t, 2, c);
    Set2(self, triangle_n, t, 0, -1);
    Set2(self, triangle_n, t, 1, -1);
    Set2(self, triangle_n, t, 2, -1);

    // Orientation: a triangle whose normal points towards the centre has its first two
    // corners swapped.
    trace.line = 13;
    CallScript(ksc_Script_triangle_normal, self, other, &n,
               Get(self, vertex_x, a), Get(self, vertex_y, a), Get(self, vertex_z, a),
               Get(self, vertex_x, b), Get(self, vertex_y, b), Get(self, vertex_z, b),
               Get(self, vertex_x, c), Get(self, vertex_y, c), Get(self, vertex_z, c));
    trace.line = 14;
    const double facing = CallReal(self, other, &call, fn::dot_product_3d, At(&n, 0.0), At(&n, 1.0), At(&n, 2.0),
                                   Get(self, vertex_x, a), Get(self, vertex_y, a), Get(self, vertex_z, a));
    if (Compiled_LessReal(facing, 0)) {
        trace.line = 15;
        Set2(self, triangle_v, t, 0, b);
        Set2(self, triangle_v, t, 1, a);
    }

    // Links: each side takes the first side of an older triangle that joins the same vertices.
    trace.line = 18;
    for (double k = 0; k < 3; k += 1) {
        trace.line = 19;
        const double p = Get2(self, triangle_v, t, k);
        const double q = Get2(self, triangle_v, t, std::fmod(k + 1, 3));
        bool found = false;
        int32_t kp = 0;
        int32_t kq = 0;
        int32_t side = 0;
        int32_t first = 0;
        SkyMeshIndex* index = SkyMeshIndex_For(self);
        if (index && SkyMeshIndex::Key(p, &kp) && SkyMeshIndex::Key(q, &kq)) {
            found = true;  // the lookups answer: the scan below is not needed
            if (index->FirstSideJoining(kp, kq, index->Triangles(), &first, &side)) {
                trace.line = 24;
                Set2(self, triangle_n, t, k, first);
                KW_LOCAL::TakeOverLink(self, first, side, t, p, q);
            }
        }
        for (double u = 0; Lt(u, t) && !found; u += 1) {
            for (double m = 0; m < 3; m += 1) {
                trace.line = 23;
                if (KW_LOCAL::SideJoins(self, u, m, p, q)) {
                    trace.line = 24;
                    Set2(self, triangle_n, t, k, u);
                    KW_LOCAL::TakeOverLink(self, u, m, t, p, q);
                    found = true;
                    break;
                }
            }
        }
    }
    trace.line = 30;
    Set(self, num_triangles, t + 1);
    SkyMeshIndex_TriangleAppended(self, t);

    // Edges, in the order of the arguments.
    trace.line = 32;
    SkyMesh_AddEdgeIfMissing(self, other, a, b);
    trace.line = 33;
    SkyMesh_AddEdgeIfMissing(self, other, b, c);
    trace.line = 34;
    SkyMesh_AddEdgeIfMissing(self, other, c, a);
    return result;
}

void SkyMesh_AddEdgeIfMissing(CInstance* self, CInstance* other, double a, double b) {
    using namespace app;
    CompiledLocal call;
    if (!IsTrue(CallScript(ksc_Script_edge_exists, self, other, &call, a, b))) SkyMesh_AppendEdge(self, a, b);
}
