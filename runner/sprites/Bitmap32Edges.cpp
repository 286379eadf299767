// CBitmap32: background removal and the treatment of transparent edges.
#include <algorithm>

#include "sprites/Bitmap32.h"

namespace {
namespace KW_LOCAL {

// Keeps blue, green and red and drops the alpha byte, so ANDing a pixel with it gives its bare
// colour and also the fully transparent form of that pixel.
constexpr uint32_t COLOUR_MASK = 0x00ffffffu;
// Words below this have alpha 0.
constexpr uint32_t TRANSPARENT_LIMIT = 0x01000000u;
// Alpha lost by a pixel for each fully transparent neighbour while smoothing.
constexpr uint32_t SMOOTH_STEP = 0x20000000u;

}  // namespace KW_LOCAL
}  // namespace

void CBitmap32::RemoveBackground() {
    using namespace KW_LOCAL;
    if (!IsValid()) return;
    const int64_t count = static_cast<int64_t>(m_Width) * m_Height;
    // Rows run top to bottom, so the last row's first pixel is the bottom-left one: index 8 in an
    // image 4 wide and 3 high. The alpha is masked off, so pixels match by colour whatever their
    // alpha.
    const uint32_t key = m_pPixels[static_cast<int64_t>(m_Height - 1) * m_Width] & COLOUR_MASK;
    for (int64_t i = 0; i < count; ++i)
        if ((m_pPixels[i] & COLOUR_MASK) == key) m_pPixels[i] &= COLOUR_MASK;
    // The cleared pixels still hold the key colour; those beside a visible pixel now take that
    // pixel's colour instead.
    FillClearColours();
}

void CBitmap32::FillClearColours() {
    using namespace KW_LOCAL;
    if (!IsValid()) return;
    const int32_t w = m_Width;
    const int32_t h = m_Height;
    for (int32_t y = 0; y < h; ++y) {
        BitmapPixel* row = m_pPixels + static_cast<int64_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            if (row[x] >= TRANSPARENT_LIMIT) continue;
            const BitmapPixel* from = nullptr;
            if (x >= 1 && row[x - 1] >= TRANSPARENT_LIMIT)
                from = &row[x - 1];
            else if (x < w - 1 && row[x + 1] >= TRANSPARENT_LIMIT)
                from = &row[x + 1];
            else if (y > 0 && row[x - w] >= TRANSPARENT_LIMIT)
                from = &row[x - w];
            else if (y < h - 1 && row[x + w] >= TRANSPARENT_LIMIT)
                from = &row[x + w];
            // The filled pixel keeps alpha 0, so it can't serve as a source for later pixels. The
            // colour therefore spreads exactly one pixel, and working in place gives the same
            // result in any scan order.
            if (from) row[x] = *from & COLOUR_MASK;
        }
    }
}

void CBitmap32::SmoothEdges() {
    using namespace KW_LOCAL;
    if (!IsValid()) return;
    const int32_t w = m_Width;
    const int32_t h = m_Height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (m_pPixels[static_cast<int64_t>(y) * w + x] >= TRANSPARENT_LIMIT) continue;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny) {
                BitmapPixel* row = m_pPixels + static_cast<int64_t>(ny) * w;
                // The step has no colour bits, so only alpha drops, and the test stops it from
                // wrapping below 0. A pixel of alpha 255 with one transparent neighbour ends at
                // 223, and with seven or eight at 31, too little for another step.
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx)
                    if (row[nx] >= SMOOTH_STEP) row[nx] -= SMOOTH_STEP;
            }
        }
    }
}
