// Section 8, the grab drag: while the left button is held in "move", "rotate" or "scale" (from
// the frame after the press, off the toolbar, with a selection), every selected vertex is
// placed anew from its start position and the pointer, so nothing builds up from frame to
// frame. "move" turns the selection about the dome centre so that the grab point follows the
// pointer over the dome, or with Shift or Ctrl slides it in the screen plane; "rotate" turns it
// about the look direction by the pointer's turn about the view centre; "scale" is
// GrabScale.cpp. A "move" frame with the pointer off the dome (without a modifier) or on the
// grab point changes nothing. While the right button is held the selection stands at its start.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/GrabDrag.h"
#include "welkinor/controller/draw/GrabNames.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/link/LinkRecord.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

CompiledNameRef* const kVariables[] = {&ctl::move_start_count, nullptr};
CompiledNameRef* const kFunctions[] = {&fn::grab::angle_difference, &fn::grab::arcsin, nullptr};
CompiledNameRef* const* Variables() { return kVariables; }
CompiledNameRef* const* Functions() { return kFunctions; }
const WelkinorLinkModule kGrabNames(Variables, Functions);

bool IsGrabTool(CInstance* self) {
    return EditModeIs(self, "move") || EditModeIs(self, "rotate") || EditModeIs(self, "scale");
}

// Every start position turned by the matrix (lines 243-247).
void TurnSelection(DrawFrame& f, DynValue* matrix) {
    CInstance* self = f.self;
    CompiledLocal turned;
    f.trace.line = 243;
    for (double i = 0; GrabDrag_HasStart(self, i); i += 1) {
        f.trace.line = 244;
        GrabDrag_Turn(f, matrix, Get(self, move_start_vert_x, i), Get(self, move_start_vert_y, i),
                      Get(self, move_start_vert_z, i), turned);
        GrabDrag_Place(f, i, 245, At(&turned, 0.0), At(&turned, 1.0), At(&turned, 2.0));
        f.trace.line = 243;
    }
}

}  // namespace KW_LOCAL
}  // namespace

void Section8_GrabDrag(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 157;
    if (!(KW_LOCAL::IsGrabTool(self) && Compiled_GreaterReal(Get(self, num_selected_vertices), 0) && in.Button(mb_left) &&
          !IsTrue(Get(self, mouse_over_tools)) && !in.ButtonPressed(mb_left))) {
        return;
    }
    const bool modifier = Compiled_NotEqualReal(Get(self, shiftcontrol), 0);
    f.trace.line = 158;
    const bool offDome = EditModeIs(self, "move") && !modifier && Compiled_EqualReal(Get(self, mouse_x3d), 0) &&
                         Compiled_EqualReal(Get(self, mouse_y3d), 0) && Compiled_EqualReal(Get(self, mouse_z3d), 0);
    f.trace.line = 159;
    const bool onGrabPoint = EditModeIs(self, "move") && Eq(Get(self, mouse_x3d), Get(self, move_start_mouse_x)) &&
                             Eq(Get(self, mouse_y3d), Get(self, move_start_mouse_y)) &&
                             Eq(Get(self, mouse_z3d), Get(self, move_start_mouse_z));
    if (!offDome && !onGrabPoint) {
        f.trace.line = 160;
        if (EditModeIs(self, "move") && modifier) {
            GrabDrag_ScreenMove(f);
        } else {
            f.trace.line = 178;
            if (EditModeIs(self, "scale")) {
                GrabDrag_Scale(f);
            } else {
                CompiledLocal matrix;
                f.trace.line = 236;
                if (EditModeIs(self, "move")) {
                    f.trace.line = 237;
                    matrix = *CallScript(ksc_Script_rotation_matrix_from_vectors, self, f.other, &f.call,
                                         Get(self, move_start_mouse_x), Get(self, move_start_mouse_y),
                                         Get(self, move_start_mouse_z), Get(self, mouse_x3d), Get(self, mouse_y3d),
                                         Get(self, mouse_z3d));
                } else {
                    // The pointer's turn about the view centre since the press, in screen degrees.
                    const double cx = BuiltinAt(self, bv::view_wview, 0) * 0.5;
                    const double cy = BuiltinAt(self, bv::view_hview, 0) * 0.5;
                    f.trace.line = 239;
                    const double now = Math_PointDirection(static_cast<float>(cx), static_cast<float>(cy),
                                                           static_cast<float>(BuiltinReal(self, bv::mouse_x)),
                                                           static_cast<float>(BuiltinReal(self, bv::mouse_y)));
                    f.trace.line = 240;
                    const double start = Math_PointDirection(
                        static_cast<float>(cx), static_cast<float>(cy),
                        static_cast<float>(Get(self, move_start_mouse_x2d)),
                        static_cast<float>(Get(self, move_start_mouse_y2d)));
                    f.trace.line = 241;
                    const double turn = CallReal(self, f.other, &f.call, fn::grab::angle_difference, now, start);
                    matrix = *CallScript(ksc_Script_axis_angle_to_matrix, self, f.other, &f.call, Get(self, cam_lx),
                                         Get(self, cam_ly), Get(self, cam_lz), -turn);
                }
                KW_LOCAL::TurnSelection(f, &matrix);
            }
        }
    }
    f.trace.line = 250;
    if (in.Button(mb_right)) {
        f.trace.line = 251;
        for (double i = 0; GrabDrag_HasStart(self, i); i += 1) {
            GrabDrag_Place(f, i, 252, Get(self, move_start_vert_x, i), Get(self, move_start_vert_y, i),
                           Get(self, move_start_vert_z, i));
            f.trace.line = 251;
        }
    }
}
