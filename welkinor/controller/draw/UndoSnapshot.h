// The undo snapshot a tool of the draw event takes itself at the end of its stroke, as the step
// event takes one for undo_worthy: undo_worthy = 0, undo_add_layer(), num_redo_layers = 0, at
// the lines `line` to `line` + 2.
#pragma once
#include <cstdint>

#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/edit/EditScripts.h"

inline void DrawFrame_TakeSnapshot(DrawFrame& f, int32_t line) {
    f.trace.line = line;
    app::Set(f.self, ctl::undo_worthy, 0);
    f.trace.line = line + 1;
    app::CallScript(ksc_Script_undo_add_layer, f.self, f.other, &f.call);
    f.trace.line = line + 2;
    app::Set(f.self, ctl::num_redo_layers, 0);
}
