// A slot of the GUI layer, filled when the GUI layer is built: step 3 (lines 15-16): text
// alignment left and draw colour black. Until then it runs nothing.
#include "welkinor/controller/gui/GuiFrame.h"

void GuiStep3_TextDefaults(GuiFrame&) {}
