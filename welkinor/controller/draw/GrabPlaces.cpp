// The grab's selection places: which of them hold a start entry of this grab, and the write of
// a place's vertex. The start entries belong to the selection of the press; the selection is
// kept fixed while the left button is held, and these guards make sure that even a selection
// changed by some other path never makes the drag read an entry the press did not record or
// write outside the mesh or a number that is not finite.
#include <cmath>

#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/GrabDrag.h"
#include "welkinor/controller/draw/GrabNames.h"

bool GrabDrag_HasStart(CInstance* self, double i) {
    using namespace app;
    using namespace ctl;
    return Lt(i, Get(self, num_selected_vertices)) && Lt(i, GetOr0(self, move_start_count));
}

void GrabDrag_Place(DrawFrame& f, double i, int32_t line, double x, double y, double z) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const int32_t v = ToIndex(Get(self, selected_vertex, i));
    if (v < 0 || v >= Get(self, num_vertices)) return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    f.trace.line = line;
    Set(self, vertex_x, v, x);
    f.trace.line = line + 1;
    Set(self, vertex_y, v, y);
    f.trace.line = line + 2;
    Set(self, vertex_z, v, z);
    Set(self, undo_worthy, 1);
}
