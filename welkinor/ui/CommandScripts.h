// The command buttons and the two menus they open: the create and draw events of the select,
// camera, solve, copy, paste, background colour and palette-from-sky buttons, and of the
// selection menu (oMenu) and the camera menu (oCameraMenu). Each has the runner's calling
// convention and is bound through the application's code table.
#pragma once
#include "core/CompiledCode.h"

// The command buttons: each runs its command while the left button is held on it.
void ksc_Object_oButSelect_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButSelect_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButCamera_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButCamera_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oCurSolve_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oCurSolve_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButCopy_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButCopy_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButPaste_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButPaste_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButBgColour_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButBgColour_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oButPaletteFromSky_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButPaletteFromSky_Draw_0(CInstance* self, CInstance* other);

// The selection menu: releasing the left button over a row leaves the row's number in the
// controller's select_menu.
void ksc_Object_oMenu_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oMenu_Draw_0(CInstance* self, CInstance* other);

// The camera menu: releasing the left button over a row sets the controller's camera to the
// row's preset.
void ksc_Object_oCameraMenu_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oCameraMenu_Draw_0(CInstance* self, CInstance* other);
