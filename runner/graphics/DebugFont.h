// The built-in default font's image and glyph table: a 256 x 128 coverage image (one byte per
// pixel, rows top first) and one {x, y, width, height} rectangle per character from 32 to 136,
// every rectangle inside the image and 15 pixels high. Both are rendered when the runner is
// built (tools/debugfont) into a generated source file.
#pragma once
#include <cstdint>

constexpr int32_t kDebugFontWidth = 256;
constexpr int32_t kDebugFontHeight = 128;
constexpr int32_t kDebugFontFirst = 32;
constexpr int32_t kDebugFontLast = 136;
constexpr int32_t kDebugFontGlyphCount = kDebugFontLast - kDebugFontFirst + 1;

extern const uint8_t kDebugFontGlyphs[kDebugFontGlyphCount][4];
extern const uint8_t kDebugFontCoverage[kDebugFontWidth * kDebugFontHeight];
