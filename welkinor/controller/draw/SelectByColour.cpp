// The select-by-colour pipette ("pipetteselect"): in the frame the left button goes down (off
// the toolbar), the vertices of the current layer whose colour lies within the tolerance of the
// pixel under the pointer are selected. The distance is taken in the red-green-blue cube, the
// threshold being oTolerance's tolerance × 255 × √3 (a distance equal to it does not match, so
// a tolerance of 0 matches nothing). No modifier replaces the selection with the matches (every
// other vertex, of any layer, leaves it); Shift, also with Ctrl, adds them; Ctrl alone removes
// them, leaving the other layers' vertices as they were. The selection is rebuilt from one mark
// per vertex, so it comes out ascending and without repeats. undo_worthy asks the step event
// for one snapshot at the release.
//
// A press with the pointer off the view's pixels selects nothing.
#include "welkinor/controller/draw/SelectByColour.h"
#include "welkinor/controller/draw/SelectionFlags.h"

#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/PipetteNames.h"
#include "welkinor/controller/draw/PointerOnScreen.h"
#include "welkinor/edit/ColourChannels.h"
#include "welkinor/ui/ColourWidgetNames.h"

void Section14_SelectByColour(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    CInstance* other = f.other;
    const Input in{self, other, &f.call};
    f.trace.line = 474;
    if (!in.ButtonPressed(mb_left) || !PointerOnScreen(self)) return;
    f.trace.line = 475;
    const double picked = CallReal(self, other, &f.call, fn::draw_getpixel, BuiltinReal(self, bv::mouse_x),
                                   BuiltinReal(self, bv::mouse_y));
    f.trace.line = 476;
    const double r = CallReal(self, other, &f.call, fn::color_get_red, picked);
    f.trace.line = 477;
    const double g = CallReal(self, other, &f.call, fn::color_get_green, picked);
    f.trace.line = 478;
    Set(self, b, CallReal(self, other, &f.call, fn::color_get_blue, picked));
    for (double i = 0; f.trace.line = 480, Lt(i, Get(self, num_vertices)); i += 1) {
        f.trace.line = 481;
        SetAt(&f.vert_selected, i, 0);
    }
    // The old selection's marks; entries that name no vertex have none (they could never come
    // back into the selection, and a negative one has no element to mark).
    f.trace.line = 482;
    if (Compiled_NotEqualReal(Get(self, shiftcontrol), 0)) {
        for (double i = 0; f.trace.line = 483, Lt(i, Get(self, num_selected_vertices)); i += 1) {
            f.trace.line = 484;
            const int32_t v = ToIndex(Get(self, selected_vertex, i));
            if (v >= 0 && Lt(v, Get(self, num_vertices))) SetAt(&f.vert_selected, static_cast<double>(v), 1);
        }
    }
    double new_state;
    f.trace.line = 488;
    if (Compiled_EqualReal(Get(self, shiftcontrol), 2)) {
        f.trace.line = 489;
        new_state = 0;
    } else {
        f.trace.line = 491;
        new_state = 1;
    }
    f.trace.line = 492;
    double tol = GetOf(obj::oTolerance, widget::tolerance) * 255;
    f.trace.line = 494;
    tol = CallReal(self, other, &f.call, fn::sqrt, tol * tol + tol * tol + tol * tol);
    for (double i = 0; f.trace.line = 496, Lt(i, Get(self, num_vertices)); i += 1) {
        f.trace.line = 497;
        if (Ne(Get(self, vertex_layer, i), Get(self, current_layer))) continue;
        f.trace.line = 499;
        const double c2 = Get(self, vertex_color, i);
        f.trace.line = 502;
        const Channels vertex = ChannelsOf(self, other, c2);
        if (Lt(CallReal(self, other, &f.call, fn::point_distance_3d, r, g, Get(self, b), vertex.red, vertex.green,
                        vertex.blue),
               tol)) {
            f.trace.line = 504;
            SetAt(&f.vert_selected, i, new_state);
        }
    }
    SelectionFromFlags(f, 509);
    f.trace.line = 516;
    Set(self, undo_worthy, 1);
}
