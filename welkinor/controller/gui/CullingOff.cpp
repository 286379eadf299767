// Step 6 of the GUI layer: back-face culling off, so that the pivot guides and the tooltip
// show whichever way their primitives wind.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/gui/GuiFrame.h"

void GuiStep6_CullingOff(GuiFrame& g) {
    using namespace app;
    g.trace.line = 84;
    Call(g.self, g.other, &g.call, fn::d3d_set_culling, 0);
}
