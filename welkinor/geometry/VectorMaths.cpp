// Vectors, rotation matrices, planes and the two 2-D distance tests of the editor's tools.
// Vector results come back in return_x, return_y, return_z or as new arrays; matrices are new
// 16-element arrays, element 4 × row + column; point_line_distance leaves its closest point in
// the running instance's x0 and y0.
#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// Euclidean length through the runner's own sqrt rather than the C++ one, so lengths follow the
// runner's rounding. The result is never negative, and callers test it with IsZeroLength before
// they divide by it.
double LengthOf(CInstance* self, CInstance* other, double x, double y, double z) {
    CompiledLocal call;
    return CallReal(self, other, &call, fn::sqrt, (x * x + y * y) + z * z);
}

// A length within the epsilon of 0: the vector has no direction to divide out.
bool IsZeroLength(double length) { return Compiled_LessEqualReal(Math_Abs(length), 0); }

// The identity matrix, as axis_angle_to_matrix gives it for the angle 0.
DynValue* ReturnIdentity(CInstance* self, CInstance* other, DynValue* result) {
    // Axis (1, 0, 0) with angle 0. Sine and 1 − cosine are both 0 there, so every off-diagonal
    // term drops out and the choice of axis has no effect.
    return CallScript(ksc_Script_axis_angle_to_matrix, self, other, result, 1, 0, 0, 0);
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {
// The cross product of the vectors in arguments 0 to 2 and 3 to 5.
struct Cross {
    double x, y, z;
};
// The order matters: this is a × b, and swapping the two vectors flips every sign. For (1, 2, 3)
// and (4, 5, 6) it gives (2·6 − 3·5, 3·4 − 1·6, 1·5 − 2·4) = (−3, 6, −3).
Cross CrossOfArguments(int argc, DynValue** args) {
    const double ax = Arg(argc, args, 0), ay = Arg(argc, args, 1), az = Arg(argc, args, 2);
    const double bx = Arg(argc, args, 3), by = Arg(argc, args, 4), bz = Arg(argc, args, 5);
    return Cross{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
}
}  // namespace KW_LOCAL
}  // namespace

// Hands the product back only through the shared globals return_x, return_y and return_z; result
// is passed on without a value being stored in it. Read the globals before running another script
// that writes them.
DynValue* ksc_Script_cross_product(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_cross_product", 1);
    trace.line = 1;
    const KW_LOCAL::Cross c = KW_LOCAL::CrossOfArguments(argc, args);
    trace.line = 3;
    SetGlobal(glb::return_x, c.x);
    SetGlobal(glb::return_y, c.y);
    SetGlobal(glb::return_z, c.z);
    return result;
}

// The same product as a new three-element array, leaving the return_ globals alone.
// rotation_matrix_from_vectors uses this form so that it does not disturb them.
DynValue* ksc_Script_cross_product2(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_cross_product2", 1);
    CompiledLocal c;
    trace.line = 1;
    const KW_LOCAL::Cross product = KW_LOCAL::CrossOfArguments(argc, args);
    trace.line = 3;
    // Highest index first: the first write already reaches the last element, and the later ones
    // fall inside the array. The other array results here are filled in the same order.
    SetAt(&c, 2.0, product.z);
    SetAt(&c, 1.0, product.y);
    SetAt(&c, 0.0, product.x);
    trace.line = 6;
    return Compiled_Return(result, &c);
}

// The angle whose cosine is 1 − d²/2 for the distance d between the two unit vectors. A vector
// of no length has no angle to another: the answer is 0. The cosine is kept within [−1, 1], so
// that nearly opposite vectors, whose distance single precision may round past 2, give 180.
DynValue* ksc_Script_angle_between_vectors(CInstance* self, CInstance* other, DynValue* result, int argc,
                                           DynValue** args) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_angle_between_vectors", 1);
    CompiledLocal call;
    trace.line = 1;
    double ax = Arg(argc, args, 0), ay = Arg(argc, args, 1), az = Arg(argc, args, 2);
    double bx = Arg(argc, args, 3), by = Arg(argc, args, 4), bz = Arg(argc, args, 5);
    trace.line = 3;
    const double la = LengthOf(self, other, ax, ay, az);
    const double lb = LengthOf(self, other, bx, by, bz);
    // Must come before the divisions below, which would otherwise divide by zero.
    if (IsZeroLength(la) || IsZeroLength(lb)) return ReturnReal(result, 0);
    trace.line = 5;
    ax = ax / la;
    ay = ay / la;
    az = az / la;
    bx = bx / lb;
    by = by / lb;
    bz = bz / lb;
    trace.line = 11;
    // For unit vectors d² = 2 − 2·cos, which is where the cosine in the next step comes from.
    // Square vectors have d² = 2 and cosine 0; opposite ones have d = 2 and cosine −1.
    const double d = CallReal(self, other, &call, fn::point_distance_3d, ax, ay, az, bx, by, bz);
    trace.line = 12;
    // The median of −1, the value and 1 is a clamp. A distance rounded up to 2.0000001 would give
    // about −1.0000002, which has no arc cosine; the clamp makes it −1, and darccos then answers
    // 180 degrees.
    const double cosine = CallReal(self, other, &call, fn::median, -1, -(d * d - 2) / 2, 1);
    return ReturnReal(result, CallReal(self, other, &call, fn::darccos, cosine));
}

