// Section 21, the Delete key: in every tool that reaches it (all but "pipette"), over the
// toolbar or not, a press deletes the selection and takes a snapshot at once, also with nothing
// selected. The snapshot clears the redo history, as every other snapshot does: a redo after it
// would bring back a state older than the deletion.
//
// The deletion renumbers the vertices, while the rest of this frame (the delete brush, the
// vertex pass, the markers, the edge tools) reads the screen cache and the picks by vertex
// number. So every vertex is projected again as the screen cache does (the camera read once), and the picks that name
// vertices are dropped: the fill tool's candidates and the vertex the collapse tool holds.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/VertexScreenPoint.h"
#include "welkinor/edit/EditScripts.h"

void Section21_DeleteKey(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 630;
    if (!in.KeyPressed(vk_delete)) return;
    f.trace.line = 631;
    CallScript(ksc_Script_delete_selection, self, f.other, &f.call);
    f.trace.line = 632;
    CallScript(ksc_Script_undo_add_layer, self, f.other, &f.call);
    Set(self, num_redo_layers, 0);

    {
        VertexScreenPoints points(f);
        for (double i = Get(self, num_vertices) - 1; Compiled_GreaterEqualReal(i, 0); i -= 1) points.Cache(i, 293);
    }
    f.trace.line = 632;
    Set(self, num_fill_v, 0);
    Set(self, collapsed_edge_held_vertex, -1);
}
