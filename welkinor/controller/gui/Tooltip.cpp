// A slot of the GUI layer, filled when the GUI layer is built: step 8 (lines 121-137): the tooltip
// of the widget under a pointer that has rested eight frames over the toolbar. Until then it runs
// nothing.
#include "welkinor/controller/gui/GuiFrame.h"

void GuiStep8_Tooltip(GuiFrame&) {}
