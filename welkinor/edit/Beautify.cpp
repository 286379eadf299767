// edge_beautify(e): flips edge e into the other diagonal of the quadrilateral its two triangles
// form when the two triangles overlap on screen (one folded over the other), or when the flip
// lowers the largest interior angle of the pair by at least 0.0001 degrees and the
// quadrilateral is convex on screen. Never when the other diagonal is an edge already.
//
// Angles are measured in the plane that touches the dome at the centre of the four corners;
// convexity and overlap are judged on the screen positions of the corners projected into that
// plane. Four corners that average to the dome's centre give no such plane: nothing is flipped.
// The comparison epsilon is 0.0001 only for the angle comparison and is back at its earlier
// value on every way out.
#include "welkinor/AppScript.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/edit/Predicates.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/topology/TopologyScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

struct Point3 {
    double x, y, z;
};
struct Point2 {
    double x, y;
};

Point3 PositionOf(CInstance* self, double v) { return {Get(self, vertex_x, v), Get(self, vertex_y, v), Get(self, vertex_z, v)}; }

// The corner of triangle t that is neither a nor b: the first corner that is neither, else the
// last corner.
double OtherCorner(CInstance* self, double t, double a, double b) {
    const double v0 = Get2(self, triangle_v, t, 0);
    if (Ne(v0, a) && Ne(v0, b)) return v0;
    const double v1 = Get2(self, triangle_v, t, 1);
    if (Ne(v1, a) && Ne(v1, b)) return v1;
    return Get2(self, triangle_v, t, 2);
}

// p projected onto the plane through q with normal n.
Point3 OntoPlane(CInstance* self, CInstance* other, Point3 q, Point3 n, Point3 p) {
    CompiledLocal out;
    CallScript(ksc_Script_project_to_plane, self, other, &out, q.x, q.y, q.z, n.x, n.y, n.z, p.x, p.y, p.z);
    return {At(&out, 0.0), At(&out, 1.0), At(&out, 2.0)};
}

double Distance(CInstance* self, CInstance* other, Point3 p, Point3 q) {
    CompiledLocal call;
    return CallReal(self, other, &call, fn::point_distance_3d, p.x, p.y, p.z, q.x, q.y, q.z);
}

double LargestAngle(CInstance* self, CInstance* other, double a, double b, double c) {
    CompiledLocal call;
    return Compiled_Real(CallScript(ksc_Script_triangle_get_largest_angle, self, other, &call, a, b, c));
}

Point2 Screen(CInstance* self, CInstance* other, Point3 p) {
    CompiledLocal call;
    CallScript(ksc_Script_convert_3d, self, other, &call, p.x, p.y, p.z);
    return {GetGlobal(glb::x_2d), GetGlobal(glb::y_2d)};
}

bool PointInTriangle(CInstance* self, CInstance* other, Point2 p, Point2 a, Point2 b, Point2 c) {
    CompiledLocal call;
    return IsTrue(CallReal(self, other, &call, fn::point_in_triangle, p.x, p.y, a.x, a.y, b.x, b.y, c.x, c.y));
}

bool Crosses(CInstance* self, CInstance* other, Point2 p1, Point2 p2, Point2 p3, Point2 p4) {
    CompiledLocal call;
    return IsTrue(CallScript(ksc_Script_lines_intersect, self, other, &call, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y));
}

bool EdgeExists(CInstance* self, CInstance* other, double a, double b) {
    CompiledLocal call;
    return IsTrue(CallScript(ksc_Script_edge_exists, self, other, &call, a, b));
}

double Flip(CInstance* self, CInstance* other, double e) {
    CompiledLocal call;
    return Compiled_Real(CallScript(ksc_Script_edge_flip, self, other, &call, e));
}

