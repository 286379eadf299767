// Section 9, the move brush ("movebrush"): while the left button is held off the toolbar, every
// vertex of the current layer within the brush's reach of the pointer's previous dome point is
// turned about the dome centre along the pointer's motion since the previous frame: a vertex at
// that point by the whole motion (it ends on the direction of the current point), the share
// falling linearly to nothing at the reach. The reach is brush_radius pixels turned into dome
// units by the pixel factor (|cam_offset| + 100) / 100 × FOV × 0.125. The press frame, a frame
// with either point off the dome (0, 0, 0) and a frame in which the point did not move turn
// nothing.
//
// The stroke's release takes its undo snapshot at once when the stroke moved something, and
// clears brushmoved: the step event has already run in that frame, so a flag left for it would
// wait for some later release, and an undo in between would lose the stroke. A turn that comes
// out not finite is not written.
#include <cmath>

#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/GrabDrag.h"
#include "welkinor/controller/StrokeSnapshot.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

bool OnDome(double x, double y, double z) {
    return Compiled_NotEqualReal(x, 0) || Compiled_NotEqualReal(y, 0) || Compiled_NotEqualReal(z, 0);
}

// The brushing of one frame (lines 262-275).
void Brush(DrawFrame& f) {
    CInstance* self = f.self;
    const double px = Get(self, mouse_x3d_previous), py = Get(self, mouse_y3d_previous),
                 pz = Get(self, mouse_z3d_previous);
    const double cx = Get(self, mouse_x3d), cy = Get(self, mouse_y3d), cz = Get(self, mouse_z3d);
    f.trace.line = 262;
    if (!(OnDome(px, py, pz) && OnDome(cx, cy, cz) &&
          Compiled_GreaterReal(CallReal(self, f.other, &f.call, fn::point_distance_3d, px, py, pz, cx, cy, cz), 0))) {
        return;
    }
    f.trace.line = 264;
    const double factor = (Math_Abs(Num(f.cam_offset)) + 100) / 100 * GetGlobal(glb::FOV) * 0.125;
    CompiledLocal matrix, turned;
    for (double i = 0; f.trace.line = 265, Lt(i, Get(self, num_vertices)); i += 1) {
        f.trace.line = 266;
        if (!Eq(Get(self, vertex_layer, i), Get(self, current_layer))) continue;
        f.trace.line = 267;
        const double d = CallReal(self, f.other, &f.call, fn::point_distance_3d, px, py, pz, Get(self, vertex_x, i),
                                  Get(self, vertex_y, i), Get(self, vertex_z, i));
        f.trace.line = 268;
        if (!Lt(d, Get(self, brush_radius) * factor)) continue;
        f.trace.line = 269;
        const double weight = CallReal(self, f.other, &f.call, fn::lerp, 1, 0, d / (Get(self, brush_radius) * factor));
        f.trace.line = 270;
        matrix = *CallScript(ksc_Script_rotation_matrix_from_vectors, self, f.other, &f.call, px, py, pz,
                             CallReal(self, f.other, &f.call, fn::lerp, px, cx, weight),
                             CallReal(self, f.other, &f.call, fn::lerp, py, cy, weight),
                             CallReal(self, f.other, &f.call, fn::lerp, pz, cz, weight));
        f.trace.line = 271;
        GrabDrag_Turn(f, &matrix, Get(self, vertex_x, i), Get(self, vertex_y, i), Get(self, vertex_z, i), turned);
        const double x = At(&turned, 0.0), y = At(&turned, 1.0), z = At(&turned, 2.0);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
        f.trace.line = 272;
        Set(self, brushmoved, 1);
        f.trace.line = 273;
        Set(self, vertex_x, i, x);
        f.trace.line = 274;
        Set(self, vertex_y, i, y);
        f.trace.line = 275;
        Set(self, vertex_z, i, z);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void Section9_MoveBrush(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 258;
    if (EditModeIs(self, "movebrush") && in.ButtonPressed(mb_left)) {
        f.trace.line = 259;
        Set(self, brushmoved, 0);
    } else if (f.trace.line = 261,
               EditModeIs(self, "movebrush") && in.Button(mb_left) && !IsTrue(Get(self, mouse_over_tools))) {
        KW_LOCAL::Brush(f);
    }
    f.trace.line = 278;
    if (EditModeIs(self, "movebrush") && in.ButtonReleased(mb_left) && ToIndex(GetOr0(self, brushmoved)) > 0) {
        app::TakeStrokeSnapshot(f.self, f.other, &f.call, f.trace, 279);
        f.trace.line = 282;
        Set(self, brushmoved, 0);
    }
}
