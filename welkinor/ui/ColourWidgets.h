// The colour widgets' object events: the colour picker, the palette, the opacity and tolerance
// sliders, and the colour-manipulation mode. Each has the runner's calling convention and is
// bound through the application's code table.
#pragma once
#include "core/CompiledCode.h"

// The colour picker: the hue strip (oRainbow) and the saturation-value field (oValue) are
// dragged with the left button; the swatch (oColor) shows the colour they make.
void ksc_Object_oRainbow_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oRainbow_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oRainbow_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oRainbow_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oValue_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oValue_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oValue_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oValue_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oColor_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oColor_Draw_0(CInstance* self, CInstance* other);

// The palette: a press on a cell picks it for the left or the right brush and loads the picker;
// every frame the picker's colour goes into the cell being edited and the two brush cells into
// the controller's brush colours.
void ksc_Object_oPalette_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oPalette_Mouse_5(CInstance* self, CInstance* other);
void ksc_Object_oPalette_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oPalette_Draw_0(CInstance* self, CInstance* other);

// The opacity sliders of the two brushes (a press also hands the picker to that brush's colour)
// and the tolerance slider of the select-by-colour tool.
void ksc_Object_oTolerance_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oTolerance_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oTolerance_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oTolerance_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oOpacity1_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oOpacity1_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oOpacity1_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oOpacity1_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oOpacity2_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oOpacity2_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oOpacity2_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oOpacity2_Draw_0(CInstance* self, CInstance* other);

// The colour-manipulation mode: the button that enters it and, once it is left, puts the saved
// colours back; the eleven sliders that preview a transformation of the saved colours; Apply,
// which keeps the preview as the new saved colours with an undo snapshot.
void ksc_Object_oButHSV_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButHSV_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oButHSV_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oHueSlider_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oHueSlider_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oHueSlider_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oHueSlider_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oSaturationSlider_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oSaturationSlider_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oSaturationSlider_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oSaturationSlider_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oValueSlider_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oValueSlider_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oValueSlider_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oValueSlider_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oLightSlider_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oLightSlider_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oLightSlider_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oLightSlider_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oContrastSlider_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oContrastSlider_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oContrastSlider_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oContrastSlider_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oRedSlider_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oRedSlider_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oRedSlider_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oRedSlider_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oGreenSlider_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oGreenSlider_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oGreenSlider_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oGreenSlider_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oBlueSlider_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oBlueSlider_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oBlueSlider_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oBlueSlider_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oRedMSlider_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oRedMSlider_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oRedMSlider_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oRedMSlider_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oGreenMSlider_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oGreenMSlider_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oGreenMSlider_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oGreenMSlider_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oBlueMSlider_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oBlueMSlider_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oBlueMSlider_Mouse_4(CInstance* self, CInstance* other);
void ksc_Object_oBlueMSlider_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oHSVApply_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oHSVApply_Draw_0(CInstance* self, CInstance* other);
