// The paint brush on a vertex under it, for the right button (brush_color2 at brush_opacity2)
// and the left (brush_color1 at brush_opacity1): the vertex's colour moves towards the brush's
// by the opacity (merge_color) unless the stroke has painted it already or, while a selection
// exists, it is not selected. A painted vertex joins the stroke list, so however long the brush
// rests on it a stroke changes it once; the step event empties the list when both buttons are
// up or the tool changes. Every painted vertex marks the stroke for an undo snapshot, also at
// opacity 0.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/VertexPass.h"
#include "welkinor/controller/draw/VertexPassNames.h"

// The right button's statements start at line 750, the left's at 818; each is the other's
// line moved by the same distance.
void VertexPass_Paint(DrawFrame& f, double i, double colour, double opacity, int32_t firstLine) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const auto at = [&](int32_t n) { return firstLine + (n - 750); };
    const auto line = [&](int32_t n) { f.trace.line = at(n); };
    line(750);
    double skip_vertex = 0;
    if (Lt(VertexPass_Find(f, Var(self, pass::painted_v), Get(self, num_painted_v), i, at(751), at(752)),
           Get(self, num_painted_v))) {
        line(753);
        skip_vertex = 1;
    }
    line(757);
    if (Compiled_GreaterReal(Get(self, num_selected_vertices), 0)) {
        const double j =
            VertexPass_Find(f, Var(self, selected_vertex), Get(self, num_selected_vertices), i, at(758), at(759));
        line(762);
        if (Eq(j, Get(self, num_selected_vertices))) {
            line(763);
            skip_vertex = 1;
        }
    }
    line(766);
    if (IsTrue(skip_vertex)) return;
    line(767);
    Set(self, vertex_color, i, CallReal(self, f.other, &f.call, fn::merge_color, Get(self, vertex_color, i), colour,
                                        opacity));
    line(768);
    Set(self, pass::painted_v, Get(self, num_painted_v), i);
    Set(self, num_painted_v, Get(self, num_painted_v) + 1);
    line(770);
    Set(self, undo_worthy, 1);
}