// Rotation about the axis in arguments 0 to 2 by the degrees in argument 3. The axis must already
// have length 1, since nothing here normalises it. With matrix_multiply_vector's row-vector
// product, a positive angle turns against the right-hand rule: 90 about z takes (1, 0, 0) to (0,
// −1, 0).
DynValue* ksc_Script_axis_angle_to_matrix(CInstance* self, CInstance* other, DynValue* result, int argc,
                                          DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_axis_angle_to_matrix", 1);
    CompiledLocal call, m;
    trace.line = 1;
    const double x = Arg(argc, args, 0), y = Arg(argc, args, 1), z = Arg(argc, args, 2);
    const double angle = Arg(argc, args, 3);
    trace.line = 3;
    const double theta = CallReal(self, other, &call, fn::degtorad, angle);
    const double c = CallReal(self, other, &call, fn::cos, theta);
    const double s = CallReal(self, other, &call, fn::sin, theta);
    const double k = 1 - c;
    trace.line = 7;
    // The last row and column are (0, 0, 0, 1): the matrix moves nothing, and the fourth component
    // of a vector passes through unchanged.
    SetAt(&m, 15.0, 1);
    SetAt(&m, 14.0, 0);
    SetAt(&m, 13.0, 0);
    SetAt(&m, 12.0, 0);
    trace.line = 11;
    SetAt(&m, 11.0, 0);
    SetAt(&m, 10.0, 1 + k * (z * z - 1));
    // Mirrored elements, such as 9 and 6, share the k term and differ only in the sign of the sine
    // term. Transposing the matrix therefore gives the opposite turn; changing one sign alone
    // would stop it being a rotation.
    SetAt(&m, 9.0, x * s + k * y * z);
    SetAt(&m, 8.0, -y * s + k * x * z);
    trace.line = 15;
    SetAt(&m, 7.0, 0);
    SetAt(&m, 6.0, -x * s + k * y * z);
    SetAt(&m, 5.0, 1 + k * (y * y - 1));
    SetAt(&m, 4.0, z * s + k * x * y);
    trace.line = 19;
    SetAt(&m, 3.0, 0);
    SetAt(&m, 2.0, y * s + k * x * z);
    SetAt(&m, 1.0, -z * s + k * x * y);
    SetAt(&m, 0.0, 1 + k * (x * x - 1));
    trace.line = 23;
    return Compiled_Return(result, &m);
}

