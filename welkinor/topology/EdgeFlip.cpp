// edge_flip(e): turns the shared edge of two triangles into the other diagonal of the
// quadrilateral they form. The edge and both triangles keep their rows; each new triangle is
// turned to face in and the links around the quadrilateral are rebuilt.
//
// Answers 1 when the edge was flipped and 0 when nothing changed: the edge does not carry
// exactly two triangles, the two triangles have the same opposite corner, or the other
// diagonal is already an edge.
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshIndex.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/topology/TopologyScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// The corner of t that is neither a nor b (the last such corner in corner order), or -1.
double OppositeCorner(CInstance* self, double t, double a, double b) {
    double c = -1;
    for (double k = 0; k < 3; k += 1) {
        const double v = Get2(self, triangle_v, t, k);
        if (Ne(v, a) && Ne(v, b)) c = v;
    }
    return c;
}

// Swaps the first two corners of t when its normal points towards the dome's centre.
void FaceIn(CInstance* self, CInstance* other, double t) {
    CompiledLocal n, call;
    const double u1 = Get2(self, triangle_v, t, 0);
    const double u2 = Get2(self, triangle_v, t, 1);
    const double u3 = Get2(self, triangle_v, t, 2);
    const double x1 = Get(self, vertex_x, u1), y1 = Get(self, vertex_y, u1), z1 = Get(self, vertex_z, u1);
    const double x2 = Get(self, vertex_x, u2), y2 = Get(self, vertex_y, u2), z2 = Get(self, vertex_z, u2);
    const double x3 = Get(self, vertex_x, u3), y3 = Get(self, vertex_y, u3), z3 = Get(self, vertex_z, u3);
    const double cx = ((x1 + x2) + x3) / 3;
    const double cy = ((y1 + y2) + y3) / 3;
    const double cz = ((z1 + z2) + z3) / 3;
    CallScript(ksc_Script_triangle_normal, self, other, &n, x1, y1, z1, x2, y2, z2, x3, y3, z3);
    const double facing = CallReal(self, other, &call, fn::dot_product_3d, At(&n, 0.0), At(&n, 1.0), At(&n, 2.0), cx, cy, cz);
    if (Compiled_LessReal(facing, 0)) {
        Set2(self, triangle_v, t, 0, u2);
        Set2(self, triangle_v, t, 1, u1);
    }
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_edge_flip(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_edge_flip", 1);
    CompiledLocal tris, call;
    trace.line = 1;
    const double e = Arg(argc, args, 0);
    CallScript(ksc_Script_edge_get_triangles, self, other, &tris, e);
    trace.line = 2;
    if (Compiled_NotEqualReal(Compiled_Real(CallValues(self, other, &call, fn::array_length_1d, &tris)), 2)) {
        return ReturnReal(result, 0);
    }
    trace.line = 4;
    const double a = Get2(self, edge_v, e, 0);
    const double b = Get2(self, edge_v, e, 1);
    const double t1 = At(&tris, 0.0);
    const double t2 = At(&tris, 1.0);
    trace.line = 8;
    const double c = OppositeCorner(self, t1, a, b);
    const double d = OppositeCorner(self, t2, a, b);
    // Two triangles over the same three corners have no second diagonal.
    if (Compiled_EqualReal(c, -1) || Compiled_EqualReal(d, -1) || Eq(c, d)) return ReturnReal(result, 0);
    trace.line = 11;
    if (IsTrue(CallScript(ksc_Script_edge_exists, self, other, &call, c, d))) return ReturnReal(result, 0);

    // The links from before the flip: the two triangles and up to four outer neighbours.
    trace.line = 13;
    std::vector<double> around;
    for (double t : {t1, t2}) {
        for (double k = 0; k < 3; k += 1) around.push_back(Get2(self, triangle_n, t, k));
    }

    trace.line = 16;
    Set2(self, edge_v, e, 0, c);
    Set2(self, edge_v, e, 1, d);
    Set2(self, triangle_v, t1, 0, d);
    Set2(self, triangle_v, t1, 1, a);
    Set2(self, triangle_v, t1, 2, c);
    Set2(self, triangle_v, t2, 0, c);
    Set2(self, triangle_v, t2, 1, b);
    Set2(self, triangle_v, t2, 2, d);

    trace.line = 25;
    FaceIn(self, other, t1);
    FaceIn(self, other, t2);
    SkyMeshIndex_TriangleChanged(self, t1);
    SkyMeshIndex_TriangleChanged(self, t2);
    SkyMeshIndex_EdgeChanged(self, e);

    // Links: rebuilt from scratch for the two triangles, so that no side keeps a link from
    // before the flip that no longer matches it.
    trace.line = 28;
    SkyMesh_RelinkTriangles(self, {t1, t2}, around);
    return ReturnReal(result, 1);
}
