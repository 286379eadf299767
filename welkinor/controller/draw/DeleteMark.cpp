// The delete brush on a vertex under it (left button, "delete"): unless Shift is held, a vertex
// nearer than brush_radius to the pointer's present position (not to its path since the last
// frame, which put it under the brush) is marked in vertex_destroyed by its number in this
// frame, and destroy_pending asks for the removal after the pass (section 27). The removal
// rebuilds the relevant list, so its count is emptied here; the mark asks for a snapshot at
// the release.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/VertexPass.h"

void VertexPass_DeleteMark(DrawFrame& f, double i) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 857;
    if (Compiled_EqualReal(Get(self, shiftcontrol), 1)) return;
    f.trace.line = 859;
    const double d = CallReal(self, f.other, &f.call, fn::point_distance, Get(self, vertex_x2d, i),
                              Get(self, vertex_y2d, i), BuiltinReal(self, bv::mouse_x), BuiltinReal(self, bv::mouse_y));
    if (!Lt(d, Get(self, brush_radius))) return;
    f.trace.line = 861;
    Set(self, num_relevant_vertices, 0);
    f.trace.line = 862;
    SetAt(&f.vertex_destroyed, i, 1);
    f.trace.line = 863;
    Put(f.destroy_pending, 1);
    f.trace.line = 864;
    Set(self, undo_worthy, 1);
}