// The matrix that turns a onto b (applied by matrix_multiply_vector). Vectors with no direction,
// and parallel vectors, give the identity; opposite vectors a half turn about an axis square to
// a. No case divides by a zero length.
DynValue* ksc_Script_rotation_matrix_from_vectors(CInstance* self, CInstance* other, DynValue* result, int argc,
                                                  DynValue** args) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_rotation_matrix_from_vectors", 1);
    CompiledLocal call, axis;
    trace.line = 1;
    double ax = Arg(argc, args, 0), ay = Arg(argc, args, 1), az = Arg(argc, args, 2);
    double bx = Arg(argc, args, 3), by = Arg(argc, args, 4), bz = Arg(argc, args, 5);
    trace.line = 3;
    const double la = LengthOf(self, other, ax, ay, az);
    const double lb = LengthOf(self, other, bx, by, bz);
    if (IsZeroLength(la) || IsZeroLength(lb)) return ReturnIdentity(self, other, result);
    trace.line = 5;
    ax = ax / la;
    ay = ay / la;
    az = az / la;
    bx = bx / lb;
    by = by / lb;
    bz = bz / lb;
    trace.line = 11;
    // The order is b × a, not a × b, because axis_angle_to_matrix turns against the right-hand
    // rule. For a = (1, 0, 0) and b = (0, 1, 0) the axis is (0, 0, −1), element 1 becomes −z·s =
    // 1, and a lands on b.
    CallScript(ksc_Script_cross_product2, self, other, &axis, bx, by, bz, ax, ay, az);
    double nx = At(&axis, 0.0), ny = At(&axis, 1.0), nz = At(&axis, 2.0);
    // For unit vectors this length is the sine of the angle between them, so it vanishes both for
    // parallel and for opposite vectors. The dot product, 1 or −1 there, tells the two apart.
    const double ln = LengthOf(self, other, nx, ny, nz);
    double theta = 0;
    if (IsZeroLength(ln)) {
        trace.line = 14;
        const double dot = CallReal(self, other, &call, fn::dot_product_3d, ax, ay, az, bx, by, bz);
        if (Compiled_GreaterReal(dot, 0)) return ReturnIdentity(self, other, result);
        // Opposite: a half turn about a × e, e the coordinate axis least aligned with a.
        trace.line = 17;
        double ex = 0, ey = 0, ez = 0;
        // The smallest component of a unit vector is at most 1/√3, so a × e is at least √(2/3)
        // long and can be divided by without a check. For a = (1, 0, 0) the y axis is taken, and
        // the turn is about (0, 0, 1). Ties go to the earlier test.
        if (Math_Abs(ax) <= Math_Abs(ay) && Math_Abs(ax) <= Math_Abs(az)) {
            ex = 1;
        } else if (Math_Abs(ay) <= Math_Abs(az)) {
            ey = 1;
        } else {
            ez = 1;
        }
        CallScript(ksc_Script_cross_product2, self, other, &axis, ax, ay, az, ex, ey, ez);
        nx = At(&axis, 0.0);
        ny = At(&axis, 1.0);
        nz = At(&axis, 2.0);
        const double lp = LengthOf(self, other, nx, ny, nz);
        nx = nx / lp;
        ny = ny / lp;
        nz = nz / lp;
        // At 180 degrees the sine terms vanish, so the sign of the axis makes no difference.
        theta = 180;
    } else {
        trace.line = 30;
        nx = nx / ln;
        ny = ny / ln;
        nz = nz / ln;
        // This angle lies between 0 and 180 and carries no sign; the direction of the turn is held
        // by the axis alone.
        theta = Compiled_Real(CallScript(ksc_Script_angle_between_vectors, self, other, &call, ax, ay, az, bx, by, bz));
    }
    trace.line = 35;
    return CallScript(ksc_Script_axis_angle_to_matrix, self, other, result, nx, ny, nz, theta);
}

