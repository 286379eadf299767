// A slot of the GUI layer, filled when the GUI layer is built: step 9 (line 142): back-face
// culling on again. Until then it runs nothing.
#include "welkinor/controller/gui/GuiFrame.h"

void GuiStep9_CullingOn(GuiFrame&) {}
