// The toolbar's scripts and object events: the layout scripts, and the create and draw events of
// the display toggles, the brush size buttons, the tool buttons, the layer buttons, the
// project-file buttons and the undo and redo buttons. Each has the runner's calling convention
// and is bound through the application's code table.
#pragma once
#include "core/CompiledCode.h"

// The layout: tool_pos_lock(h, v) records a widget's anchor to two edges of view 0;
// tool_update_location() puts the widget back at its distances from those edges; update_gui()
// sizes view 0, its port, the GUI layer and the application surface to the window (never below
// 1024 x 768) and re-anchors every widget.
DynValue* ksc_Script_tool_pos_lock(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_tool_update_location(CInstance* self, CInstance* other, DynValue* result, int argc,
                                          DynValue** args);
DynValue* ksc_Script_update_gui(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// The display toggles: each flips one of the controller's display flags and shows it.
void ksc_Object_oButDisplayEdges_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButDisplayEdges_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButDisplayPoints_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButDisplayPoints_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButDisplaySelection_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButDisplaySelection_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButDisplayFaces_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButDisplayFaces_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButDisplaySketch_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButDisplaySketch_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oDisplayLayers_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oDisplayLayers_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oDisplayAxis_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oDisplayAxis_Draw_0(CInstance* self, CInstance* other);

// The brush size buttons: the brush radius grows or shrinks every frame the button is held.
void ksc_Object_oButBrushBig_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButBrushBig_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButBrushSmall_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButBrushSmall_Draw_0(CInstance* self, CInstance* other);

// The tool buttons: a click makes the button's tool the controller's edit_mode.
void ksc_Object_oButPaint_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButPaint_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButMove_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButMove_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButSketchPencil_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButSketchPencil_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButPipette_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButPipette_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButPipetteSelection_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButPipetteSelection_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButGradient_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButGradient_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButDelete_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButDelete_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButCollapseEdge_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButCollapseEdge_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButCreate_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButCreate_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButFill_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButFill_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButAutofill_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButAutofill_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButBeautify_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButBeautify_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButGrab_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButGrab_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButGrabRotate_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButGrabRotate_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButGrabScale_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButGrabScale_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButFlip_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButFlip_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButGroup_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButGroup_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButLayers_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButLayers_Draw_0(CInstance* self, CInstance* other);

// The layer buttons: the current layer and the selection's linked part one layer up or down.
void ksc_Object_oButLayerUp_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButLayerUp_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButLayerDown_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButLayerDown_Draw_0(CInstance* self, CInstance* other);

// The project-file buttons: a fresh sky, a project file loaded, the sky saved to a project file,
// the last autosave loaded.
void ksc_Object_oButNew_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButNew_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButLoad_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButLoad_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButSave_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButSave_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButLoadAutosave_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButLoadAutosave_Draw_0(CInstance* self, CInstance* other);

// The undo and redo buttons: one snapshot back or forth while there is one.
void ksc_Object_oButUndo_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButUndo_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButRedo_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButRedo_Draw_0(CInstance* self, CInstance* other);