// Multiplies the row vector (x, y, z, w) by the matrix, so each input component scales one row.
// (1, 0, 0, 0) simply picks out row 0. The result has four elements, w included.
DynValue* ksc_Script_matrix_multiply_vector(CInstance* self, CInstance* other, DynValue* result, int argc,
                                            DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_matrix_multiply_vector", 1);
    CompiledLocal out;
    trace.line = 1;
    DynValue* m = Compiled_Argument(argc, args, 0);
    const double x = Arg(argc, args, 1), y = Arg(argc, args, 2), z = Arg(argc, args, 3), w = Arg(argc, args, 4);
    trace.line = 3;
    for (double j = 3; j >= 0; j -= 1) {
        SetAt(&out, j, x * At(m, j) + y * At(m, 4 + j) + z * At(m, 8 + j) + w * At(m, 12 + j));
    }
    trace.line = 5;
    return Compiled_Return(result, &out);
}

// Builds a new array, so elements are never overwritten before they are read and the argument
// keeps its values. For a pure rotation the transpose is also the inverse.
DynValue* ksc_Script_matrix_transpose(CInstance* self, CInstance* other, DynValue* result, int argc,
                                      DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_matrix_transpose", 1);
    CompiledLocal out;
    trace.line = 1;
    DynValue* m = Compiled_Argument(argc, args, 0);
    for (double r = 3; r >= 0; r -= 1) {
        for (double c = 3; c >= 0; c -= 1) {
            trace.line = 3;
            SetAt(&out, 4 * r + c, At(m, 4 * c + r));
        }
    }
    trace.line = 6;
    return Compiled_Return(result, &out);
}

namespace {
namespace KW_LOCAL {
// n · (q − p), the signed distance of p from the plane through q with unit normal n.
double PlaneDistance(int argc, DynValue** args) {
    const double qx = Arg(argc, args, 0), qy = Arg(argc, args, 1), qz = Arg(argc, args, 2);
    const double nx = Arg(argc, args, 3), ny = Arg(argc, args, 4), nz = Arg(argc, args, 5);
    const double px = Arg(argc, args, 6), py = Arg(argc, args, 7), pz = Arg(argc, args, 8);
    // Negative on the side the normal points to: with q at the origin and n = (0, 0, 1), the point
    // (3, 4, 5) gives −5. The normal must have length 1, or the result is scaled by its length.
    return nx * (qx - px) + ny * (qy - py) + nz * (qz - pz);
}
}  // namespace KW_LOCAL
}  // namespace

// Because the distance is taken from the point towards the plane, adding n·d brings the point onto
// it: z = 5 with d = −5 becomes 0. A normal of length 2 would move the point four times too far.
DynValue* ksc_Script_project_to_plane(CInstance* self, CInstance* other, DynValue* result, int argc,
                                      DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_project_to_plane", 1);
    CompiledLocal out;
    trace.line = 1;
    const double d = KW_LOCAL::PlaneDistance(argc, args);
    const double nx = Arg(argc, args, 3), ny = Arg(argc, args, 4), nz = Arg(argc, args, 5);
    const double px = Arg(argc, args, 6), py = Arg(argc, args, 7), pz = Arg(argc, args, 8);
    trace.line = 4;
    SetAt(&out, 2.0, pz + nz * d);
    SetAt(&out, 1.0, py + ny * d);
    SetAt(&out, 0.0, px + nx * d);
    trace.line = 7;
    return Compiled_Return(result, &out);
}

// Keeps the sign, so callers can tell the two sides of the plane apart.
DynValue* ksc_Script_plane_point_distance(CInstance* self, CInstance* other, DynValue* result, int argc,
                                          DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_plane_point_distance", 1);
    trace.line = 1;
    return ReturnReal(result, KW_LOCAL::PlaneDistance(argc, args));
}

