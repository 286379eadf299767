// Section 35, the beautify brush: in "beautify", or in "create" while Shift is held, off the
// toolbar. Every candidate edge closer to the pointer than brush_radius + 1 pixels is visited in
// index order; while the left button is held each is offered to edge_beautify, which flips it
// when the other diagonal gives better-shaped triangles (later edges see the changed mesh), and
// in "beautify" each is highlighted as it is then. tool_used records that the stroke flipped
// something; a left press in "beautify" clears it. In "create" tool_used marks the create tool's
// pending snapshot, which the vertex made by this very press has set already (section 11 runs
// first): the press leaves it, or that vertex would be in no snapshot when nothing is flipped.
//
// In "beautify" the release of a stroke that flipped something takes one undo snapshot and
// clears tool_used, so that a later switch to "create" does not count the stroke as a pending
// edit of its own. In "create" with Shift nothing is highlighted and the create tool's snapshot
// covers the flips.
//
// While the button is held the mesh's lookups are open through the loop: edge_beautify and
// edge_flip ask about the triangles on an edge and the edge between two vertices, and each flip
// keeps the lookups in step.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/EdgePick.h"
#include "welkinor/controller/StrokeSnapshot.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/mesh/MeshIndex.h"

void Section35_Beautify(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 1418;
    if (!((EditModeIs(self, "beautify") || (EditModeIs(self, "create") && in.Key(vk_shift))) &&
          !IsTrue(Get(self, mouse_over_tools)))) {
        return;
    }
    f.trace.line = 1420;
    Put(f.is_beautify, EditModeIs(self, "beautify") ? 1 : 0);
    f.trace.line = 1422;
    if (in.ButtonPressed(mb_left) && IsTrue(Num(f.is_beautify))) {
        f.trace.line = 1423;
        Set(self, tool_used, 0);
    }
    f.trace.line = 1425;
    Put(f.best_distance, Get(self, brush_radius) + 1);
    f.trace.line = 1426;
    Put(f.best_edge, -1);
    const SkyMeshIndexScope lookups(self, in.Button(mb_left));
    EdgePickPass pass(f);
    for (double e = 0; f.trace.line = 1427, Lt(e, Get(self, num_edges)); e += 1) {
        double distance = 0;
        if (!pass.Distance(e, 1429, Get(self, brush_radius) + 1, distance)) continue;
        f.trace.line = 1443;
        if (!Lt(distance, Get(self, brush_radius) + 1)) continue;
        f.trace.line = 1445;
        Put(f.best_distance, distance);
        f.trace.line = 1446;
        Put(f.best_edge, e);
        f.trace.line = 1448;
        if (in.Button(mb_left) && IsTrue(CallScript(ksc_Script_edge_beautify, self, f.other, &f.call, e))) {
            f.trace.line = 1449;
            Set(self, tool_used, 1);
        }
        f.trace.line = 1451;
        if (IsTrue(Num(f.is_beautify))) EdgePick_Highlight(f, e, 1452);
    }
    pass.Finish(1442);
    f.trace.line = 1467;
    if (in.ButtonReleased(mb_left) && ToIndex(GetOr0(self, tool_used)) > 0 && ToIndex(Num(f.is_beautify)) > 0) {
        app::TakeStrokeSnapshot(f.self, f.other, &f.call, f.trace, 1469);
        Set(self, tool_used, 0);
    }
}
