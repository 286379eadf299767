// "scale": the selection spreads from, or gathers towards, the point of the dome at the view
// centre, K = 100 × the look direction, staying on the dome. The factor S is the pointer's
// offset from the view centre projected on the press's offset, in units of the press's
// distance from the centre: 1 at the press point, 0 on the line through the centre at right
// angles to it, negative beyond.
//
// Without a modifier every vertex goes onto the great circle through K and its start, at S
// times its start angle from K. With Shift or Ctrl only the part of the start in the plane of
// the look direction and the press's direction is scaled that way; the part across the plane
// stays, and the vertex keeps to the dome's circle at that distance from the plane.
//
// A vertex whose start (or its foot on the plane) lies at K or opposite it has no circle to move
// on and keeps its position; a press at the view centre gives no factor and the drag scales
// nothing.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/GrabDrag.h"
#include "welkinor/controller/draw/GrabNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// The view centre, half of view 0's size.
double CentreX(CInstance* self) { return BuiltinAt(self, bv::view_wview, 0) * 0.5; }
double CentreY(CInstance* self) { return BuiltinAt(self, bv::view_hview, 0) * 0.5; }

// The factor S at lines `line` and `line` + 1; false (and nothing scaled) for a press at the
// view centre, which has no direction to scale along.
bool ScaleFactor(DrawFrame& f, int32_t line, double* factor) {
    CInstance* self = f.self;
    const double cx = CentreX(self), cy = CentreY(self);
    const double x2d = Get(self, move_start_mouse_x2d), y2d = Get(self, move_start_mouse_y2d);
    f.trace.line = line;
    const double distance = CallReal(self, f.other, &f.call, fn::point_distance, x2d, y2d, cx, cy);
    if (Compiled_EqualReal(distance, 0)) return false;
    f.trace.line = line + 1;
    *factor = CallReal(self, f.other, &f.call, fn::dot_product, BuiltinReal(self, bv::mouse_x) - cx,
                       BuiltinReal(self, bv::mouse_y) - cy, x2d - cx, y2d - cy) /
              distance / distance;
    return true;
}

// The length of a 3-element vector, with the sqrt built-in.
double LengthOf(DrawFrame& f, DynValue* v) {
    const double x = At(v, 0.0), y = At(v, 1.0), z = At(v, 2.0);
    return CallReal(f.self, f.other, &f.call, fn::sqrt, x * x + y * y + z * z);
}

// The point at `factor` times its angle from K on the great circle from K towards (x, y, z),
// into `out`, at lines `line` to `line` + 5: K turned by that angle about the unit axis of
// look × (x, y, z). False, and nothing made, when the point lies at K or opposite it (strictly
// between 0 and 180 degrees it has a circle to move on).
bool SpreadFromCentre(DrawFrame& f, double x, double y, double z, double factor, int32_t line,
                      CompiledLocal& out) {
    CInstance* self = f.self;
    CompiledLocal axis, matrix;
    f.trace.line = line;
    axis = *CallScript(ksc_Script_cross_product2, self, f.other, &f.call, Get(self, cam_lx), Get(self, cam_ly),
                       Get(self, cam_lz), x, y, z);
    f.trace.line = line + 1;
    const double length = LengthOf(f, &axis);
    f.trace.line = line + 2;
    const double angle =
        Compiled_Real(CallScript(ksc_Script_angle_between_vectors, self, f.other, &f.call, x, y, z,
                                 Get(self, cam_lx) * 100, Get(self, cam_ly) * 100, Get(self, cam_lz) * 100));
    f.trace.line = line + 3;
    if (!(Compiled_GreaterReal(angle, 0) && Compiled_LessReal(angle, 180))) return false;
    f.trace.line = line + 4;
    matrix = *CallScript(ksc_Script_axis_angle_to_matrix, self, f.other, &f.call, At(&axis, 0.0) / length,
                         At(&axis, 1.0) / length, At(&axis, 2.0) / length, -factor * angle);
    f.trace.line = line + 5;
    GrabDrag_Turn(f, &matrix, Get(self, cam_lx) * 100, Get(self, cam_ly) * 100, Get(self, cam_lz) * 100, out);
    return true;
}

