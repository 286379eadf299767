#include "platform/gfx/GfxBlockDecode.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/GfxTypes.h"

namespace {
namespace KW_LOCAL {

uint32_t ReadU16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }

uint32_t ReadU32(const uint8_t* p) { return ReadU16(p) | (ReadU16(p + 2) << 16); }

// The 48 bits of 3-bit indices (or the 64 bits of 4-bit alphas) as one number.
uint64_t ReadBits(const uint8_t* p, int bytes) {
    uint64_t bits = 0;
    for (int i = bytes - 1; i >= 0; --i) bits = (bits << 8) | p[i];
    return bits;
}

// (a * wa + b * wb) / (wa + wb) rounded to the nearest whole value, a half up.
uint32_t Mean(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb) {
    const uint32_t total = wa + wb;
    return (a * wa + b * wb + total / 2) / total;
}

struct Rgb {
    uint32_t r, g, b;
};

Rgb Widen565(uint32_t colour) {
    const uint32_t r = (colour >> 11) & 31, g = (colour >> 5) & 63, b = colour & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

uint32_t Pack(uint32_t a, const Rgb& c) { return (a << 24) | (c.r << 16) | (c.g << 8) | c.b; }

Rgb MeanRgb(const Rgb& p, uint32_t wp, const Rgb& q, uint32_t wq) {
    return {Mean(p.r, wp, q.r, wq), Mean(p.g, wp, q.g, wq), Mean(p.b, wp, q.b, wq)};
}

// The colour half of a block: two 5:6:5 end points and a 2-bit index a pixel. With `threeColours`
// allowed (DXT1) and the first end point not above the second, index 2 is their middle and index
// 3 transparent black; otherwise indices 2 and 3 are the thirds between them. Alpha is opaque.
void DecodeColours(const uint8_t* block, bool threeColours, uint32_t pixels[16]) {
    const uint32_t c0 = ReadU16(block), c1 = ReadU16(block + 2), indices = ReadU32(block + 4);
    const Rgb p0 = Widen565(c0), p1 = Widen565(c1);
    uint32_t palette[4] = {Pack(255, p0), Pack(255, p1), 0, 0};
    if (!threeColours || c0 > c1) {
        palette[2] = Pack(255, MeanRgb(p0, 2, p1, 1));
        palette[3] = Pack(255, MeanRgb(p0, 1, p1, 2));
    } else {
        palette[2] = Pack(255, MeanRgb(p0, 1, p1, 1));
        palette[3] = 0;
    }
    for (int i = 0; i < 16; ++i) pixels[i] = palette[(indices >> (2 * i)) & 3];
}

void SetAlpha(uint32_t* pixel, uint32_t alpha) { *pixel = (*pixel & 0x00FFFFFFu) | (alpha << 24); }

// DXT2 and DXT3: a 4-bit alpha a pixel, widened by repeating it (15 becomes 255).
void DecodeExplicitAlpha(const uint8_t* block, uint32_t pixels[16]) {
    const uint64_t bits = ReadBits(block, 8);
    for (int i = 0; i < 16; ++i) SetAlpha(&pixels[i], static_cast<uint32_t>((bits >> (4 * i)) & 15) * 17);
}

// DXT4 and DXT5: two alpha end points and a 3-bit index a pixel. With the first above the second,
// indices 2 to 7 are the sevenths between them; otherwise indices 2 to 5 are the fifths, 6 is 0
// and 7 is 255.
void DecodeInterpolatedAlpha(const uint8_t* block, uint32_t pixels[16]) {
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t palette[8] = {a0, a1};
    if (a0 > a1) {
        for (uint32_t k = 2; k < 8; ++k) palette[k] = Mean(a0, 8 - k, a1, k - 1);
    } else {
        for (uint32_t k = 2; k < 6; ++k) palette[k] = Mean(a0, 6 - k, a1, k - 1);
        palette[6] = 0;
        palette[7] = 255;
    }
    const uint64_t indices = ReadBits(block + 2, 6);
    for (int i = 0; i < 16; ++i) SetAlpha(&pixels[i], palette[(indices >> (3 * i)) & 7]);
}

}  // namespace KW_LOCAL
}  // namespace

uint32_t GfxBlock_Bytes(uint32_t format) {
    switch (format) {
        case GFX_FMT_DXT1: return 8;
        case GFX_FMT_DXT2:
        case GFX_FMT_DXT3:
        case GFX_FMT_DXT4:
        case GFX_FMT_DXT5: return 16;
        default: return 0;
    }
}

bool GfxBlock_Decode(uint32_t format, const uint8_t* block, uint32_t pixels[16]) {
    using namespace KW_LOCAL;
    switch (format) {
        case GFX_FMT_DXT1: DecodeColours(block, true, pixels); return true;
        case GFX_FMT_DXT2:
        case GFX_FMT_DXT3:
            DecodeColours(block + 8, false, pixels);
            DecodeExplicitAlpha(block, pixels);
            return true;
        case GFX_FMT_DXT4:
        case GFX_FMT_DXT5:
            DecodeColours(block + 8, false, pixels);
            DecodeInterpolatedAlpha(block, pixels);
            return true;
        default: return false;
    }
}

bool GfxBlock_DecodeRect(uint32_t format, const uint8_t* blocks, uint32_t imageWidth, uint32_t imageHeight,
                         uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t* out, uint32_t pitch) {
    const uint32_t blockBytes = GfxBlock_Bytes(format);
    if (blockBytes == 0 || blocks == nullptr || out == nullptr || width == 0 || height == 0 ||
        static_cast<uint64_t>(x) + width > imageWidth || static_cast<uint64_t>(y) + height > imageHeight) {
        return false;
    }
    const size_t blocksPerRow = (static_cast<size_t>(imageWidth) + 3) / 4;
    const uint32_t right = x + width, bottom = y + height;
    uint32_t pixels[16];
    for (uint32_t by = y / 4; by * 4 < bottom; ++by) {
        for (uint32_t bx = x / 4; bx * 4 < right; ++bx) {
            GfxBlock_Decode(format, blocks + (by * blocksPerRow + bx) * blockBytes, pixels);
            const uint32_t top = std::max(by * 4, y), end = std::min(by * 4 + 4, bottom);
            const uint32_t left = std::max(bx * 4, x), stop = std::min(bx * 4 + 4, right);
            for (uint32_t row = top; row < end; ++row) {
                std::memcpy(out + static_cast<size_t>(row - y) * pitch + static_cast<size_t>(left - x) * 4,
                            &pixels[(row - by * 4) * 4 + (left - bx * 4)], static_cast<size_t>(stop - left) * 4);
            }
        }
    }
    return true;
}
