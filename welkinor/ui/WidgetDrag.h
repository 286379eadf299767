// What the dragged widgets (the colour picker, the palette and the sliders) share: a press
// reaches them only through the pointer gate, and a drag ends in the first step in which the
// left button is up.
#pragma once
#include "core/CompiledCode.h"

namespace app {

// The gate as a press event reads it: oController.mouse_over_tools above 0.5.
bool PressGateOpen();
// The left-press event of a dragged widget: active = 1 when the gate is open.
void StartDragThroughGate(CInstance* self);
// if (!mouse_check_button(mb_left)) active = 0;
void EndDragOnRelease(CInstance* self, CInstance* other);
// active above 0.5: the widget is being dragged.
bool Dragged(CInstance* self);
// median(0, top, t): t clamped to 0..top.
double Clamped(CInstance* self, CInstance* other, double top, double t);

}  // namespace app
