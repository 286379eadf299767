// FreeType's 1/64-pixel values in whole pixels, rounded up: (v + 63) / 64 with the division
// rounding down, so negative values round up as well; held within 16 bits (glyph records).
#pragma once
#include <algorithm>
#include <cstdint>

inline int32_t Font_CeilPixels(int64_t v) {
    const int64_t t = v + 63;
    const int64_t pixels = t >= 0 ? t / 64 : -((-t + 63) / 64);
    return static_cast<int32_t>(std::clamp<int64_t>(pixels, INT16_MIN, INT16_MAX));
}
