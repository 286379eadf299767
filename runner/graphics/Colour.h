// Colour conversions between the two layouts of the runner: script colours (red in the
// low byte: red + green * 256 + blue * 65536, an optional alpha byte on top) and device
// colours (blue in the low byte, then green, red and alpha). Packing, blending and hue,
// saturation and value conversions. Pure functions, callable from any thread.
#pragma once
#include <cstdint>

// An alpha 0..1 as a byte: limited to 0..1, times 255, truncated.
uint32_t Colour_AlphaToByte(double alpha);
// A script colour with an alpha byte as a device colour; the colour's own top byte is dropped.
uint32_t Colour_ToDevice(uint32_t scriptColour, uint32_t alphaByte);
// alpha * 2^24 + the colour's low 24 bits.
uint32_t Colour_SetAlphaByte(uint32_t colour, uint32_t alphaByte);
// A script colour with red and blue swapped and the alpha byte of an alpha 0..1.
uint32_t Colour_WithAlpha(uint32_t scriptColour, double alpha);
// r + g * 256 + b * 65536 (the low byte of each).
uint32_t Colour_FromRGB(int32_t red, int32_t green, int32_t blue);

// Blends of two script colours: a * (1 - t) + b * t per channel, rounded to nearest (halves
// to even), cut to 8 bits; the alpha byte of the result is 0. Merge forms 1 - t in double
// precision, Lerp rounds it to single precision first.
uint32_t Colour_Merge(uint32_t a, uint32_t b, double t);
uint32_t Colour_Lerp(uint32_t a, uint32_t b, double t);

// Byte packing.
uint8_t* Colour_PackRGB(uint8_t* buffer, uint8_t x, uint8_t y, uint8_t z);  // bytes 0, 1, 2 = x, y, z
uint8_t* Colour_PackBGR(uint8_t* buffer, uint8_t x, uint8_t y, uint8_t z);  // bytes 2, 1, 0 = x, y, z
// byte 0 * 65536 + byte 1 * 256 + byte 2.
uint32_t Colour_Unpack24(const uint8_t* bytes);

// Hue, saturation and value as bytes 0..255 (hue 0..360 degrees scaled by 255 / 360).
// The value is blue in bits 0-7, green 8-15, red 16-23; the result bytes are hue,
// saturation, value.
uint8_t* Colour_RGBToHSV(uint8_t* buffer, uint32_t value24);
// The hue, saturation and value bytes of a script colour.
void Colour_GetHSV(uint32_t scriptColour, uint8_t* hue, uint8_t* saturation, uint8_t* value);
// Source bytes hue, saturation, value; destination bytes blue, green, red.
uint8_t* Colour_HSVToRGB(uint8_t* destination, const uint8_t* source);
// A script colour from hue, saturation and value bytes.
uint32_t Colour_FromHSV(uint8_t hue, uint8_t saturation, uint8_t value);
