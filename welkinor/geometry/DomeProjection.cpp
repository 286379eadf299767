// The dome projection: the camera's orthonormal basis and perspective scale in global
// variables (set once per frame), the projection of a dome point onto view 0, the view
// direction through a screen position, and a ray against a sphere.
#include "core/RuntimeError.h"
#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace glb;

// Both stay null until DomeProjection_SetViewReaders is called. The two size functions test for
// that before they call through them.
ViewSizeReader g_ReadWView = nullptr;
ViewSizeReader g_ReadHView = nullptr;

// π as the projection scripts write it.
constexpr double kPi = 3.14159265358979;

struct Vector3 {
    double x, y, z;
};

// Divides the vector by its length, unless that length is within the epsilon of 0.
Vector3 Normalised(CInstance* self, CInstance* other, Vector3 v) {
    CompiledLocal call;
    const double length = CallReal(self, other, &call, fn::sqrt, v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of being divided by 0. That happens when the
    // camera's two points coincide or the up vector is parallel to the view. Otherwise (3, 0, 4)
    // has length 5 and becomes (0.6, 0, 0.8).
    if (Compiled_GreaterReal(Math_Abs(length), 0)) {
        v.x = v.x / length;
        v.y = v.y / length;
        v.z = v.z / length;
    }
    return v;
}

}  // namespace KW_LOCAL
}  // namespace

// Has to run before the first projection. A later call replaces both readers, and a null one puts
// its size function back to reporting an error.
void DomeProjection_SetViewReaders(ViewSizeReader wview, ViewSizeReader hview) {
    KW_LOCAL::g_ReadWView = wview;
    KW_LOCAL::g_ReadHView = hview;
}
// Asks the installed reader for view 0, the only view the projection works with. Without a reader
// it raises a run-time error and answers 0.
double DomeProjection_ViewWView() {
    if (!KW_LOCAL::g_ReadWView) {
        Runtime_Error("DomeProjection::readWView is not installed");
        return 0;
    }
    return KW_LOCAL::g_ReadWView(0);
}
double DomeProjection_ViewHView() {
    if (!KW_LOCAL::g_ReadHView) {
        Runtime_Error("DomeProjection::readHView is not installed");
        return 0;
    }
    return KW_LOCAL::g_ReadHView(0);
}

DynValue* ksc_Script_convert_3d_set_projection(CInstance* self, CInstance* other, DynValue* result, int argc,
                                               DynValue** args) {
    using namespace app;
    using namespace glb;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_convert_3d_set_projection", 1);
    CompiledLocal call;
    trace.line = 1;
    const double xfrom = Arg(argc, args, 0), yfrom = Arg(argc, args, 1), zfrom = Arg(argc, args, 2);
    const double xto = Arg(argc, args, 3), yto = Arg(argc, args, 4), zto = Arg(argc, args, 5);
    const double xup = Arg(argc, args, 6), yup = Arg(argc, args, 7), zup = Arg(argc, args, 8);
    const double angle = Arg(argc, args, 9);
    trace.line = 5;
    SetGlobal(Xfrom, xfrom);
    SetGlobal(Yfrom, yfrom);
    SetGlobal(Zfrom, zfrom);
    trace.line = 8;
    // The basis is built in a fixed order, each axis from the one before: forward from the two
    // points, right from forward and the given up vector, the last axis from forward and right.
    // The given up vector therefore needs neither unit length nor a right angle to the view.
    const Vector3 f = Normalised(self, other, {xto - xfrom, yto - yfrom, zto - zfrom});
    SetGlobal(Fx, f.x);
    SetGlobal(Fy, f.y);
    SetGlobal(Fz, f.z);
    trace.line = 12;
    CallScript(ksc_Script_cross_product, self, other, &call, f.x, f.y, f.z, xup, yup, zup);
    // The cross product is handed over in the return_ globals, which the next call overwrites, so
    // it is copied out before that.
    const Vector3 r = Normalised(self, other, {GetGlobal(return_x), GetGlobal(return_y), GetGlobal(return_z)});
    SetGlobal(Rx, r.x);
    SetGlobal(Ry, r.y);
    SetGlobal(Rz, r.z);
    trace.line = 17;
    CallScript(ksc_Script_cross_product, self, other, &call, f.x, f.y, f.z, r.x, r.y, r.z);
    // For the ordinary cross product this axis points away from the given up vector: forward (1,
    // 0, 0) with up (0, 0, 1) gives (0, 0, -1). That suits screen positions, where y grows
    // downward.
    const Vector3 u = Normalised(self, other, {GetGlobal(return_x), GetGlobal(return_y), GetGlobal(return_z)});
    SetGlobal(Ux, u.x);
    SetGlobal(Uy, u.y);
    SetGlobal(Uz, u.z);
    trace.line = 22;
    SetGlobal(FOV2, angle);
    // angle / 360 * π is half the angle in radians, so FOV is the height seen at distance 1: 90
    // degrees gives 2 * tan(45°) = 2. FOV2 keeps the angle in degrees.
    SetGlobal(FOV, 2 * CallReal(self, other, &call, fn::tan, angle / 360 * kPi));
    return result;
}

