// Reading pixels back from the screen and from textures, writing pixels into textures,
// copying between textures, and the savers, pixel readers and copies built on them.
//
// A pixel block is width × height 32-bit pixels in rows, bytes blue, green, red, alpha,
// from the memory manager; the caller frees it. Every operation flushes the batch first
// and gives up (null, false or nothing) without a device.
#pragma once
#include <cstdint>

struct GRTexture;

// Largest block a read-back makes: as many pixels as the largest texture holds.
constexpr int64_t kMaxReadBackPixels = int64_t{8192} * 8192;

// The current target (the surface bound to slot 0, else the back buffer) over the
// rectangle, clipped to the screen size and to the target; the clipped size goes back
// through width and height. Null when nothing is left or the read fails.
void* GR_ScreenReadPixels(int32_t screenWidth, int32_t screenHeight, int32_t x, int32_t y, int32_t* width,
                          int32_t* height);
// A width × height block of the record's pixels from (x, y) (negative x or y move to 0);
// pixels outside the texture are zero. Null for an empty or oversized rectangle, a rectangle
// that lies wholly outside, or a failed read.
void* GR_TextureReadPixels(GRTexture* record, int32_t x, int32_t y, int32_t width, int32_t height);
void* GR_TextureReadPixelsAlias(GRTexture* record, int32_t x, int32_t y, int32_t width, int32_t height);
// Writes a width × height block (rows width × 4 bytes apart) into the record at (x, y),
// clipped to the texture.
void GR_TextureWritePixels(const void* block, GRTexture* record, int32_t x, int32_t y, int32_t width,
                           int32_t height);
// Copies a rectangle of one record onto another, clipped against both. A record copied onto
// itself goes through a copy of the rectangle.
void GR_TextureCopyRect(GRTexture* dest, int32_t dx, int32_t dy, GRTexture* source, int32_t sx, int32_t sy,
                        int32_t width, int32_t height);

// A new 32-bit bitmap (Surface_Services().newBitmap) holding a read-back block of width ×
// height pixels; the block is freed. Null (the block freed) for a null block or without a
// bitmap maker.
class IBitmap;
IBitmap* ReadBack_BlockToBitmap(void* pixels, int32_t width, int32_t height);
// The screen rectangle in a new 32-bit bitmap: negative x and y become 0 and the rectangle is
// cut to the size of the visible rectangle and to the current target. Null without a device,
// when less than 1 × 1 is left or the read fails.
IBitmap* GR_ScreenToBitmap(int32_t x, int32_t y, int32_t width, int32_t height);

// Swaps the first and third byte of every pixel in place.
void ReadBack_SwapRedBlue(void* pixels, int32_t width, int32_t height);

// ---- What the surface and screen built-ins do -------------------------------------------------
// The pixel at (x, y) as a script colour with alpha in the top byte (red lowest); 0 when the
// surface is absent (reported) or the pixel lies past the texture. Negative x or y read 0.
uint32_t Surface_GetPixelExt(int32_t id, int32_t x, int32_t y);
// The same with the low 24 bits only.
uint32_t Surface_GetPixel(int32_t id, int32_t x, int32_t y);
// Saves the surface, or a rectangle of it, as a PNG file (alpha kept); false when the
// surface is absent (reported), nothing can be read or the file cannot be written.
bool Surface_Save(int32_t id, const char* name);
bool Surface_SavePart(int32_t id, const char* name, int32_t x, int32_t y, int32_t width, int32_t height);
// Saves the current target, or a rectangle of it clipped to the screen, as a PNG with full
// alpha.
bool Screen_Save(const char* name, int32_t screenWidth, int32_t screenHeight);
bool Screen_SavePart(const char* name, int32_t screenWidth, int32_t screenHeight, int32_t x, int32_t y, int32_t width,
                     int32_t height);
// Copies the whole source surface, or a rectangle of it, to (x, y) of the destination;
// false when either surface is absent (reported).
bool Surface_Copy(int32_t dest, int32_t x, int32_t y, int32_t source);
bool Surface_CopyPart(int32_t dest, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top, int32_t width,
                      int32_t height);
