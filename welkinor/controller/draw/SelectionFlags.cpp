/*
 * Rebuilds the selected-vertex list from the per-vertex flags in one pass, the running count
 * serving as the write position.
 */
#include "welkinor/controller/draw/SelectionFlags.h"

#include "welkinor/controller/ControllerScript.h"

void SelectionFromFlags(DrawFrame& f, int32_t line) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = line;
    Set(self, num_selected_vertices, 0);
    for (double i = 0; f.trace.line = line + 1, Lt(i, Get(self, num_vertices)); i += 1) {
        f.trace.line = line + 2;
        if (!IsTrue(At(&f.vert_selected, i))) continue;
        f.trace.line = line + 3;
        // Written before the count grows: with only vertices 2 and 5 flagged, they land in entries
        // 0 and 1.
        Set(self, selected_vertex, Get(self, num_selected_vertices), i);
        f.trace.line = line + 4;
        Set(self, num_selected_vertices, Get(self, num_selected_vertices) + 1);
    }
}
