// The colour built-ins that make and take apart script colours (red + green × 256 + blue ×
// 65536), registered with the graphics family.
#pragma once
#include <cstdint>

#include "core/Builtins.h"

// The direct form of make_colour_rgb: red + green × 256 + blue × 65536 on 32-bit integers,
// without clamping (wrapping as 32-bit integers do).
int32_t Colour_MakeRGB_Direct(int32_t red, int32_t green, int32_t blue);

// Registers make_colour_rgb (with make_color_rgb, make_colour and make_color), make_colour_hsv
// (with make_color_hsv), colour_get_red, colour_get_green, colour_get_blue, colour_get_hue,
// colour_get_saturation, colour_get_value (with their color_ twins) and merge_colour (with
// merge_color). Registering twice adds nothing.
void InitColourFunctions();

#define KW_COLOUR_HANDLER(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)
KW_COLOUR_HANDLER(F_MakeColourRGB);
KW_COLOUR_HANDLER(F_ColourGetRed);
KW_COLOUR_HANDLER(F_ColourGetGreen);
KW_COLOUR_HANDLER(F_ColourGetBlue);
KW_COLOUR_HANDLER(F_MakeColourHSV);
KW_COLOUR_HANDLER(F_ColourGetHue);
KW_COLOUR_HANDLER(F_ColourGetSaturation);
KW_COLOUR_HANDLER(F_ColourGetValue);
KW_COLOUR_HANDLER(F_MergeColour);
