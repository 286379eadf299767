// A slot of the GUI layer, filled when the GUI layer is built: step 6 (line 84): back-face culling
// off for the pivot guides and the tooltip. Until then it runs nothing.
#include "welkinor/controller/gui/GuiFrame.h"

void GuiStep6_CullingOff(GuiFrame&) {}