void SetEpsilon(CInstance* self, CInstance* other, double epsilon) {
    CompiledLocal call;
    Call(self, other, &call, fn::math_set_epsilon, epsilon);
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_edge_beautify(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_edge_beautify", 1);
    CompiledLocal tris, call;
    trace.line = 1;
    const double e = Arg(argc, args, 0);
    CallScript(ksc_Script_edge_get_triangles, self, other, &tris, e);
    if (Compiled_NotEqualReal(Compiled_Real(CallValues(self, other, &call, fn::array_length_1d, &tris)), 2)) {
        return ReturnReal(result, 0);
    }
    trace.line = 4;
    const double t1 = At(&tris, 0.0);
    const double t2 = At(&tris, 1.0);
    const double a = Get2(self, edge_v, e, 0);
    const double b = Get2(self, edge_v, e, 1);
    trace.line = 8;
    const double c = OtherCorner(self, t1, a, b);
    const double d = OtherCorner(self, t2, a, b);

    // The tangent plane at the centre of the four corners.
    trace.line = 16;
    const Point3 A = PositionOf(self, a), B = PositionOf(self, b), C = PositionOf(self, c), D = PositionOf(self, d);
    const Point3 centre = {(((A.x + B.x) + C.x) + D.x) / 4, (((A.y + B.y) + C.y) + D.y) / 4, (((A.z + B.z) + C.z) + D.z) / 4};
    trace.line = 19;
    const double L = CallReal(self, other, &call, fn::sqrt, (centre.x * centre.x + centre.y * centre.y) + centre.z * centre.z);
    if (Compiled_EqualReal(L, 0)) return ReturnReal(result, 0);
    const Point3 N = {-centre.x / L, -centre.y / L, -centre.z / L};
    trace.line = 21;
    const Point3 Pa = OntoPlane(self, other, centre, N, A);
    const Point3 Pb = OntoPlane(self, other, centre, N, B);
    const Point3 Pc = OntoPlane(self, other, centre, N, C);
    const Point3 Pd = OntoPlane(self, other, centre, N, D);

    // The largest angle of the pair now and after a flip.
    trace.line = 25;
    const double ab = Distance(self, other, Pa, Pb);
    const double bc = Distance(self, other, Pb, Pc);
    const double ca = Distance(self, other, Pc, Pa);
    const double da = Distance(self, other, Pd, Pa);
    const double bd = Distance(self, other, Pb, Pd);
    const double cd = Distance(self, other, Pc, Pd);
    trace.line = 31;
    const double current = CallReal(self, other, &call, fn::max, LargestAngle(self, other, ab, bc, ca),
                                    LargestAngle(self, other, da, bd, ab));
    const double flipped = CallReal(self, other, &call, fn::max, LargestAngle(self, other, cd, bd, bc),
                                    LargestAngle(self, other, cd, da, ca));

    // Fold rule.
    trace.line = 33;
    const Point2 Sa = Screen(self, other, Pa);
    const Point2 Sb = Screen(self, other, Pb);
    const Point2 Sc = Screen(self, other, Pc);
    const Point2 Sd = Screen(self, other, Pd);
    const Point2 M = {(Sa.x + Sb.x) / 2, (Sa.y + Sb.y) / 2};
    trace.line = 45;
    const bool folded = PointInTriangle(self, other, Sd, Sa, Sb, Sc) || PointInTriangle(self, other, Sc, Sa, Sb, Sd) ||
                        Crosses(self, other, M, Sc, Sa, Sd) || Crosses(self, other, M, Sc, Sb, Sd) ||
                        Crosses(self, other, M, Sd, Sa, Sc) || Crosses(self, other, M, Sd, Sb, Sc);
    if (folded) {
        trace.line = 47;
        if (!EdgeExists(self, other, c, d)) return ReturnReal(result, Flip(self, other, e));
        return ReturnReal(result, 0);
    }

    // Angle rule, compared under an epsilon of 0.0001.
    trace.line = 51;
    const double old = CallReal(self, other, &call, fn::math_get_epsilon);
    SetEpsilon(self, other, 0.0001);
    if (Gt(current, flipped)) {
        trace.line = 53;
        SetEpsilon(self, other, old);
        if (Crosses(self, other, Sa, Sb, Sc, Sd) && !EdgeExists(self, other, c, d)) {
            trace.line = 55;
            return ReturnReal(result, Flip(self, other, e));
        }
    }
    trace.line = 58;
    SetEpsilon(self, other, old);
    return ReturnReal(result, 0);
}
