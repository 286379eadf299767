/*
 * Keeps a widget's drag in its `active` variable: a press sets it only while the gate is open, and
 * it then lasts, wherever the pointer goes, until the button is up.
 */
#include "welkinor/ui/WidgetDrag.h"

#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/ColourWidgetNames.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetScript.h"

namespace app {

bool PressGateOpen() { return Gt(Of(obj::oController, ctl::mouse_over_tools), 0.5); }

void StartDragThroughGate(CInstance* self) {
    if (PressGateOpen()) Set(self, widget::active, 1);
}

void EndDragOnRelease(CInstance* self, CInstance* other) {
    if (!IsTrue(LeftButtonHeld(self, other))) Set(self, widget::active, 0);
}

bool Dragged(CInstance* self) { return Gt(Get(self, widget::active), 0.5); }

// With top 1, t = 1.4 gives 1 and t = -0.2 gives 0.
double Clamped(CInstance* self, CInstance* other, double top, double t) {
    CompiledLocal call;
    return CallReal(self, other, &call, fn::median, 0, top, t);
}

}  // namespace app
