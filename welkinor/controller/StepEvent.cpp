// The controller's step event, the editor's bookkeeping between frames: the modifier state,
// the stroke lists of the paint and fill tools, the colour widgets shown only for the tools
// that use colour, Ctrl+C and Ctrl+V, the undo snapshot that ends an edit, Ctrl+Z and Ctrl+Y
// (after the create tool's pending snapshot), the digit keys (group selection, or the group
// brush's group) and the autosave.
//
// The digit keys leave the selection alone while the left button is held in "move", "rotate"
// or "scale": a grab in progress keeps the start position of each selected vertex by its place
// in the selection, and a selection changed under it would move other vertices.
#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/StrokeSnapshot.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/link/CodeEntries.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// Ctrl with a letter: no mouse button held and Ctrl alone (Shift with Ctrl counts as Shift).
bool CtrlShortcutsOpen(CInstance* self, const Input& in) {
    return !in.Button(mb_any) && Compiled_EqualReal(Get(self, shiftcontrol), 2);
}

// The digit keys with no modifier: in "group" the first pressed digit becomes the brush's
// group; in any other tool every pressed digit selects its group's vertices of the current
// layer (so the highest pressed one wins), each vertex found marking the edit for a snapshot.
void GroupKeys(CInstance* self, CInstance* other, const Input& in, StackTraceEntry& trace) {
    trace.line = 43;
    if (EditModeIs(self, "group")) {
        for (double i = 0; i < 10; i += 1) {
            trace.line = 45;
            if (in.DigitPressed(i)) {
                trace.line = 46;
                Set(self, brush_group, i);
                break;
            }
        }
        return;
    }
    trace.line = 48;
    if (GrabInProgress(self, in)) return;
    for (double i = 0; i < 10; i += 1) {
        trace.line = 50;
        if (!in.DigitPressed(i)) continue;
        trace.line = 51;
        Set(self, num_selected_vertices, 0);
        for (double j = 0; Lt(j, Get(self, num_vertices)); j += 1) {
            trace.line = 53;
            if (Eq(Get(self, vertex_group, j), i) && Eq(Get(self, vertex_layer, j), Get(self, current_layer))) {
                trace.line = 54;
                Set(self, selected_vertex, Get(self, num_selected_vertices), j);
                trace.line = 55;
                Set(self, num_selected_vertices, Get(self, num_selected_vertices) + 1);
                trace.line = 56;
                Set(self, undo_worthy, 1);
            }
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oController_Step_0(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Object_oController_Step_0", 1);
    CompiledLocal call;
    const Input in{self, other, &call};
    // The modifier state: Shift wins over Ctrl.
    trace.line = 1;
    if (in.Key(vk_shift)) {
        trace.line = 2;
        Set(self, shiftcontrol, 1);
    } else if (trace.line = 3, in.Key(vk_control)) {
        trace.line = 4;
        Set(self, shiftcontrol, 2);
    } else {
        trace.line = 5;
        Set(self, shiftcontrol, 0);
    }
    // The paint stroke's list lasts while "paint" paints with either button.
    trace.line = 7;
    if (!(EditModeIs(self, "paint") && (in.Button(mb_left) || in.Button(mb_right)))) {
        trace.line = 8;
        Set(self, num_painted_v, 0);
    }
    // The fill tool's picks last while "fill" is the tool and the left button is neither
    // pressed nor released.
    trace.line = 10;
    if (in.ButtonPressed(mb_left) || !EditModeIs(self, "fill") || in.ButtonReleased(mb_left)) {
        trace.line = 11;
        Set(self, num_fill_v, 0);
    }
    // The colour widgets: at their places for the tools that use colour, else 500 pixels up,
    // out of view.
    trace.line = 13;
    if (EditModeIs(self, "paint") || EditModeIs(self, "pipette") || EditModeIs(self, "gradient") ||
        EditModeIs(self, "create")) {
        trace.line = 14;
        With(self, other, obj::oPaintPar, [&](CInstance* widget, CInstance* caller) {
            trace.line = 15;
            CallEntry(entry::tool_update_location, widget, caller, &call);
        });
    } else {
        trace.line = 17;
        With(self, other, obj::oPaintPar, [&](CInstance* widget, CInstance* caller) {
            trace.line = 18;
            CallEntry(entry::tool_update_location, widget, caller, &call);
            trace.line = 19;
            SetBuiltin(widget, bv::y, BuiltinReal(widget, bv::y) - 500);
        });
    }
    // Copy and paste; C wins when both are pressed.
    trace.line = 21;
    if (CtrlShortcutsOpen(self, in)) {
        trace.line = 22;
        if (in.KeyPressed('C')) {
            trace.line = 23;
            if (Compiled_GreaterReal(Get(self, num_selected_vertices), 0)) {
                trace.line = 24;
                CallScript(ksc_Script_selection_to_clipboard, self, other, &call);
            }
        } else if (trace.line = 25, in.KeyPressed('V')) {
            trace.line = 26;
            if (Compiled_GreaterReal(Get(self, num_copy_vertices), 0)) {
                trace.line = 27;
                CallScript(ksc_Script_paste_from_clipboard, self, other, &call);
            }
        }
    }
    // The snapshot that ends an edit: at the release of a mouse button or of any key.
    trace.line = 29;
    if ((in.ButtonReleased(mb_left) || in.ButtonReleased(mb_right) || in.KeyReleased(vk_anykey)) &&
        Compiled_EqualReal(GetOr0(self, undo_worthy), 1)) {
        TakeStrokeSnapshot(self, other, &call, trace, 30);
    }
    // Undo and redo; Z wins when both are pressed. A create stroke whose snapshot is still due
    // gets it first: undo then steps back over that stroke, and redo (its list dropped by the
    // new snapshot) cannot put an older mesh over the stroke's vertices.
    trace.line = 34;
    if (CtrlShortcutsOpen(self, in)) {
        if ((in.KeyPressed('Z') || in.KeyPressed('Y')) && CreateSnapshotPending(self)) {
            TakeStrokeSnapshot(self, other, &call, trace, 34, 0);
            Set(self, tool_used, 0);
        }
        trace.line = 35;
        if (in.KeyPressed('Z')) {
            trace.line = 36;
            if (Compiled_GreaterReal(Get(self, num_undo_layers), 1)) {
                trace.line = 37;
                CallScript(ksc_Script_undo, self, other, &call);
            }
        } else if (trace.line = 38, in.KeyPressed('Y')) {
            trace.line = 39;
            if (Compiled_GreaterReal(Get(self, num_redo_layers), 0)) {
                trace.line = 40;
                CallScript(ksc_Script_redo, self, other, &call);
            }
        }
    }
    // The digit keys.
    trace.line = 42;
    if (Compiled_EqualReal(Get(self, shiftcontrol), 0)) GroupKeys(self, other, in, trace);
    // Every tenth snapshot is saved aside.
    trace.line = 58;
    CallEntry(entry::scr_autosave, self, other, &call);
}
