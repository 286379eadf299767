// The group brush on a vertex under it (left button, "group"): the vertex takes brush_group
// unless the stroke list holds it already, whether or not it is selected. The step event
// empties the list in every frame outside "paint", so the brush writes every vertex under it
// once a frame; each write marks the stroke for an undo snapshot, also when the group was the
// same.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/VertexPass.h"
#include "welkinor/controller/draw/VertexPassNames.h"

void VertexPass_Group(DrawFrame& f, double i) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 842;
    const double j = VertexPass_Find(f, Var(self, pass::painted_v), Get(self, num_painted_v), i, 843, 844);
    f.trace.line = 848;
    if (Lt(j, Get(self, num_painted_v))) return;
    f.trace.line = 850;
    DynValue_WriteElement(Var(self, vertex_group), Var(self, brush_group), PackedIndex(0, i));
    f.trace.line = 851;
    Set(self, pass::painted_v, Get(self, num_painted_v), i);
    Set(self, num_painted_v, Get(self, num_painted_v) + 1);
    f.trace.line = 853;
    Set(self, undo_worthy, 1);
}
