// A texture from a 32-bit bitmap of the sprite code: its pixels uploaded as they are.
// Kept in a header of its own so that only callers that have bitmaps need the sprites.
#pragma once
#include "graphics/Texture.h"
#include "sprites/Bitmap32.h"

// -1 for a null or invalid bitmap (no slot is taken).
inline int32_t Texture_FromBitmap(const CBitmap32* bitmap) {
    if (bitmap == nullptr || !bitmap->IsValid()) return -1;
    int32_t bytes = 0;
    BitmapPixel* pixels = bitmap->GetPixels(&bytes);
    if (pixels == nullptr) return -1;
    const int32_t width = bitmap->GetWidth(), height = bitmap->GetHeight();
    return Texture_Create(width, height, pixels, static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u);
}
