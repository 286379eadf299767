// A slot of the GUI layer, filled when the GUI layer is built: step 4 (lines 18-76): over the
// toolbar the system arrow (and the brush ring over a brush-size button); over the dome no system
// pointer but the brush ring, the crosshair and the tool's icon. Until then it runs nothing.
#include "welkinor/controller/gui/GuiFrame.h"

void GuiStep4_Pointer(GuiFrame&) {}