// Copies the camera out of the globals, so a caller can project many points without reading them
// again. The copy does not follow later changes of projection or view size and has to be taken
// anew after them.
DomeCamera DomeProjection_Camera() {
    using namespace app;
    using namespace glb;
    DomeCamera c;
    c.from[0] = GetGlobal(Xfrom), c.from[1] = GetGlobal(Yfrom), c.from[2] = GetGlobal(Zfrom);
    c.forward[0] = GetGlobal(Fx), c.forward[1] = GetGlobal(Fy), c.forward[2] = GetGlobal(Fz);
    c.right[0] = GetGlobal(Rx), c.right[1] = GetGlobal(Ry), c.right[2] = GetGlobal(Rz);
    c.up[0] = GetGlobal(Ux), c.up[1] = GetGlobal(Uy), c.up[2] = GetGlobal(Uz);
    c.fov = GetGlobal(FOV);
    c.w = DomeProjection_ViewWView();
    c.h = DomeProjection_ViewHView();
    return c;
}

DomeScreenPoint DomeProjection_Project(const DomeCamera& c, double x, double y, double z) {
    const double dx = x - c.from[0];
    const double dy = y - c.from[1];
    const double dz = z - c.from[2];
    const double depth = c.forward[0] * dx + c.forward[1] * dy + c.forward[2] * dz;
    const double across = c.right[0] * dx + c.right[1] * dy + c.right[2] * dz;
    const double upward = c.up[0] * dx + c.up[1] * dy + c.up[2] * dz;
    // s is the size of one pixel at the point's depth, as depth * fov is the height seen there.
    // With fov 2, h 600 and depth 300, s is 1, and a point 50 across lands 50 pixels from the
    // middle. The height must not be 0.
    double s = depth / c.h * c.fov;
    // A point level with the camera would divide by 0; it is thrown far off the screen instead.
    // Points behind the camera have a negative s and come out mirrored, so callers tell them by
    // the sign of the returned depth.
    if (Compiled_LessEqualReal(Math_Abs(s), 0)) s = 0.0000001;
    return {c.w * 0.5 - across / s, c.h * 0.5 + upward / s, depth};
}

void DomeProjection_Store(const DomeScreenPoint& p) {
    using namespace app;
    using namespace glb;
    SetGlobal(x_2d, p.x);
    SetGlobal(y_2d, p.y);
    SetGlobal(d_2d, p.d);
}

DynValue* ksc_Script_convert_3d(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_convert_3d", 1);
    trace.line = 1;
    // Takes a fresh copy of the camera on each call and leaves its answer in the x_2d, y_2d and
    // d_2d globals, which the next call overwrites.
    const DomeScreenPoint p =
        DomeProjection_Project(DomeProjection_Camera(), Arg(argc, args, 0), Arg(argc, args, 1), Arg(argc, args, 2));
    trace.line = 10;
    DomeProjection_Store(p);
    return result;
}

