// Decoding of the block-compressed texture formats DXT1 to DXT5: each 4 x 4 block of pixels is
// stored as end-point colours (and alphas) and a small index per pixel into the values between
// them. Decoded pixels are 32-bit blue-green-red-alpha, as the device reads every texture back.
//
// Colours are stored 5:6:5 and widened to 8 bits by repeating their top bits; the values between
// two end points are the exact weighted means, rounded to the nearest whole value (a half up).
// DXT2 and DXT4 decode as DXT3 and DXT5: their colours are read as they are stored.
#pragma once
#include <cstdint>

// Bytes of one 4 x 4 block of a DXT format (8 for DXT1, 16 for DXT2 to DXT5); 0 for any other.
uint32_t GfxBlock_Bytes(uint32_t format);

// The 16 pixels of one block, row by row, as 0xAARRGGBB values; false for a format that is not
// block-compressed.
bool GfxBlock_Decode(uint32_t format, const uint8_t* block, uint32_t pixels[16]);

// Decodes the rectangle (x, y, width, height) of an image of imageWidth x imageHeight pixels
// stored as packed rows of blocks (the last row and column of blocks may reach past the image)
// into blue-green-red-alpha rows `pitch` bytes apart. False for a format that is not
// block-compressed or a rectangle outside the image.
bool GfxBlock_DecodeRect(uint32_t format, const uint8_t* blocks, uint32_t imageWidth, uint32_t imageHeight,
                         uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t* out, uint32_t pitch);
