// Step 9 of the GUI layer: back-face culling on again, as the dome's drawing expects it in
// every frame, also one whose frame event ended early for the pipette.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/gui/GuiFrame.h"

void GuiStep9_CullingOn(GuiFrame& g) {
    using namespace app;
    g.trace.line = 142;
    Call(g.self, g.other, &g.call, fn::d3d_set_culling, 1);
}
