// Section 26 (lines 929-937), the autofill tool after the vertex pass: while "autofill" is the
// tool and the pointer is off the toolbar, a press starts a stroke (tool_used 0), each frame
// with candidates under the brush hands them to autofill_vertices, which adds at most one
// triangle among them (tool_used 1 once one was added), and the release of a stroke that added
// a triangle takes its undo snapshot. The mesh's lookups are open while autofill_vertices looks
// for its triangle.
//
// The snapshot is taken here, at once, and the stroke's flag cleared. Left to the step event it
// would wait for the next release of a button or key (the step event of the release frame has
// run already): a Ctrl+Z in between would undo the edit before this stroke, and the snapshot
// taken when Z was let go would then record the mesh over the redo history, losing both edits.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/StrokeSnapshot.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/mesh/MeshIndex.h"

void Section26_Autofill(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    CInstance* other = f.other;
    const Input in{self, other, &f.call};
    f.trace.line = 929;
    if (!EditModeIs(self, "autofill") || IsTrue(Get(self, mouse_over_tools))) return;
    f.trace.line = 930;
    if (in.ButtonPressed(mb_left)) {
        f.trace.line = 931;
        Set(self, tool_used, 0);
    }
    f.trace.line = 932;
    if (Compiled_GreaterReal(Num(f.num_autofill_vertices), 0)) {
        f.trace.line = 933;
        DynValue* args[] = {&f.autofill_vertex};
        DynValue_Free(&f.call);
        DynValue_SetUndefinedRaw(&f.call);
        const SkyMeshIndexScope lookups(self, true);
        if (IsTrue(ksc_Script_autofill_vertices(self, other, &f.call, 1, args))) {
            f.trace.line = 934;
            Set(self, tool_used, 1);
        }
    }
    f.trace.line = 936;
    if (in.ButtonReleased(mb_left) && ToIndex(Get(self, tool_used)) >= 1) {
        f.trace.line = 937;
        TakeStrokeSnapshot(self, other, &f.call, f.trace, 937, 0);
        Set(self, tool_used, 0);
    }
}
