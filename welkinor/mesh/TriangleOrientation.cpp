// Triangle orientation and edge distance: the unit normal of three points (whose winding rule
// defines facing in), the facing test of a stored triangle, and the distance from a point to a
// segment or line in space.
#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// Computes face normals and point-to-line distances for scripts, reading inputs from the argument
// array and handing answers back through result. One cross product serves both the normal script
// and the facing test, so the two share a winding rule. The normal script works on nine
// coordinates alone, while the facing test looks up a stored triangle's corners and their
// positions. The distance script also leaves the nearest point it found in fields of self.
struct Vector3 {
    double x, y, z;
};

// (P3 − P2) × (P3 − P1), the unnormalised normal of three points.
Vector3 NormalOf(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3) {
    // Swapping any two points negates the result. For (0,0,90), (10,0,90), (0,10,90) it is
    // (0,0,-100): anticlockwise seen from above points down. Its length is twice the triangle's
    // area, so points in one line give zero.
    Vector3 n;
    n.x = (y3 - y2) * (z3 - z1) - (z3 - z2) * (y3 - y1);
    n.y = (z3 - z2) * (x3 - x1) - (x3 - x2) * (z3 - z1);
    n.z = (x3 - x2) * (y3 - y1) - (y3 - y2) * (x3 - x1);
    return n;
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_triangle_normal(CInstance* self, CInstance* other, DynValue* result, int argc,
                                     DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_triangle_normal", 1);
    CompiledLocal call, normal;
    // The line is set ahead of the statement it covers, because a runtime error is reported under
    // this script name and the line held at that moment.
    trace.line = 1;
    const KW_LOCAL::Vector3 n = KW_LOCAL::NormalOf(Arg(argc, args, 0), Arg(argc, args, 1), Arg(argc, args, 2), Arg(argc, args, 3),
                               Arg(argc, args, 4), Arg(argc, args, 5), Arg(argc, args, 6), Arg(argc, args, 7),
                               Arg(argc, args, 8));
    trace.line = 4;
    const double length = CallReal(self, other, &call, fn::sqrt, (n.x * n.x + n.y * n.y) + n.z * n.z);
    trace.line = 5;
    // Points in one line have no normal; the zero vector is returned and the division by length is
    // avoided.
    if (Compiled_LessEqualReal(Math_Abs(length), 0)) {
        trace.line = 6;
        SetAt(&normal, 2.0, 0);
        SetAt(&normal, 1.0, 0);
        SetAt(&normal, 0.0, 1);
    } else {
        trace.line = 8;
        SetAt(&normal, 2.0, n.z / length);
        SetAt(&normal, 1.0, n.y / length);
        SetAt(&normal, 0.0, n.x / length);
    }
    trace.line = 11;
    return Compiled_Return(result, &normal);
}

DynValue* ksc_Script_triangle_is_facing_in(CInstance* self, CInstance* other, DynValue* result, int argc,
                                           DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_triangle_is_facing_in", 1);
    CompiledLocal call;
    trace.line = 1;
    const double t = Arg(argc, args, 0);
    const double v1 = Get2(self, triangle_v, t, 0);
    const double v2 = Get2(self, triangle_v, t, 1);
    const double v3 = Get2(self, triangle_v, t, 2);
    trace.line = 5;
    const double x1 = Get(self, vertex_x, v1), y1 = Get(self, vertex_y, v1), z1 = Get(self, vertex_z, v1);
    const double x2 = Get(self, vertex_x, v2), y2 = Get(self, vertex_y, v2), z2 = Get(self, vertex_z, v2);
    const double x3 = Get(self, vertex_x, v3), y3 = Get(self, vertex_y, v3), z3 = Get(self, vertex_z, v3);
    trace.line = 8;
    const KW_LOCAL::Vector3 n = KW_LOCAL::NormalOf(x1, y1, z1, x2, y2, z2, x3, y3, z3);
    trace.line = 9;
    // The corner sum is three times the centroid, which leaves the sign unchanged. With the
    // corners (0,0,90), (10,0,90), (0,10,90) the dot product is -100 * 270 = -27000, so the answer
    // is 0; swapping two corners gives 1.
    const double d = CallReal(self, other, &call, fn::dot_product_3d, n.x, n.y, n.z, x1 + x2 + x3, y1 + y2 + y3,
                              z1 + z2 + z3);
    // A zero product, from a flat triangle or a plane through the origin, counts as not facing in.
    return ReturnReal(result, Compiled_GreaterReal(d, 0) ? 1 : 0);
}

DynValue* ksc_Script_point_line_distance_3d(CInstance* self, CInstance* other, DynValue* result, int argc,
                                            DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_point_line_distance_3d", 1);
    CompiledLocal call;
    trace.line = 1;
    const double px = Arg(argc, args, 0), py = Arg(argc, args, 1), pz = Arg(argc, args, 2);
    const double x1 = Arg(argc, args, 3), y1 = Arg(argc, args, 4), z1 = Arg(argc, args, 5);
    const double x2 = Arg(argc, args, 6), y2 = Arg(argc, args, 7), z2 = Arg(argc, args, 8);
    const double clamp = Arg(argc, args, 9);
    trace.line = 5;
    const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    trace.line = 6;
    // Both ends coincide, so the first end is the nearest point; the projection below would divide
    // by zero.
    if (Compiled_LessEqualReal(Math_Abs(dx), 0) && Compiled_LessEqualReal(Math_Abs(dy), 0) &&
        Compiled_LessEqualReal(Math_Abs(dz), 0)) {
        trace.line = 7;
        Set(self, ctl::x0, x1);
        Set(self, ctl::y0, y1);
        Set(self, ctl::z0, z1);
    } else {
        trace.line = 11;
        // Position of the perpendicular foot along the line, 0 at the first end and 1 at the
        // second. From (0,0,0) to (10,0,0), the point (15,3,0) gives 150 / 100 = 1.5.
        double s = ((dx * (px - x1) + dy * (py - y1)) + dz * (pz - z1)) / ((dx * dx + dy * dy) + dz * dz);
        if (IsTrue(clamp)) {
            trace.line = 12;
            // The median of 0, s and 1 limits s to the segment: 1.5 becomes 1, making the distance
            // about 5.83 where the endless line gives 3.
            s = CallReal(self, other, &call, fn::median, 0, s, 1);
        }
        trace.line = 13;
        Set(self, ctl::x0, x1 + s * dx);
        Set(self, ctl::y0, y1 + s * dy);
        Set(self, ctl::z0, z1 + s * dz);
    }
    trace.line = 17;
    // The foot is read back from self, where it stays after the call and replaces any earlier
    // values.
    return ReturnReal(result, CallReal(self, other, &call, fn::point_distance_3d, Get(self, ctl::x0), Get(self, ctl::y0),
                                       Get(self, ctl::z0), px, py, pz));
}
