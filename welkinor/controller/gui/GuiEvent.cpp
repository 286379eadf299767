// The controller's draw event of the GUI layer: its steps in their fixed order (see
// GuiFrame.h).
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/controller/gui/GuiFrame.h"

void ksc_Object_oController_Draw_64(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oController_Draw_64", 1);
    GuiFrame g{self, other, trace};
    GuiStep1_StatusBand(g);
    GuiStep2_StatusLine(g);
    GuiStep3_TextDefaults(g);
    GuiStep4_Pointer(g);
    GuiStep5_PointerTiming(g);
    GuiStep6_CullingOff(g);
    GuiStep7_PivotGuides(g);
    GuiStep8_Tooltip(g);
    GuiStep9_CullingOn(g);
}
