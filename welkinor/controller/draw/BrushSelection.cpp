// The right button's selection edit of the grab tools ("move", "rotate", "scale") on a vertex
// under the brush: with Shift the vertex is added unless it is selected already, with Ctrl (and
// no Shift) its first entry is taken out and the later ones move down, and with neither it
// becomes the only selected vertex when it lies nearer to the pointer's path than every vertex
// picked before it in this frame (nearest_distance starts at the brush radius), so a frame ends
// with the nearest vertex under the brush, the lowest of equally near ones. Each run marks the
// stroke for an undo snapshot, whether or not the selection changed.
//
// While a grab runs (the left button held in these tools) the right button only cancels the
// drag: the selection stays as it is, since the grab's start state lists the selected vertices
// by their places in the selection.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/VertexPass.h"

void VertexPass_BrushSelection(DrawFrame& f, double i) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 777;
    if (!in.Button(mb_right) || GrabInProgress(self, in)) return;
    f.trace.line = 778;
    if (Compiled_EqualReal(Get(self, shiftcontrol), 1)) {
        f.trace.line = 779;
        const double j = VertexPass_Find(f, Var(self, selected_vertex), Get(self, num_selected_vertices), i, 780, 781);
        f.trace.line = 785;
        if (!Lt(j, Get(self, num_selected_vertices))) {
            f.trace.line = 786;
            Set(self, selected_vertex, Get(self, num_selected_vertices), i);
            f.trace.line = 787;
            Set(self, num_selected_vertices, Get(self, num_selected_vertices) + 1);
        }
    } else if (f.trace.line = 791, Compiled_EqualReal(Get(self, shiftcontrol), 2)) {
        f.trace.line = 792;
        const double j = VertexPass_Find(f, Var(self, selected_vertex), Get(self, num_selected_vertices), i, 793, 794);
        f.trace.line = 798;
        if (Lt(j, Get(self, num_selected_vertices))) {
            for (double k = j;; k += 1) {
                f.trace.line = 799;
                if (!Compiled_LessReal(k, Get(self, num_selected_vertices) - 1)) break;
                f.trace.line = 800;
                Set(self, selected_vertex, k, Get(self, selected_vertex, k + 1));
            }
            f.trace.line = 802;
            Set(self, num_selected_vertices, Get(self, num_selected_vertices) - 1);
        }
    } else if (f.trace.line = 806, Lt(Num(f.brush_distance), Num(f.nearest_distance))) {
        f.trace.line = 807;
        Set(self, selected_vertex, 0, i);
        f.trace.line = 808;
        Set(self, num_selected_vertices, 1);
        f.trace.line = 809;
        Put(f.nearest_distance, Num(f.brush_distance));
    }
    f.trace.line = 811;
    Set(self, undo_worthy, 1);
}
