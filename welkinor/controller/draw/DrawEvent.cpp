// The controller's draw event: the editor's frame, its sections in their fixed order (see
// DrawFrame.h). "pipette" ends the frame after the switch to the 2-D projection.
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/controller/draw/DrawFrame.h"

void ksc_Object_oController_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oController_Draw_0", 1);
    DrawFrame f{self, other, trace};
    Section1_Zoom(f);
    Section2_Orbit(f);
    Section3_Camera(f);
    Section4_Projection(f);
    Section5_ToolbarPointer(f);
    Section6_DomePointer(f);
    Section7_GradientClear(f);
    Section8_GrabDrag(f);
    Section9_MoveBrush(f);
    Section10_ScreenCache(f);
    Section11_CreateTool(f);
    Section12_Sketch(f);
    Section13_Faces(f);
    Section14_Pipette(f);
    Section15_Edges(f);
    Section16_SketchLines(f);
    Section17_LayerRings(f);
    Section18_AxisModel(f);
    Section19_ScreenProjection(f);
    if (Section20_PipetteStop(f)) return;
    Section21_DeleteKey(f);
    Section22_DeleteBrush(f);
    Section23_OverlaySetup(f);
    Section24_VertexPass(f);
    Section25_OverlayEnd(f);
    Section26_Autofill(f);
    Section27_VertexRemoval(f);
    Section28_GrabStart(f);
    Section29_SelectionCommands(f);
    Section30_MenuReset(f);
    Section31_SelectionMarkers(f);
    Section32_FillOverlay(f);
    Section33_Flip(f);
    Section34_CollapseEdge(f);
    Section35_Beautify(f);
    Section36_EventEnd(f);
}
