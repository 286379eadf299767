// oButHSV, the button of the colour-manipulation mode (edit_mode "hsv"). A click enters the mode
// and copies every vertex colour into the controller's vertcolor, the saved colours that the
// sliders' previews start from; while the mode is on the button shows held and a click changes
// nothing. Any other tool chosen afterwards leaves the mode, and the button's next step writes
// the saved colours back (dropping an un-applied preview, taking no snapshot) and returns the
// sliders to neutral.
//
// While the mode is on, an undo, a redo, a paste or a loaded sky replaces the mesh under the
// saved colours; the step then copies the colours again and returns the sliders to neutral, so
// that neither a preview nor leaving the mode puts the old sky's colours on the new one.
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/ColourMode.h"
#include "welkinor/ui/ColourWidgetNames.h"
#include "welkinor/ui/ColourWidgets.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

void ksc_Object_oButHSV_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButHSV_Create_0", 1);
    ButtonCreate(self, other, trace, "Manipulate colors", 1, 0);
    trace.line = 4;
    Set(self, widget::is_active, 0);
    // No copy yet: any count differs from these.
    Set(self, widget::copied_undo_layers, -1);
    Set(self, widget::copied_redo_layers, -1);
    Set(self, widget::copied_vertices, -1);
}

void ksc_Object_oButHSV_Step_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButHSV_Step_0", 1);
    if (InColourMode()) {
        trace.line = 2;
        Set(self, widget::is_active, 1);
        if (MeshChangedSinceCopy(self)) {
            trace.line = 3;
            With(self, other, obj::oController, [&](CInstance* controller, CInstance*) { SaveVertexColours(controller); });
            trace.line = 4;
            NeutralSliders();
        }
    } else if (Gt(Get(self, widget::is_active), 0.5)) {
        trace.line = 6;
        Set(self, widget::is_active, 0);
        trace.line = 7;
        With(self, other, obj::oController, [&](CInstance* controller, CInstance*) { RestoreVertexColours(controller); });
        trace.line = 8;
        NeutralSliders();
    }
}

// The common button with a 32 x 32 rectangle, hovered and held while the mode is on.
void ksc_Object_oButHSV_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButHSV_Draw_0", 1);
    const double x = Builtin(self, bv::x);
    const double y = Builtin(self, bv::y);
    const bool on = InColourMode();
    const double hover = PointerOnButton(self, other, x, y, 32) || on ? 1 : 0;
    trace.line = 2;
    const double down = Gt(hover * LeftButtonHeld(self, other), 0.5) || on ? 1 : 0;
    trace.line = 3;
    if (IsTrue(hover) && LeftButtonPressed(self, other)) {
        With(self, other, obj::oController, [&](CInstance* controller, CInstance*) {
            if (!OfIsText(obj::oController, ctl::edit_mode, "hsv")) {
                trace.line = 4;
                SetText(controller, ctl::edit_mode, "hsv");
                trace.line = 5;
                SaveVertexColours(controller);
            }
        });
    }
    trace.line = 8;
    DrawButtonBackground(self, other, spr::sButBg1, hover, x, y, kButtonBgSize, down);
    trace.line = 9;
    DrawCentredIcon(self, other, x, y);
}
