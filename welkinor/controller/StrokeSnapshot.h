// The snapshot that ends a stroke: undo_worthy cleared, one undo layer of the mesh, and the
// redo list dropped (the new layer replaces what redo would have brought back). The statements
// run at lines `line`, `line` + `step` and `line` + 2 × `step` of the calling event.
//
// The create tool's snapshot is due some frames after its stroke (section 11 of the draw
// event); while it is pending, tool_used is set in "create".
#pragma once
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/edit/EditScripts.h"

namespace app {

inline void TakeStrokeSnapshot(CInstance* self, CInstance* other, DynValue* call, StackTraceEntry& trace, int32_t line,
                               int32_t step = 1) {
    trace.line = line;
    Set(self, ctl::undo_worthy, 0);
    trace.line = line + step;
    CallScript(ksc_Script_undo_add_layer, self, other, call);
    trace.line = line + 2 * step;
    Set(self, ctl::num_redo_layers, 0);
}

// Whether the create tool has placed vertices that no snapshot holds yet.
inline bool CreateSnapshotPending(CInstance* self) {
    return EditModeIs(self, "create") && IsTrue(Get(self, ctl::tool_used));
}

}  // namespace app
