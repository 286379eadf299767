// Gradient colours and the textures of gradient and bitmap fills.
#include <algorithm>
#include <cmath>

#include "graphics/Texture.h"
#include "sprites/vector/VectorData.h"

// Turns gradient stops into texels and manages the textures of a VectorData's gradient and bitmap
// fills. VectorData_CreateTextures walks the items once, guarded by texturesMade, and gets
// gradient texels from VectorGradient_Texels, which samples VectorGradient_ColourAt.
// VectorData_FreeTextures releases the textures and clears the flag, so that they can be made
// again. VectorMatrix_Multiply stands apart: its product applies the first matrix to a point and
// the second to the outcome.
VectorMatrix VectorMatrix_Multiply(const VectorMatrix& first, const VectorMatrix& then) {
    VectorMatrix m;
    m.a = then.a * first.a + then.c * first.b;
    m.c = then.a * first.c + then.c * first.d;
    m.tx = then.a * first.tx + then.c * first.ty + then.tx;
    m.b = then.b * first.a + then.d * first.b;
    m.d = then.b * first.c + then.d * first.d;
    m.ty = then.b * first.tx + then.d * first.ty + then.ty;
    return m;
}

uint32_t VectorGradient_ColourAt(const VectorGradient& gradient, int32_t ratio) {
    const std::vector<VectorGradientStop>& stops = gradient.stops;
    if (stops.empty()) return 0;
    ratio = std::clamp(ratio, 0, 255);
    if (ratio < stops.front().ratio) return stops.front().colour;
    // The search needs stops in ascending ratio order. It ends at the first later stop at or above
    // ratio; a single stop, or a ratio past the last one, gives the last colour.
    size_t i = 1;
    while (i < stops.size() && stops[i].ratio < ratio) ++i;
    if (i >= stops.size()) return stops.back().colour;
    const int32_t r0 = stops[i - 1].ratio, r1 = stops[i].ratio;
    // The weight of the upper stop in 256ths. Between stops at 0 and 255, ratio 128 gives f = 128,
    // and channel bytes 0 and 255 mix to 127. Stops of equal ratio would divide by zero, so the
    // lower one's colour is used.
    const int32_t f = r1 == r0 ? 0 : ((ratio - r0) * 256) / (r1 - r0);
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const int32_t c0 = static_cast<int32_t>((stops[i - 1].colour >> shift) & 0xFFu);
        const int32_t c1 = static_cast<int32_t>((stops[i].colour >> shift) & 0xFFu);
        const int32_t byte = ((c0 * (256 - f)) >> 8) + (f * c1) / 256;
        out |= static_cast<uint32_t>(byte & 0xFF) << shift;
    }
    return out;
}

std::vector<uint8_t> VectorGradient_Texels(const VectorGradient& gradient, int32_t* width, int32_t* height) {
    const bool radial = gradient.type == 1;
    *width = radial ? 64 : 256;
    *height = radial ? 64 : 1;
    std::vector<uint8_t> texels(size_t(*width) * size_t(*height) * 4);
    auto put = [&](size_t at, uint32_t colour) {
        texels[at * 4] = static_cast<uint8_t>(colour);
        texels[at * 4 + 1] = static_cast<uint8_t>(colour >> 8);
        texels[at * 4 + 2] = static_cast<uint8_t>(colour >> 16);
        texels[at * 4 + 3] = static_cast<uint8_t>(colour >> 24);
    };
    if (!radial) {
        for (int32_t i = 0; i < 256; ++i) put(size_t(i), VectorGradient_ColourAt(gradient, i));
        return texels;
    }
    for (int32_t row = 0; row < 64; ++row)
        for (int32_t column = 0; column < 64; ++column) {
            const double distance = std::sqrt(double((column - 31) * (column - 31) + (row - 31) * (row - 31)));
            // Ratio 255 is reached 31 texels from the centre at 31, 31. The last row and column
            // lie at least 32 away and give 263 or more, which VectorGradient_ColourAt clamps to
            // 255.
            const int32_t ratio = static_cast<int32_t>(distance / 31.0 * 255.0);
            put(size_t(row) * 64 + size_t(column), VectorGradient_ColourAt(gradient, ratio));
        }
    return texels;
}

void VectorData_CreateTextures(VectorData* data) {
    if (data->texturesMade) return;
    data->texturesMade = true;
    const std::vector<VectorImage>& images = data->images;
    for (size_t i = 0; i < data->items.size(); ++i) {
        VectorItem& item = data->items[i];
        const VectorImage* image = i < images.size() ? &images[i] : nullptr;
        if (item.type == VECTOR_ITEM_BITMAP && image != nullptr && !image->pixels.empty()) {
            // A copy is handed over, so the pixels in data->images stay as read whatever the call
            // does with its buffer.
            std::vector<uint8_t> pixels = image->pixels;
            item.texture = Texture_Create(image->width, image->height, pixels.data(),
                                          static_cast<uint32_t>(pixels.size()));
            item.width = image->width;
            item.height = image->height;
        }
        for (VectorSubshape& s : item.subshapes)
            for (VectorFillStyle& f : s.fills) {
                // A gradient without stops keeps no texture and draws nothing.
                if (f.kind != VECTOR_FILL_GRADIENT || f.gradient.stops.empty()) continue;
                int32_t w = 0, h = 0;
                std::vector<uint8_t> texels = VectorGradient_Texels(f.gradient, &w, &h);
                f.gradient.texture = Texture_Create(w, h, texels.data(), static_cast<uint32_t>(texels.size()));
            }
    }
}

void VectorData_FreeTextures(VectorData* data) {
    data->texturesMade = false;
    for (VectorItem& item : data->items) {
        // A negative index means that no texture is held.
        if (item.texture >= 0) Texture_ReleaseIndex(&item.texture);
        for (VectorSubshape& s : item.subshapes)
            for (VectorFillStyle& f : s.fills)
                if (f.gradient.texture >= 0) Texture_ReleaseIndex(&f.gradient.texture);
    }
}
