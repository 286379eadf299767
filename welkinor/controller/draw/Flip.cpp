// Section 33: the depth a vertex must pass for the edge tools (every frame, whatever the tool),
// then the flip tool ("flip", off the toolbar): the edge nearest the pointer is highlighted, and
// a left press turns it into the other diagonal of its two triangles (edge_flip) and marks the
// edit for the step event's snapshot at the next release, also when edge_flip leaves the mesh
// as it was (a border edge). The frame of the press draws no highlight.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/EdgePick.h"
#include "welkinor/topology/TopologyScripts.h"

void Section33_Flip(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 1317;
    Put(f.pick_depth, CallReal(self, f.other, &f.call, fn::max, 0, Get(self, cam_dist) - 100 - 60));
    f.trace.line = 1318;
    if (!EditModeIs(self, "flip") || IsTrue(Get(self, mouse_over_tools))) return;
    EdgePick_Nearest(f, 1320);
    f.trace.line = 1344;
    if (Compiled_EqualReal(Num(f.best_edge), -1)) return;
    f.trace.line = 1345;
    if (in.ButtonPressed(mb_left)) {
        f.trace.line = 1347;
        CallScript(ksc_Script_edge_flip, self, f.other, &f.call, Num(f.best_edge));
        f.trace.line = 1348;
        Set(self, undo_worthy, 1);
    } else {
        EdgePick_Highlight(f, Num(f.best_edge), 1351);
    }
}
