// A slot of the GUI layer, filled when the GUI layer is built: step 1 (lines 3-8): the black band
// 15 pixels high along the bottom of the view, fading from alpha 0.8 at the bottom edge to 0.4.
// Until then it runs nothing.
#include "welkinor/controller/gui/GuiFrame.h"

void GuiStep1_StatusBand(GuiFrame&) {}
