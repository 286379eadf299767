// A slot of the GUI layer, filled when the GUI layer is built: step 2 (lines 10-11): the status
// line in white: the current layer, the counts of vertices, selected vertices, edges and
// triangles, the tool and the undos. Until then it runs nothing.
#include "welkinor/controller/gui/GuiFrame.h"

void GuiStep2_StatusLine(GuiFrame&) {}
