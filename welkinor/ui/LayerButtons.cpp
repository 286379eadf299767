// The two layer buttons at the lower left of the view: a click moves the current layer one up
// (or down) and takes the selection along: every vertex of the selection grown by select_linked
// goes one layer up (down) from its own, within min_layer and max_layer, and the selection is
// put back as the user made it. The icon shows frame 0 once the current layer is at the bound.
//
// A click that changes the mesh takes an undo snapshot: when the current layer moved with a
// selection present, and also when the current layer is already at the bound but vertices of
// the grown selection still changed layer (otherwise undo would skip that change and quitting
// would not offer to save it).
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// The layer move, run with the controller as self; `step` is +1 or -1.
void MoveLayer(CInstance* self, CInstance* other, StackTraceEntry& trace, double step) {
    CompiledLocal call;
    trace.line = 4;
    const double old = Get(self, ctl::current_layer);
    const double n = Get(self, ctl::num_selected_vertices);
    bool vertexMoved = false;
    trace.line = 5;
    if (Gt(Get(self, ctl::num_selected_vertices), 0)) {
        trace.line = 6;
        for (double i = 0; Lt(i, Get(self, ctl::num_selected_vertices)); i += 1) {
            Set(self, ctl::sel_vert, i, Get(self, ctl::selected_vertex, i));
        }
        trace.line = 8;
        CallScript(ksc_Script_select_linked, self, other, &call);
        trace.line = 9;
        for (double i = 0; Lt(i, Get(self, ctl::num_selected_vertices)); i += 1) {
            trace.line = 10;
            const double v = Get(self, ctl::selected_vertex, i);
            const double layer = Get(self, ctl::vertex_layer, v);
            trace.line = 11;
            const double moved = CallReal(self, other, &call, fn::median, Get(self, ctl::min_layer), layer + step,
                                          Get(self, ctl::max_layer));
            Set(self, ctl::vertex_layer, v, moved);
            vertexMoved = vertexMoved || Ne(moved, layer);
        }
        trace.line = 13;
        Set(self, ctl::num_selected_vertices, n);
        for (double i = 0; Lt(i, n); i += 1) {
            trace.line = 14;
            Set(self, ctl::selected_vertex, i, Get(self, ctl::sel_vert, i));
        }
    }
    trace.line = 16;
    Set(self, ctl::current_layer, CallReal(self, other, &call, fn::median, Get(self, ctl::min_layer),
                                           Get(self, ctl::current_layer) + step, Get(self, ctl::max_layer)));
    trace.line = 17;
    const bool layerMoved = step > 0 ? Lt(old, Get(self, ctl::current_layer)) : Gt(old, Get(self, ctl::current_layer));
    if ((layerMoved && Gt(Get(self, ctl::num_selected_vertices), 0)) || vertexMoved) {
        trace.line = 18;
        CallScript(ksc_Script_undo_add_layer, self, other, &call);
        trace.line = 19;
        Set(self, ctl::undo_worthy, 0);
        trace.line = 20;
        Set(self, ctl::num_redo_layers, 0);
    }
}

// The draw event: the common button with a 32 x 32 rectangle, the icon centred on it.
void LayerButtonDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, double step) {
    const ButtonState b = PlainButtonState(self, other, trace, 32);
    if (b.clicked) {
        With(self, other, obj::oController,
             [&](CInstance* controller, CInstance* caller) { MoveLayer(controller, caller, trace, step); });
    }
    trace.line = 23;
    const double current = Of(obj::oController, ctl::current_layer);
    const bool canMove = step > 0 ? Lt(current, Of(obj::oController, ctl::max_layer))
                                   : Gt(current, Of(obj::oController, ctl::min_layer));
    SetBuiltin(self, bv::image_index, canMove ? 1 : 0);
    trace.line = 24;
    DrawButtonBackground(self, other, spr::sButBg1, b.hover, b.x, b.y, kButtonBgSize, b.down);
    trace.line = 25;
    DrawCentredIcon(self, other, b.x, b.y);
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oButLayerUp_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButLayerUp_Create_0", 1);
    ButtonCreate(self, other, trace, "Move selection to higher layer", 0, 1);
}
void ksc_Object_oButLayerUp_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButLayerUp_Draw_0", 1);
    KW_LOCAL::LayerButtonDraw(self, other, trace, +1);
}

void ksc_Object_oButLayerDown_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButLayerDown_Create_0", 1);
    ButtonCreate(self, other, trace, "Move selection to lower layer", 0, 1);
}
void ksc_Object_oButLayerDown_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButLayerDown_Draw_0", 1);
    KW_LOCAL::LayerButtonDraw(self, other, trace, -1);
}
