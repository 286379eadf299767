// The colour built-ins of hue, saturation and value: making a colour from the three bytes and
// taking one apart into them, through the graphics core's conversion.
#pragma once
#include "core/Builtins.h"

// make_colour_hsv (also make_color_hsv): hue, saturation, value, each truncated to an integer
// of which only the low byte counts.
void F_MakeColourHSV(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
// colour_get_hue, colour_get_saturation, colour_get_value (also the color_ spellings): one byte
// 0..255 of the colour's low 24 bits.
void F_ColourGetHue(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_ColourGetSaturation(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_ColourGetValue(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
