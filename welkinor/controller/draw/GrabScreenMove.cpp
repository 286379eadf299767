// "move" with Shift or Ctrl: the selection slides in the screen plane. The pointer's offset from
// the press moves every start position against the camera's right vector, one dome unit a pixel
// across, and against its up vector by the pixel factor f = (|cam_offset| + 100) / 100 × FOV ×
// 0.125 a pixel down; then the vertex goes back onto the dome along its direction from the
// centre, and a vertex left at the centre goes to (100, 0, 0).
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/GrabDrag.h"
#include "welkinor/geometry/GlobalVariables.h"

void GrabDrag_ScreenMove(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 161;
    const double factor = (Math_Abs(Num(f.cam_offset)) + 100) / 100 * GetGlobal(glb::FOV) * 0.125;
    f.trace.line = 162;
    const double dx = BuiltinReal(self, bv::mouse_x) - Get(self, move_start_mouse_x2d);
    f.trace.line = 163;
    const double dy = BuiltinReal(self, bv::mouse_y) - Get(self, move_start_mouse_y2d);
    f.trace.line = 164;
    for (double i = 0; GrabDrag_HasStart(self, i); i += 1) {
        f.trace.line = 165;
        double x = Get(self, move_start_vert_x, i) - Num(f.right_x) * dx - Num(f.up_x) * dy * factor;
        f.trace.line = 166;
        double y = Get(self, move_start_vert_y, i) - Num(f.right_y) * dx - Num(f.up_y) * dy * factor;
        f.trace.line = 167;
        double z = Get(self, move_start_vert_z, i) - Num(f.right_z) * dx - Num(f.up_z) * dy * factor;
        f.trace.line = 168;
        const double length = CallReal(self, f.other, &f.call, fn::sqrt, x * x + y * y + z * z) / 100;
        f.trace.line = 169;
        if (Compiled_NotEqualReal(length, 0)) {
            GrabDrag_Place(f, i, 170, x / length, y / length, z / length);
        } else {
            GrabDrag_Place(f, i, 174, 100, 0, 0);
        }
        f.trace.line = 164;
    }
}
