// Section 28, the grab start: at the left press in "move", "rotate" or "scale" off the toolbar,
// the start state the drag works from in the following frames (section 8 runs earlier in the
// event and skips the press frame, so nothing moves in it). Each selected vertex's position by
// its place in the selection, with the number of places recorded; the dome point under the
// pointer, unless the pointer is off the dome (then the old one stays); the pointer's position;
// and, with a selection, the snapshot asked for at the release.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/GrabNames.h"

void Section28_GrabStart(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 1086;
    if (!(in.ButtonPressed(mb_left) &&
          (EditModeIs(self, "move") || EditModeIs(self, "rotate") || EditModeIs(self, "scale")) &&
          !IsTrue(Get(self, mouse_over_tools)))) {
        return;
    }
    f.trace.line = 1087;
    for (double j = 0; Lt(j, Get(self, num_selected_vertices)); j += 1) {
        const double v = Get(self, selected_vertex, j);
        f.trace.line = 1088;
        Set(self, move_start_vert_x, j, Get(self, vertex_x, v));
        f.trace.line = 1089;
        Set(self, move_start_vert_y, j, Get(self, vertex_y, v));
        f.trace.line = 1090;
        Set(self, move_start_vert_z, j, Get(self, vertex_z, v));
        f.trace.line = 1087;
    }
    f.trace.line = 1092;
    Set(self, move_start_count, Get(self, num_selected_vertices));
    f.trace.line = 1093;
    if (Compiled_NotEqualReal(Get(self, mouse_x3d), 0) || Compiled_NotEqualReal(Get(self, mouse_y3d), 0) ||
        Compiled_NotEqualReal(Get(self, mouse_z3d), 0)) {
        f.trace.line = 1094;
        Set(self, move_start_mouse_x, Get(self, mouse_x3d));
        f.trace.line = 1095;
        Set(self, move_start_mouse_y, Get(self, mouse_y3d));
        f.trace.line = 1096;
        Set(self, move_start_mouse_z, Get(self, mouse_z3d));
    }
    f.trace.line = 1098;
    Set(self, move_start_mouse_x2d, BuiltinReal(self, bv::mouse_x));
    f.trace.line = 1099;
    Set(self, move_start_mouse_y2d, BuiltinReal(self, bv::mouse_y));
    f.trace.line = 1100;
    if (Compiled_GreaterReal(Get(self, num_selected_vertices), 0)) {
        f.trace.line = 1101;
        Set(self, undo_worthy, 1);
    }
}