// Without a modifier (lines 218-230).
void UniformScale(DrawFrame& f) {
    CInstance* self = f.self;
    double factor = 0;
    if (!ScaleFactor(f, 218, &factor)) return;
    CompiledLocal turned;
    f.trace.line = 220;
    for (double i = 0; GrabDrag_HasStart(self, i); i += 1) {
        if (SpreadFromCentre(f, Get(self, move_start_vert_x, i), Get(self, move_start_vert_y, i),
                             Get(self, move_start_vert_z, i), factor, 221, turned)) {
            GrabDrag_Place(f, i, 227, At(&turned, 0.0), At(&turned, 1.0), At(&turned, 2.0));
        }
        f.trace.line = 220;
    }
}

// With Shift or Ctrl (lines 180-214).
void AxisScale(DrawFrame& f) {
    CInstance* self = f.self;
    double factor = 0;
    if (!ScaleFactor(f, 180, &factor)) return;
    // The press's direction from the view centre, in space: along the right and up vectors.
    const double dx = Get(self, move_start_mouse_x2d) - CentreX(self);
    const double dy = Get(self, move_start_mouse_y2d) - CentreY(self);
    CompiledLocal direction, normal, projected, turned;
    f.trace.line = 184;
    SetAt(&direction, 0.0, dx * Num(f.right_x) + dy * Num(f.up_x));
    f.trace.line = 185;
    SetAt(&direction, 1.0, dx * Num(f.right_y) + dy * Num(f.up_y));
    f.trace.line = 186;
    SetAt(&direction, 2.0, dx * Num(f.right_z) + dy * Num(f.up_z));
    f.trace.line = 187;
    double length = LengthOf(f, &direction);
    for (double k = 0; k < 3; k += 1) {
        f.trace.line = 188 + static_cast<int32_t>(k);
        SetAt(&direction, k, At(&direction, k) / length);
    }
    // The normal of the plane that holds the look direction and the press's direction.
    f.trace.line = 191;
    normal = *CallScript(ksc_Script_cross_product2, self, f.other, &f.call, Get(self, cam_lx), Get(self, cam_ly),
                         Get(self, cam_lz), At(&direction, 0.0), At(&direction, 1.0), At(&direction, 2.0));
    f.trace.line = 193;
    length = LengthOf(f, &normal);
    for (double k = 0; k < 3; k += 1) {
        f.trace.line = 194 + static_cast<int32_t>(k);
        SetAt(&normal, k, At(&normal, k) / length);
    }
    f.trace.line = 197;
    for (double i = 0; GrabDrag_HasStart(self, i); i += 1) {
        const double sx = Get(self, move_start_vert_x, i), sy = Get(self, move_start_vert_y, i),
                     sz = Get(self, move_start_vert_z, i);
        f.trace.line = 199;
        projected = *CallScript(ksc_Script_project_to_plane, self, f.other, &f.call, Get(self, cam_lx) * 100,
                                Get(self, cam_ly) * 100, Get(self, cam_lz) * 100, At(&normal, 0.0),
                                At(&normal, 1.0), At(&normal, 2.0), sx, sy, sz);
        const double px = At(&projected, 0.0), py = At(&projected, 1.0), pz = At(&projected, 2.0);
        f.trace.line = 200;
        const double offsetX = sx - px, offsetY = sy - py, offsetZ = sz - pz;
        f.trace.line = 203;
        const double offset =
            CallReal(self, f.other, &f.call, fn::point_distance_3d, 0, 0, 0, offsetX, offsetY, offsetZ);
        // The radius, in units of 100, of the dome's circle at that distance from the plane. A
        // start on the dome is at most 100 from the plane; the quotient is held at 1 so that a
        // rounding step above it is no arcsin error.
        f.trace.line = 204;
        const double quotient = CallReal(self, f.other, &f.call, fn::min, offset / 100, 1);
        const double circle = Math_Cos(CallReal(self, f.other, &f.call, fn::grab::arcsin, quotient));
        if (SpreadFromCentre(f, px, py, pz, factor, 205, turned)) {
            GrabDrag_Place(f, i, 212, At(&turned, 0.0) * circle + offsetX, At(&turned, 1.0) * circle + offsetY,
                           At(&turned, 2.0) * circle + offsetZ);
        }
        f.trace.line = 197;
    }
}

}  // namespace KW_LOCAL
}  // namespace

void GrabDrag_Scale(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    f.trace.line = 179;
    if (Compiled_NotEqualReal(Get(f.self, shiftcontrol), 0)) {
        KW_LOCAL::AxisScale(f);
    } else {
        KW_LOCAL::UniformScale(f);
    }
}