// Distance from the point in arguments 0 and 1 to the line through the two ends that follow. A
// true argument 6 limits the line to the segment between them. Every call overwrites x0 and y0 on
// the running instance.
DynValue* ksc_Script_point_line_distance(CInstance* self, CInstance* other, DynValue* result, int argc,
                                         DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_point_line_distance", 1);
    CompiledLocal call;
    trace.line = 1;
    const double px = Arg(argc, args, 0), py = Arg(argc, args, 1);
    const double x1 = Arg(argc, args, 2), y1 = Arg(argc, args, 3);
    const double x2 = Arg(argc, args, 4), y2 = Arg(argc, args, 5);
    const double clamp = Arg(argc, args, 6);
    trace.line = 5;
    const double dx = x2 - x1, dy = y2 - y1;
    // Ends that coincide within the epsilon give no direction, and the division below would be by
    // zero or by a meaningless tiny number. The first end then stands for the whole line.
    if (Compiled_LessEqualReal(Math_Abs(dx), 0) && Compiled_LessEqualReal(Math_Abs(dy), 0)) {
        trace.line = 7;
        Set(self, ctl::x0, x1);
        Set(self, ctl::y0, y1);
    } else {
        trace.line = 10;
        // Position of the closest point along the line, 0 at the first end and 1 at the second.
        // For (15, 0) and the line (0, 0)–(10, 0), t = 150/100 = 1.5: clamped, the closest point
        // is (10, 0) at distance 5; unclamped, it is (15, 0) at distance 0.
        double t = (dx * (px - x1) + dy * (py - y1)) / (dx * dx + dy * dy);
        if (IsTrue(clamp)) {
            trace.line = 11;
            t = CallReal(self, other, &call, fn::median, 0, t, 1);
        }
        trace.line = 12;
        Set(self, ctl::x0, x1 + t * dx);
        Set(self, ctl::y0, y1 + t * dy);
    }
    trace.line = 15;
    return ReturnReal(result, CallReal(self, other, &call, fn::point_distance, Get(self, ctl::x0), Get(self, ctl::y0), px, py));
}

// Answers 1 if the centre lies in the triangle or a side passes closer than r, else 0. The side
// tests go through point_line_distance, so x0 and y0 end up as the closest point on the last side
// tested.
DynValue* ksc_Script_circle_triangle(CInstance* self, CInstance* other, DynValue* result, int argc,
                                     DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_circle_triangle", 1);
    CompiledLocal call;
    trace.line = 1;
    const double cx = Arg(argc, args, 0), cy = Arg(argc, args, 1), r = Arg(argc, args, 2);
    const double x1 = Arg(argc, args, 3), y1 = Arg(argc, args, 4);
    const double x2 = Arg(argc, args, 5), y2 = Arg(argc, args, 6);
    const double x3 = Arg(argc, args, 7), y3 = Arg(argc, args, 8);
    trace.line = 5;
    // Needed besides the side tests: a small circle deep inside a large triangle is near none of
    // the sides. A hit here returns before x0 and y0 are touched.
    if (IsTrue(CallReal(self, other, &call, fn::point_in_triangle, cx, cy, x1, y1, x2, y2, x3, y3))) {
        return ReturnReal(result, 1);
    }
    trace.line = 7;
    // The final 1 clamps to the segment; without it the circle could hit the side's extension
    // beyond a corner. The comparison is strict, so a circle that just touches misses.
    if (Lt(Compiled_Real(CallScript(ksc_Script_point_line_distance, self, other, &call, cx, cy, x1, y1, x2, y2, 1)), r)) {
        return ReturnReal(result, 1);
    }
    trace.line = 9;
    if (Lt(Compiled_Real(CallScript(ksc_Script_point_line_distance, self, other, &call, cx, cy, x2, y2, x3, y3, 1)), r)) {
        return ReturnReal(result, 1);
    }
    trace.line = 11;
    if (Lt(Compiled_Real(CallScript(ksc_Script_point_line_distance, self, other, &call, cx, cy, x3, y3, x1, y1, 1)), r)) {
        return ReturnReal(result, 1);
    }
    trace.line = 13;
    return ReturnReal(result, 0);
}
