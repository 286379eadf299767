// Loading the colour picker: what a pick in the palette and a press on an opacity slider do with
// a colour, so that the picker (and, through the palette, the brush that `last` names) takes it.
#pragma once
#include "core/CompiledCode.h"

namespace app {

// oRainbow.hue = color_get_hue(colour); oValue.value = color_get_value(colour);
// oValue.saturation = color_get_saturation(colour), in this order.
void LoadPicker(CInstance* self, CInstance* other, double colour);

}  // namespace app
