// A slot of the GUI layer, filled when the GUI layer is built: step 7 (lines 85-116): the pivot at
// the view's centre for "rotate" and "scale", and its guide lines while dragging. Until then it
// runs nothing.
#include "welkinor/controller/gui/GuiFrame.h"

void GuiStep7_PivotGuides(GuiFrame&) {}
