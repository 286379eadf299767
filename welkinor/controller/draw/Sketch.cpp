// Section 12, the sketch tool ("sketch", off the toolbar): guide lines on the dome beside the
// mesh. While the left button is held, each frame whose dome point has moved on from last
// frame's (both on the dome) adds one line from last frame's point to this one, into the lowest
// erased slot or else a new one at num_sketchlines. Otherwise, while the right button is held
// over the dome, every line not erased that passes nearer to the dome point than the eraser's
// radius, brush_radius × (|cam_offset| + 100) / 100 × FOV × 0.125, is marked erased; its slot
// keeps its ends until the pencil reuses it. Neither asks for a snapshot: undo and redo leave
// the sketch as it is.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DomePoint.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/geometry/GlobalVariables.h"
#include "welkinor/mesh/MeshScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// The left button: one line from last frame's dome point to this frame's.
void Pencil(DrawFrame& f) {
    CInstance* self = f.self;
    f.trace.line = 354;
    const double px = Get(self, mouse_x3d_previous), py = Get(self, mouse_y3d_previous),
                 pz = Get(self, mouse_z3d_previous);
    const double cx = Get(self, mouse_x3d), cy = Get(self, mouse_y3d), cz = Get(self, mouse_z3d);
    if (!DomePointPresent(px, py, pz) || !DomePointPresent(cx, cy, cz)) return;
    if (!Compiled_GreaterReal(CallReal(self, f.other, &f.call, fn::point_distance_3d, px, py, pz, cx, cy, cz), 0))
        return;
    // The slot: the lowest erased one, else a new one.
    f.trace.line = 357;
    double n = Get(self, num_sketchlines);
    f.trace.line = 358;
    for (double i = 0; Lt(i, Get(self, num_sketchlines)); i += 1) {
        f.trace.line = 359;
        if (IsTrue(Get(self, sketch_erased, i))) {
            f.trace.line = 360;
            n = i;
            f.trace.line = 361;
            break;
        }
        f.trace.line = 358;
    }
    f.trace.line = 365;
    Set(self, sketch_x1, n, Get(self, mouse_x3d_previous));
    f.trace.line = 366;
    Set(self, sketch_y1, n, Get(self, mouse_y3d_previous));
    f.trace.line = 367;
    Set(self, sketch_z1, n, Get(self, mouse_z3d_previous));
    f.trace.line = 368;
    Set(self, sketch_x2, n, Get(self, mouse_x3d));
    f.trace.line = 369;
    Set(self, sketch_y2, n, Get(self, mouse_y3d));
    f.trace.line = 370;
    Set(self, sketch_z2, n, Get(self, mouse_z3d));
    f.trace.line = 371;
    Set(self, sketch_erased, n, 0);
    f.trace.line = 372;
    if (Eq(n, Get(self, num_sketchlines))) {
        f.trace.line = 373;
        Set(self, num_sketchlines, Get(self, num_sketchlines) + 1);
    }
}

// The right button: every line within the eraser's radius of the dome point marked erased.
void Eraser(DrawFrame& f) {
    CInstance* self = f.self;
    f.trace.line = 376;
    if (!DomePointPresent(Get(self, mouse_x3d), Get(self, mouse_y3d), Get(self, mouse_z3d))) return;
    f.trace.line = 377;
    const double radius =
        Get(self, brush_radius) * (Math_Abs(Num(f.cam_offset)) + 100) / 100 * GetGlobal(glb::FOV) * 0.125;
    f.trace.line = 378;
    for (double i = 0; Lt(i, Get(self, num_sketchlines)); i += 1) {
        f.trace.line = 379;
        if (IsTrue(Get(self, sketch_erased, i))) {
            f.trace.line = 378;
            continue;
        }
        f.trace.line = 381;
        const double distance = Compiled_Real(CallScript(
            ksc_Script_point_line_distance_3d, self, f.other, &f.call, Get(self, mouse_x3d), Get(self, mouse_y3d),
            Get(self, mouse_z3d), Get(self, sketch_x1, i), Get(self, sketch_y1, i), Get(self, sketch_z1, i),
            Get(self, sketch_x2, i), Get(self, sketch_y2, i), Get(self, sketch_z2, i), 1));
        f.trace.line = 385;
        if (Lt(distance, radius)) {
            f.trace.line = 386;
            Set(self, sketch_erased, i, 1);
        }
        f.trace.line = 378;
    }
}

}  // namespace KW_LOCAL
}  // namespace

void Section12_Sketch(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 352;
    if (!EditModeIs(self, "sketch") || IsTrue(Get(self, mouse_over_tools))) return;
    f.trace.line = 353;
    if (in.Button(mb_left)) {
        KW_LOCAL::Pencil(f);
    } else if (f.trace.line = 375, in.Button(mb_right)) {
        KW_LOCAL::Eraser(f);
    }
}
