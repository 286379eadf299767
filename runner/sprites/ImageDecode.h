// Decoders for image files held in memory: PNG (libpng), JPEG (libjpeg) and GIF (giflib).
//
// Each decoder reads at most `length` bytes of `data` and answers a new memory-manager block
// of width × height 32-bit pixels, bytes blue, green, red, alpha, rows top to bottom without
// gaps, writing the size to `width` and `height`. The caller owns the block and frees it
// (MEM_FREE, or PNG_FreeDecoded for a PNG). On failure the answer is null and width and
// height are -1. Which decoder to call is chosen from the data's first bytes:
// FF D8 FF is JPEG, "GIF8" is GIF, 89 "PNG" is PNG.
#pragma once
#include <cstdint>

uint8_t* PNG_Decode(const void* data, int64_t length, int32_t* width, int32_t* height);
// Frees a block answered by PNG_Decode (null does nothing).
void PNG_FreeDecoded(void* pixels);
// Reads only the header: true with the image's size, or false with -1, -1.
bool PNG_GetSize(const void* data, int64_t length, int32_t* width, int32_t* height, bool headerOnly = true);

uint8_t* JPEG_Decode(const void* data, int64_t length, int32_t* width, int32_t* height);
uint8_t* GIF_Decode(const void* data, int64_t length, int32_t* width, int32_t* height);

// The most pixels a decoded image may have: the area of the largest texture a device offers
// (8192 x 8192). Larger images are refused before any pixel memory is taken; a wider or taller
// image within that area still decodes (it becomes a placeholder when made a texture).
constexpr int64_t IMAGE_DECODE_MAX_PIXELS = int64_t{8192} * 8192;
// True when an image of this size may be decoded: both sides 1 or more and at most
// IMAGE_DECODE_MAX_PIXELS pixels.
bool ImageDecode_SizeAllowed(int64_t width, int64_t height);

// Recognises image data by its first bytes.
enum class ImageKind { Unknown, PNG, JPEG, GIF };
ImageKind ImageDecode_Recognise(const void* data, int64_t length);