DynValue* ksc_Script_convert_2d(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace glb;
    StackTraceEntry trace("ksc_Script_convert_2d", 1);
    CompiledLocal call;
    trace.line = 1;
    const double sx = Arg(argc, args, 0), sy = Arg(argc, args, 1);
    const double w = DomeProjection_ViewWView();
    const double h = DomeProjection_ViewHView();
    trace.line = 3;
    // Undoes DomeProjection_Project for a depth of 1; the factors 2 and 0.5 cancel. With w 800, h
    // 600 and FOV 2, sx 700 gives a = -(300 / 600) * 2 = -1. Both axes divide by the height
    // because the scale is the same across and down.
    double a = -(sx - w * 0.5) / h * 2 * GetGlobal(FOV) * 0.5;
    double b = (sy - h * 0.5) / h * 2 * GetGlobal(FOV) * 0.5;
    double c = 1;
    trace.line = 6;
    // c is 1, so the length is at least 1 and the divisions need no guard.
    const double length = CallReal(self, other, &call, fn::sqrt, c * c + a * a + b * b);
    c = c / length;
    a = a / length;
    b = b / length;
    trace.line = 10;
    // The result is a direction only: the camera's position is not added. It has length 1 as long
    // as the three axes are at right angles and of unit length.
    SetGlobal(x_3d, GetGlobal(Fx) * c + GetGlobal(Rx) * a + GetGlobal(Ux) * b);
    SetGlobal(y_3d, GetGlobal(Fy) * c + GetGlobal(Ry) * a + GetGlobal(Uy) * b);
    SetGlobal(z_3d, GetGlobal(Fz) * c + GetGlobal(Rz) * a + GetGlobal(Uz) * b);
    return result;
}

DynValue* ksc_Script_ray_sphere(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace glb;
    StackTraceEntry trace("ksc_Script_ray_sphere", 1);
    CompiledLocal call;
    trace.line = 1;
    const double ox = Arg(argc, args, 0), oy = Arg(argc, args, 1), oz = Arg(argc, args, 2);
    const double dx = Arg(argc, args, 3), dy = Arg(argc, args, 4), dz = Arg(argc, args, 5);
    const double miss = Arg(argc, args, 6);
    const double cx = Arg(argc, args, 7), cy = Arg(argc, args, 8), cz = Arg(argc, args, 9);
    const double r = Arg(argc, args, 10);
    trace.line = 6;
    const double px = ox - cx, py = oy - cy, pz = oz - cz;
    // Solves the quadratic for the distance along the ray with its leading factor taken as 1, so
    // the direction must have unit length.
    const double b = px * dx + py * dy + pz * dz;
    const double c = px * px + py * py + pz * pz - r * r;
    const double disc = b * b - c;
    trace.line = 10;
    // A ray that just touches the sphere has a disc of about 0 and counts as a miss.
    if (Compiled_GreaterReal(disc, 0)) {
        trace.line = 11;
        // Takes the farther crossing, the one seen from inside. From the centre of a sphere of
        // radius 10 along (1, 0, 0), b is 0, disc is 100 and t is 10. From (-20, 0, 0) it is 20 +
        // 10 = 30, on the far side. A sphere wholly behind the origin gives a negative t.
        const double t = -b + CallReal(self, other, &call, fn::sqrt, disc);
        // The hit relative to the centre, divided by the radius, is the unit vector pointing
        // outward there.
        SetGlobal(return_x, (ox + dx * t - cx) / r);
        SetGlobal(return_y, (oy + dy * t - cy) / r);
        SetGlobal(return_z, (oz + dz * t - cz) / r);
        return ReturnReal(result, t);
    }
    trace.line = 17;
    // On a miss the vector is the reversed ray direction, and the distance is whatever the caller
    // passed as `miss`. A caller can tell the two outcomes apart only if it picks a value no hit
    // can give.
    SetGlobal(return_x, -dx);
    SetGlobal(return_y, -dy);
    SetGlobal(return_z, -dz);
    return ReturnReal(result, miss);
}
