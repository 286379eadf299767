// The axis cross of the create event: for each axis a closed four-sided cone from 120 to 130
// along it and, as one line list, a circle of radius 100 about it in 5-degree segments (73 of
// them, the last covering the first again) and the axis line itself. The cones are built under
// a world rotation that tr3d_matrix_update captures; the circles and lines are given in place.
// The z axis is green and its line reaches down to -1200; x is red and y blue, their lines
// from 120 to -120.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/StartupSteps.h"
#include "welkinor/models/ModelScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

constexpr double pr_linelist = 2;
constexpr double c_green = 65280;
constexpr double c_red = 255;
constexpr double c_blue = 16711680;

// Which plane the circle of an axis lies in.
enum class Plane { XY, YZ, XZ };

// d3d_model_vertex_colour(axismodel, p, colour, 1) for the circle point at angle a.
void CirclePoint(CInstance* self, CInstance* other, DynValue* call, Plane plane, double a, double colour) {
    const double u = LengthdirX(100, a);
    const double v = LengthdirY(100, a);
    const double model = Get(self, axismodel);
    switch (plane) {
        case Plane::XY: Call(self, other, call, fn::d3d_model_vertex_colour, model, u, v, 0, colour, 1); break;
        case Plane::YZ: Call(self, other, call, fn::d3d_model_vertex_colour, model, 0, u, v, colour, 1); break;
        case Plane::XZ: Call(self, other, call, fn::d3d_model_vertex_colour, model, u, 0, v, colour, 1); break;
    }
}

// One axis from line `line` on: the cone, then the circle and the axis line from `from` to
// `to` as one line list.
void Axis(CInstance* self, CInstance* other, DynValue* call, StackTraceEntry& trace, int line, Plane plane,
          double colour, const double (&from)[3], const double (&to)[3]) {
    trace.line = line;
    CallScript(ksc_Script_tr3d_model_cone, self, other, call, Get(self, axismodel), -2, -2, 120, 2, 2, 130, 0, 0, 1,
               4, colour, 1);
    trace.line = line + 1;
    Call(self, other, call, fn::d3d_model_primitive_begin, Get(self, axismodel), pr_linelist);
    trace.line = line + 2;
    for (double a = 0; Compiled_LessEqualReal(a, 360); a += 5) {
        trace.line = line + 3;
        CirclePoint(self, other, call, plane, a, colour);
        trace.line = line + 4;
        CirclePoint(self, other, call, plane, a + 5, colour);
    }
    trace.line = line + 6;
    Call(self, other, call, fn::d3d_model_vertex_colour, Get(self, axismodel), from[0], from[1], from[2], colour, 1);
    trace.line = line + 7;
    Call(self, other, call, fn::d3d_model_vertex_colour, Get(self, axismodel), to[0], to[1], to[2], colour, 1);
    trace.line = line + 8;
    Call(self, other, call, fn::d3d_model_primitive_end, Get(self, axismodel));
}

}  // namespace KW_LOCAL
}  // namespace

void Controller_BuildAxisModel(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CompiledLocal call;
    trace.line = 88;
    CallScript(ksc_Script_tr3d_init, self, other, &call);
    trace.line = 89;
    SetValue(self, axismodel, Call(self, other, &call, fn::d3d_model_create));
    // z, under the world transform as it is.
    Axis(self, other, &call, trace, 91, Plane::XY, c_green, {0, 0, 120}, {0, 0, -1200});
    // x: the cone turned onto the x axis.
    trace.line = 101;
    Call(self, other, &call, fn::d3d_transform_set_rotation_y, -90);
    trace.line = 102;
    CallScript(ksc_Script_tr3d_matrix_update, self, other, &call);
    Axis(self, other, &call, trace, 103, Plane::YZ, c_red, {120, 0, 0}, {-120, 0, 0});
    // y: the cone turned onto the y axis (the rotation replaces the one about y).
    trace.line = 112;
    Call(self, other, &call, fn::d3d_transform_set_rotation_x, 90);
    trace.line = 113;
    CallScript(ksc_Script_tr3d_matrix_update, self, other, &call);
    Axis(self, other, &call, trace, 114, Plane::XZ, c_blue, {0, 120, 0}, {0, -120, 0});
    trace.line = 123;
    Call(self, other, &call, fn::d3d_transform_set_identity);
}
