// oHSVApply, the "Apply" button of the colour-manipulation mode: a click runs the
// transformation once more, makes its result the new saved colours, takes one undo snapshot
// and returns the sliders to neutral; the mode stays on. It tests the pointer against its own
// collision box (sButBg2, centred on it).
//
// Outside the mode it draws nothing, takes no click and lies 700 pixels right of its place, out
// of the view at any width, so that it neither counts for the pointer gate nor keeps the dome
// tools from the pointer there. It re-anchors at each draw and shows in place from the first
// frame of the mode.
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/ui/ColourMode.h"
#include "welkinor/ui/ColourWidgetNames.h"
#include "welkinor/ui/ColourWidgets.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// The click, with the controller as self.
void ApplyTransformation(CInstance* controller, CInstance* button, StackTraceEntry& trace) {
    CompiledLocal call;
    trace.line = 8;
    CallScript(ksc_Script_apply_color_transformation, controller, button, &call);
    trace.line = 9;
    SaveVertexColours(controller);
    trace.line = 10;
    Set(controller, ctl::undo_worthy, 0);
    trace.line = 11;
    CallScript(ksc_Script_undo_add_layer, controller, button, &call);
    trace.line = 12;
    Set(controller, ctl::num_redo_layers, 0);
    NoteCopiedMesh(controller);
    trace.line = 13;
    NeutralSliders();
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oHSVApply_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oHSVApply_Create_0", 1);
    ButtonCreate(self, other, trace, "Apply color manipulation", 1, 0);
}

void ksc_Object_oHSVApply_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oHSVApply_Draw_0", 1);
    CompiledLocal call, text;
    CallScript(ksc_Script_tool_update_location, self, other, &call);
    trace.line = 2;
    if (!InColourMode()) {
        trace.line = 3;
        SetBuiltin(self, bv::x, Builtin(self, bv::x) + 700);
        return;
    }
    const double x = Builtin(self, bv::x);
    const double y = Builtin(self, bv::y);
    trace.line = 5;
    const double found = CallReal(self, other, &call, fn::collision_point, Builtin(self, bv::mouse_x),
                                  Builtin(self, bv::mouse_y), Builtin(self, bv::id), 0, 0);
    const double hover = Eq(found, Builtin(self, bv::id)) && PointerGateOpen() ? 1 : 0;
    trace.line = 6;
    const double down = hover * LeftButtonHeld(self, other);
    trace.line = 7;
    if (IsTrue(hover) && LeftButtonPressed(self, other)) {
        With(self, other, obj::oController,
             [&](CInstance* controller, CInstance* button) { KW_LOCAL::ApplyTransformation(controller, button, trace); });
    }
    trace.line = 15;
    Call(self, other, &call, fn::draw_sprite_ext, spr::sButBg2, hover, x, y, 1 - 2 * down, 1 - 2 * down, 0,
         16777215 - 4210752 * down, 1);
    trace.line = 16;
    DynValue_SetString(&text, "Apply");
    DrawCentredLabel(self, other, x, y - 12, &text);
}
