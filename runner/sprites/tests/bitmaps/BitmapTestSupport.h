// Small helpers for bitmap tests: images from lists of pixel words.
#pragma once
#include <cstring>
#include <vector>

#include "sprites/Bitmap.h"
#include "sprites/Bitmap32.h"

// A 32-bit bitmap holding the given pixel words, row by row.
inline CBitmap32 MakeBitmap32(int32_t width, int32_t height, const std::vector<uint32_t>& words) {
    CBitmap32 bitmap(width, height, 0);
    std::memcpy(bitmap.GetPixels(), words.data(), words.size() * 4);
    return bitmap;
}

inline std::vector<uint32_t> PixelWords(const CBitmap32& bitmap) {
    if (!bitmap.IsValid()) return {};
    const uint32_t* p = bitmap.GetPixels();
    return std::vector<uint32_t>(p, p + static_cast<size_t>(bitmap.GetWidth()) * bitmap.GetHeight());
}
