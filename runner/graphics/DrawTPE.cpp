/*
 * Turns textures and texture-page entries into textured quads in the vertex batch. Each draw finds
 * its texture slot, works out corners in the order TL, TR, BR, BL, scales texel positions to
 * texture coordinates with the slot's reciprocal size, and then asks the batch for memory and
 * fills it. Texture draws address the slot directly, while entry draws read the entry's source
 * rectangle and, apart from the free quad, place its cropped image by its offset in the full
 * frame. The depth, the drawing alpha, the visible rectangle and the corner flag are shared state
 * read during the call, so they must be set before drawing.
 */
#include "graphics/DrawTPE.h"

#include <algorithm>
#include <cmath>

#include "graphics/Colour.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"
#include "graphics/View.h"

bool g_CornerIdFlag = false;

void GR_SetCornerIdFlag(bool on) { g_CornerIdFlag = on; }

namespace {
namespace KW_LOCAL {

// Angles in radians below which a quad is drawn unturned, without sine and cosine. The general
// draws use the coarser limit, so 0.005 turns a part draw but not a general one.
constexpr float kRotationThreshold = 0.001f;
constexpr float kGeneralRotationThreshold = 0.01f;
// Indexed by a vertex's position among the six, not by the corner it lies on. A quad written in
// another order therefore still gets the numbers 0, 1, 2, 2, 3, 0 in sequence.
constexpr int32_t kCornerOfPosition[6] = {0, 1, 2, 2, 3, 0};
// More tiles than this in one tiled draw are not drawn (a scale near zero over a large
// view would otherwise ask for billions of quads).
constexpr int64_t kMaxTiles = int64_t{1} << 24;

struct Point {
    float x, y;
};

// The four corners of a quad: TL, TR, BR, BL.
struct Quad {
    Point p[4];
};

struct UV {
    float left, top, right, bottom;
};

float Depth() { return g_DrawState.currentDepth; }

// Corners at offsets from a pivot, turned by the angle unless it is below the threshold.
Quad PivotQuad(float x, float y, float left, float top, float right, float bottom, float angle, float threshold) {
    const float dx[4] = {left, right, right, left};
    const float dy[4] = {top, top, bottom, bottom};
    Quad q;
    if (std::fabs(angle) < threshold) {
        for (int i = 0; i < 4; ++i) q.p[i] = {x + dx[i], y + dy[i]};
    } else {
        // With y growing downwards, a positive angle turns anticlockwise on the screen: at a
        // quarter turn the offset (10, 0) becomes (0, -10).
        const float c = std::cos(angle), s = std::sin(angle);
        for (int i = 0; i < 4; ++i) q.p[i] = {x + dx[i] * c + dy[i] * s, y - dx[i] * s + dy[i] * c};
    }
    return q;
}

// Both bits are cleared first so that the colour's own values cannot mix with the number:
// 0xFFFFFFFF with corner 1 becomes 0xFFFEFFFF. A channel changes by one step at most.
uint32_t WithCorner(uint32_t colour, int32_t n) {
    return (colour & ~0x10001u) | static_cast<uint32_t>(n & 1) | (static_cast<uint32_t>(n >> 1) << 16);
}

void Put(BatchVertex24* v, const Point& p, uint32_t colour, float u, float t) {
    *v = {p.x, p.y, Depth(), colour, u, t};
}

// Writes six vertices in order A (TL, TR, BR, BR, BL, TL).
bool WriteOrderA(GRTexture* record, const Quad& q, const UV& uv, const uint32_t colours[4], bool corners) {
    auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, record, 24, 6));
    // Without memory nothing is written, and the callers pass this false on as their own answer.
    if (v == nullptr) return false;
    const int corner[6] = {0, 1, 2, 2, 3, 0};
    const float us[4] = {uv.left, uv.right, uv.right, uv.left};
    const float ts[4] = {uv.top, uv.top, uv.bottom, uv.bottom};
    for (int i = 0; i < 6; ++i) {
        const int c = corner[i];
        uint32_t colour = colours[c];
        if (corners) colour = WithCorner(colour, kCornerOfPosition[i]);
        Put(&v[i], q.p[c], colour, us[c], ts[c]);
    }
    return true;
}

// Writes six vertices in the order of the given corner list.
void WriteOrder(BatchVertex24* v, const int order[6], const Quad& q, const UV& uv, uint32_t colour, bool corners) {
    const float us[4] = {uv.left, uv.right, uv.right, uv.left};
    const float ts[4] = {uv.top, uv.top, uv.bottom, uv.bottom};
    for (int i = 0; i < 6; ++i) {
        const int c = order[i];
        Put(&v[i], q.p[c], corners ? WithCorner(colour, kCornerOfPosition[i]) : colour, us[c], ts[c]);
    }
}

// The alpha byte limited to 0..255 and rounded to nearest.
uint32_t RoundedAlphaByte(double alpha) {
    double a = alpha * 255.0;
    // Written as a negated test so that NaN also ends here as 0; converting it to an integer would
    // be undefined.
    if (!(a > 0.0)) return 0;
    if (a > 255.0) a = 255.0;
    // In the default rounding mode a tie goes to the even number, so alpha 0.5 (127.5) gives 128.
    return static_cast<uint32_t>(std::nearbyint(a));
}

// The slot of an entry's texture, after a crop size of 0 became 1 when asked.
TextureSlot* EntrySlot(TexturePageEntry* entry, bool fixCrop) {
    if (entry == nullptr) return nullptr;
    TextureSlot* slot = Texture_GetSlot(entry->texture);
    if (slot == nullptr) return nullptr;
    if (fixCrop) {
        // This changes the entry itself, so the 1 remains for later draws, including those that do
        // not ask for the correction.
        if (entry->cropWidth == 0) entry->cropWidth = 1;
        if (entry->cropHeight == 0) entry->cropHeight = 1;
    }
    return slot;
}

// The far edges come from the source size, not the crop size. Where the two differ, the source
// image is stretched or shrunk over the quad.
UV SourceUV(const TexturePageEntry* e, const TextureSlot* slot) {
    return {static_cast<float>(e->x) * slot->reciprocalWidth, static_cast<float>(e->y) * slot->reciprocalHeight,
            static_cast<float>(e->x + e->width) * slot->reciprocalWidth,
            static_cast<float>(e->y + e->height) * slot->reciprocalHeight};
}

UV WholeUV(const TextureSlot* slot) {
    return {0.0f, 0.0f, static_cast<float>(slot->width) * slot->reciprocalWidth,
            static_cast<float>(slot->height) * slot->reciprocalHeight};
}

// The part of an entry's frame that its cropped image covers.
struct ClippedPart {
    Quad quad;
    float u, v, w, h;
};

// Takes a part given in full-frame coordinates and finds where its image lands and where in the
// cropped image it begins. When the part starts before the image, the empty strip is cut from the
// size and the drawing position moves past it. With an offset of 10, a crop width of 20, left 4
// and w 30, the strip is 6, so w becomes 24, u is 0 and the limit below brings w to 20.
ClippedPart ClipPart(const TexturePageEntry* e, float left, float top, float w, float h, float x, float y,
                     float xScale, float yScale, float angle, float threshold) {
    const float s = std::sin(angle), c = std::cos(angle);
    float u, v;
    if (e->xOffset > left) {
        const float d = e->xOffset - left;
        w -= d;
        // The shift is cut to whole pixels: at angle 0 a strip of 3 at scale 1.5 moves the quad by
        // 4, not 4.5.
        x += std::trunc(d * c * xScale);
        y -= std::trunc(d * s * yScale);
        u = 0.0f;
    } else {
        // The part starts inside the image or beyond its left edge, so the position stays and the
        // reading point moves instead: left 14 with an offset of 10 gives u 4.
        u = left - e->xOffset;
    }
    if (e->yOffset > top) {
        const float d = e->yOffset - top;
        h -= d;
        x += std::trunc(d * s * xScale);
        y += std::trunc(d * c * yScale);
        v = 0.0f;
    } else {
        v = top - e->yOffset;
    }
    w = std::min(w, static_cast<float>(e->cropWidth));
    h = std::min(h, static_cast<float>(e->cropHeight));
    const float W = w * xScale, H = h * yScale;
    ClippedPart part;
    if (std::fabs(angle) < threshold) {
        part.quad.p[0] = {x, y};
        part.quad.p[1] = {x + W, y};
        part.quad.p[2] = {x + W, y + H};
        part.quad.p[3] = {x, y + H};
    } else {
        part.quad.p[0] = {x, y};
        part.quad.p[1] = {x + W * c, y - W * s};
        part.quad.p[3] = {x + H * s, y + H * c};
        // BR is TR moved along the turned height, so TR must be worked out first.
        part.quad.p[2] = {part.quad.p[1].x + H * s, part.quad.p[1].y + H * c};
    }
    part.u = u;
    part.v = v;
    part.w = w;
    part.h = h;
    return part;
}

// Integer parts of floats that may be out of range.
int64_t TruncTo64(double v) {
    // Converting a double outside the 64-bit range is undefined, so such values stop at the
    // integer limits. NaN fails the comparison too and becomes 0.
    if (!(v > -9.0e18)) return v != v ? 0 : INT64_MIN;
    if (v > 9.0e18) return INT64_MAX;
    return static_cast<int64_t>(v);
}

}  // namespace KW_LOCAL
}  // namespace

bool Texture_Draw(int32_t index, float x, float y) {
    using namespace KW_LOCAL;
    TextureSlot* slot = Texture_GetSlot(index);
    if (slot == nullptr) return false;
    // White in the low 24 bits with the drawing alpha on top: alpha 128 gives 0x80FFFFFF.
    const uint32_t colour = (g_DrawColour.alpha << 24) | 0xFFFFFFu;
    const uint32_t colours[4] = {colour, colour, colour, colour};
    const Quad q = PivotQuad(x, y, 0.0f, 0.0f, slot->width, slot->height, 0.0f, kRotationThreshold);
    return WriteOrderA(slot->record, q, WholeUV(slot), colours, g_CornerIdFlag);
}

bool TPE_Draw(TexturePageEntry* entry, float x, float y) {
    using namespace KW_LOCAL;
    TextureSlot* slot = EntrySlot(entry, true);
    if (slot == nullptr) return false;
    // White with the drawing alpha's byte (the alpha is kept as that byte, which turning it into
    // a fraction and back gives again).
    const uint32_t colour = (g_DrawColour.alpha << 24) | 0xFFFFFFu;
    const float left = entry->xOffset, top = entry->yOffset;
    const float right = left + entry->cropWidth, bottom = top + entry->cropHeight;
    // The quick path below uses one colour for all six vertices, so quads that need corner numbers
    // take the general writer.
    if (g_CornerIdFlag) {
        const uint32_t colours[4] = {colour, colour, colour, colour};
        const Quad q = PivotQuad(x, y, left, top, right, bottom, 0.0f, kRotationThreshold);
        return WriteOrderA(slot->record, q, SourceUV(entry, slot), colours, true);
    }
    // The most drawn quad of all (every sprite without a transform), written straight out: the
    // same six vertices as WriteOrderA's, TL, TR, BR, BR, BL, TL.
    auto* v = static_cast<BatchVertex24*>(Graphics_JoinVerts(PR_TRIANGLELIST, slot->record, 24, 6));
    // The join may give nothing; an ordinary request is then tried before the draw gives up.
    if (v == nullptr) v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, slot->record, 24, 6));
    if (v == nullptr) return false;
    const UV uv = SourceUV(entry, slot);
    const float z = Depth();
    const float x0 = x + left, x1 = x + right, y0 = y + top, y1 = y + bottom;
    v[0] = {x0, y0, z, colour, uv.left, uv.top};
    v[1] = {x1, y0, z, colour, uv.right, uv.top};
    v[2] = {x1, y1, z, colour, uv.right, uv.bottom};
    // Positions 3 and 5 repeat BR and TL, which lets finished vertices be copied; v[2] and v[0]
    // must already be filled.
    v[3] = v[2];
    v[4] = {x0, y1, z, colour, uv.left, uv.bottom};
    v[5] = v[0];
    return true;
}

bool TPE_DrawQuad(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                  float y4, uint32_t colour, double alpha) {
    using namespace KW_LOCAL;
    // The crop size is not read here, so it needs no correction. The whole source rectangle is
    // spread over the four points, and the entry's offset plays no part.
    TextureSlot* slot = EntrySlot(entry, false);
    if (slot == nullptr) return false;
    const uint32_t c = Colour_WithAlpha(colour, alpha);
    const uint32_t colours[4] = {c, c, c, c};
    Quad q;
    q.p[0] = {x1, y1};
    q.p[1] = {x2, y2};
    q.p[2] = {x3, y3};
    q.p[3] = {x4, y4};
    return WriteOrderA(slot->record, q, SourceUV(entry, slot), colours, g_CornerIdFlag);
}

bool Texture_DrawExt(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, uint32_t colour, double alpha) {
    using namespace KW_LOCAL;
    TextureSlot* slot = Texture_GetSlot(index);
    if (slot == nullptr) return false;
    // A slot without a size is given 8 x 8 with the matching reciprocal 1/8, so its texture
    // coordinates end at 1. The change stays in the slot for later draws.
    if (slot->width == 0 || slot->height == 0) {
        slot->width = slot->height = 8;
        slot->reciprocalWidth = slot->reciprocalHeight = 0.125f;
    }
    // Corners are measured from the origin, which lands on (x, y) and is the point the quad turns
    // about. A width of 32 with origin 16 and scale 2 reaches from -32 to 32. A negative scale
    // swaps the sides and mirrors the image.
    const float left = -xOrigin * xScale, top = -yOrigin * yScale;
    const float right = left + slot->width * xScale, bottom = top + slot->height * yScale;
    const uint32_t c = Colour_WithAlpha(colour, alpha);
    const uint32_t colours[4] = {c, c, c, c};
    const Quad q = PivotQuad(x, y, left, top, right, bottom, angle, kRotationThreshold);
    // Corner numbers are left out here even while the flag is set.
    return WriteOrderA(slot->record, q, WholeUV(slot), colours, false);
}

bool TPE_DrawExt(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                 float angle, uint32_t colour, double alpha) {
    using namespace KW_LOCAL;
    TextureSlot* slot = EntrySlot(entry, true);
    if (slot == nullptr) return false;
    // The cropped image sits at its offset inside the frame, so the origin is taken from that
    // offset: offset 4, origin 16, crop width 20 and scale 2 give an image from -24 to 16.
    const float left = (entry->xOffset - xOrigin) * xScale, top = (entry->yOffset - yOrigin) * yScale;
    const float right = left + entry->cropWidth * xScale, bottom = top + entry->cropHeight * yScale;
    const uint32_t c = Colour_WithAlpha(colour, alpha);
    const uint32_t colours[4] = {c, c, c, c};
    const Quad q = PivotQuad(x, y, left, top, right, bottom, angle, kRotationThreshold);
    return WriteOrderA(slot->record, q, SourceUV(entry, slot), colours, g_CornerIdFlag);
}

bool Texture_DrawPart(int32_t index, float left, float top, float w, float h, float x, float y, float xScale,
                      float yScale, float angle, uint32_t colour, double alpha) {
    using namespace KW_LOCAL;
    TextureSlot* slot = Texture_GetSlot(index);
    if (slot == nullptr) return false;
    const uint32_t c = Colour_WithAlpha(colour, alpha);
    const uint32_t colours[4] = {c, c, c, c};
    // The offsets start at 0, so the part turns about its own top-left corner, placed at (x, y).
    const Quad q = PivotQuad(x, y, 0.0f, 0.0f, w * xScale, h * yScale, angle, kRotationThreshold);
    // The region is not limited to the texture, so a part reaching past an edge gets coordinates
    // outside 0 to 1.
    const UV uv{left * slot->reciprocalWidth, top * slot->reciprocalHeight, (left + w) * slot->reciprocalWidth,
                (top + h) * slot->reciprocalHeight};
    return WriteOrderA(slot->record, q, uv, colours, false);
}

bool TPE_DrawPart(TexturePageEntry* entry, float left, float top, float w, float h, float x, float y, float xScale,
                  float yScale, float angle, uint32_t colour, double alpha) {
    using namespace KW_LOCAL;
    TextureSlot* slot = EntrySlot(entry, false);
    if (slot == nullptr) return false;
    const ClippedPart part = ClipPart(entry, left, top, w, h, x, y, xScale, yScale, angle, kRotationThreshold);
    // Source texels per crop pixel: a source width of 64 for a crop width of 128 gives 0.5, so u
    // 20 reads from texel 10. A crop size of 0 takes the ratio 1 to avoid dividing by zero.
    const float rx = entry->cropWidth != 0 ? static_cast<float>(entry->width) / entry->cropWidth : 1.0f;
    const float ry = entry->cropHeight != 0 ? static_cast<float>(entry->height) / entry->cropHeight : 1.0f;
    const UV uv{(entry->x + rx * part.u) * slot->reciprocalWidth, (entry->y + ry * part.v) * slot->reciprocalHeight,
                (entry->x + rx * part.u + rx * part.w) * slot->reciprocalWidth,
                (entry->y + ry * part.v + ry * part.h) * slot->reciprocalHeight};
    auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, slot->record, 24, 6));
    if (v == nullptr) return false;
    // These triangles share the diagonal from TR to BL, where WriteOrderA's share the one from TL
    // to BR.
    static const int kOrderB[6] = {0, 1, 3, 1, 2, 3};
    WriteOrder(v, kOrderB, part.quad, uv, Colour_WithAlpha(colour, alpha), g_CornerIdFlag);
    return true;
}

bool Texture_DrawGeneral(int32_t index, float left, float top, float w, float h, float x, float y, float xScale,
                         float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         double alpha) {
    using namespace KW_LOCAL;
    TextureSlot* slot = Texture_GetSlot(index);
    if (slot == nullptr) return false;
    // The four colours belong to TL, TR, BR and BL in that order, matching the corners of the
    // quad.
    const uint32_t colours[4] = {Colour_WithAlpha(c1, alpha), Colour_WithAlpha(c2, alpha),
                                 Colour_WithAlpha(c3, alpha), Colour_WithAlpha(c4, alpha)};
    const Quad q = PivotQuad(x, y, 0.0f, 0.0f, w * xScale, h * yScale, angle, kGeneralRotationThreshold);
    const UV uv{left * slot->reciprocalWidth, top * slot->reciprocalHeight, (left + w) * slot->reciprocalWidth,
                (top + h) * slot->reciprocalHeight};
    return WriteOrderA(slot->record, q, uv, colours, false);
}

bool TPE_DrawGeneral(TexturePageEntry* entry, float left, float top, float w, float h, float x, float y, float xScale,
                     float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha) {
    using namespace KW_LOCAL;
    TextureSlot* slot = EntrySlot(entry, false);
    if (slot == nullptr) return false;
    const ClippedPart part = ClipPart(entry, left, top, w, h, x, y, xScale, yScale, angle, kGeneralRotationThreshold);
    const UV uv{(entry->x + part.u) * slot->reciprocalWidth, (entry->y + part.v) * slot->reciprocalHeight,
                (entry->x + part.u + part.w) * slot->reciprocalWidth,
                (entry->y + part.v + part.h) * slot->reciprocalHeight};
    // Limiting happens once for all four corners, so an alpha of 1.5 counts as 255.
    const uint32_t a = RoundedAlphaByte(alpha);
    const uint32_t colours[4] = {Colour_ToDevice(c1, a), Colour_ToDevice(c2, a), Colour_ToDevice(c3, a),
                                 Colour_ToDevice(c4, a)};
    return WriteOrderA(slot->record, part.quad, uv, colours, g_CornerIdFlag);
}

bool Texture_DrawTiled(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                       bool horizontal, bool vertical, float left, float top, float width, float height,
                       uint32_t colour, double alpha) {
    using namespace KW_LOCAL;
    TextureSlot* slot = Texture_GetSlot(index);
    if (slot == nullptr) return false;
    // Tiles advance by whole pixels while each quad keeps its exact size. A width of 32 at scale
    // 1.55 steps by 49 with quads 49.6 wide, so neighbours overlap slightly instead of leaving
    // gaps.
    const int64_t A = TruncTo64(static_cast<double>(slot->width) * xScale);
    const int64_t C = TruncTo64(static_cast<double>(slot->height) * yScale);
    // A step of 0 would divide by zero in the remainders below, and neither 0 nor a negative step
    // would ever bring the loops to their end.
    if (A <= 0 || C <= 0) return false;
    const float tileW = slot->width * xScale, tileH = slot->height * yScale;
    const uint32_t c = Colour_ToDevice(colour, RoundedAlphaByte(alpha));
    const UV uv = WholeUV(slot);

    int64_t firstColumn = TruncTo64(std::nearbyint(x));
    if (horizontal) {
        // Moves the start by whole tiles to the column that reaches the region's left edge. With x
        // 70, a step of 32 and left 100, the remainder 6 becomes -26 and then climbs to 70, whose
        // tile ends at 102. The rows below work the same way.
        firstColumn %= A;
        if (firstColumn > 0) firstColumn -= A;
        while (left > firstColumn + A) firstColumn += A;
    }
    int64_t firstRow = TruncTo64(std::nearbyint(y));
    if (vertical) {
        firstRow %= C;
        if (firstRow > 0) firstRow -= C;
        while (top > firstRow + C) firstRow += C;
    }
    // Counts the tiles before anything is written, so a refused draw leaves nothing in the batch.
    // Starting at 70 with a step of 32 and a right edge of 200, it finds 5 columns.
    const double columns = horizontal ? std::ceil((left + width - firstColumn) / static_cast<double>(A)) : 1.0;
    const double rows = vertical ? std::ceil((top + height - firstRow) / static_cast<double>(C)) : 1.0;
    if (columns * rows > static_cast<double>(kMaxTiles)) return false;

    // An axis that does not tile breaks out after one pass, but the loop test still applies: a
    // start at or beyond the far edge draws nothing.
    for (int64_t column = firstColumn; column < left + width; column += A) {
        for (int64_t row = firstRow; row < top + height; row += C) {
            auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLEFAN, slot->record, 24, 4));
            // Tiles written before the batch ran out stay there, so the answer is still true.
            if (v == nullptr) return true;
            const float tx = static_cast<float>(column) - xScale * xOrigin;
            const float ty = static_cast<float>(row) - yScale * yOrigin;
            v[0] = {tx, ty, Depth(), c, uv.left, uv.top};
            v[1] = {tx + tileW, ty, Depth(), c, uv.right, uv.top};
            v[2] = {tx + tileW, ty + tileH, Depth(), c, uv.right, uv.bottom};
            v[3] = {tx, ty + tileH, Depth(), c, uv.left, uv.bottom};
            if (!vertical) break;
        }
        if (!horizontal) break;
    }
    return true;
}

bool TPE_DrawTiled(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                   float yScale, bool horizontal, bool vertical, float, float, float, float, uint32_t colour,
                   double alpha) {
    using namespace KW_LOCAL;
    // Negative scales are refused here too, so tiled entries cannot be mirrored.
    if (xScale < 0.0001f || yScale < 0.0001f) return false;
    TextureSlot* slot = EntrySlot(entry, false);
    if (slot == nullptr) return false;
    if (!horizontal && !vertical) {
        TPE_DrawExt(entry, xOrigin, yOrigin, x, y, xScale, yScale, 0.0f, colour, alpha);
        return true;
    }
    // The step is the full frame, not the crop, so the empty border around the image is repeated
    // between tiles.
    const float tileW = entry->fullWidth * xScale, tileH = entry->fullHeight * yScale;
    // A frame without size has no tiling (and no steps to take).
    if (!(tileW > 0.0f) || !(tileH > 0.0f)) return false;
    const float left = static_cast<float>(g_View.visibleLeft), right = static_cast<float>(g_View.visibleRight);
    const float top = static_cast<float>(g_View.visibleTop), bottom = static_cast<float>(g_View.visibleBottom);
    float coveredW = tileW, coveredH = tileH;
    if (horizontal) {
        // fmod keeps the sign of its first argument, so the start falls less than two tiles before
        // the left edge. With left 0 and a tile of 32, x 70 gives -26 and x -70 gives -38.
        x = left + std::fmod(x - left, tileW) - tileW;
        // The two extra tiles make up for that early start. A view 320 wide with tiles of 32 gives
        // 12 whole columns, or 384 pixels, enough even from almost 64 pixels before the edge.
        coveredW = (((right - left) + (tileW - 1.0f)) / tileW + 2.0f) * tileW;
    }
    if (vertical) {
        y = top + std::fmod(y - top, tileH) - tileH;
        coveredH = (((bottom - top) + (tileH - 1.0f)) / tileH + 2.0f) * tileH;
    }
    // An axis that does not tile covers exactly one tile and so counts 1.
    const int64_t columns = TruncTo64(coveredW / tileW), rows = TruncTo64(coveredH / tileH);
    if (rows <= 0 || columns <= 0) return true;
    // Each count is tested alone first, so the product stays within 2 to the 48th and cannot
    // overflow.
    if (columns > kMaxTiles || rows > kMaxTiles || columns * rows > kMaxTiles) return false;

    // Whole rows per request, as many as the batch takes.
    const int64_t quadsPerRequest = Graphics_GetMaxBatchVertices() / 6;
    // If the batch took 6000 vertices, that would be 1000 quads, and 12 columns would go 83 rows
    // at a time. The minimum of 1 keeps the loop moving when a single row is longer than a
    // request.
    const int64_t rowsPerRequest = std::max<int64_t>(1, quadsPerRequest / columns);
    const UV uv = SourceUV(entry, slot);
    const uint32_t c = Colour_WithAlpha(colour, alpha);
    // BL, TL, TR, then TR, BR, BL, so the triangles share the diagonal from TR to BL.
    static const int kOrderC[6] = {3, 0, 1, 1, 2, 3};
    const float startX = x + entry->xOffset * xScale;
    float rowTop = y + entry->yOffset * yScale;

    // Writes count tiles of one row from firstColumn on, which lets a row split over several
    // requests continue in place. The pointer is passed by value, so the caller advances its own.
    auto writeRow = [&](BatchVertex24* v, float rowTop, int64_t firstColumn, int64_t count) {
        const float rowBottom = rowTop + entry->cropHeight * yScale;
        float columnLeft = startX + static_cast<float>(firstColumn) * tileW;
        for (int64_t k = 0; k < count; ++k, columnLeft += tileW, v += 6) {
            const float columnRight = columnLeft + entry->cropWidth * xScale;
            Quad q;
            q.p[0] = {columnLeft, rowTop};
            q.p[1] = {columnRight, rowTop};
            q.p[2] = {columnRight, rowBottom};
            q.p[3] = {columnLeft, rowBottom};
            WriteOrder(v, kOrderC, q, uv, c, g_CornerIdFlag);
        }
    };
    for (int64_t firstRow = 0; firstRow < rows; firstRow += rowsPerRequest) {
        const int64_t chunkRows = std::min(rowsPerRequest, rows - firstRow);
        // Here the columns times the rows of a chunk never exceed one request, so the vertex count
        // fits the 32-bit cast.
        if (columns <= quadsPerRequest) {
            auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(
                PR_TRIANGLELIST, slot->record, 24, static_cast<int32_t>(6 * columns * chunkRows)));
            if (v == nullptr) return true;
            // rowTop lives outside the chunk loop and carries on from chunk to chunk; resetting it
            // would draw every chunk over the first.
            for (int64_t r = 0; r < chunkRows; ++r, rowTop += tileH, v += 6 * columns) writeRow(v, rowTop, 0, columns);
            continue;
        }
        // A row longer than one request goes in pieces.
        for (int64_t r = 0; r < chunkRows; ++r, rowTop += tileH) {
            // The batch must take at least six vertices, or this step would be 0. With 1000 quads
            // per request, 2500 columns go as 1000, 1000 and 500.
            for (int64_t first = 0; first < columns; first += quadsPerRequest) {
                const int64_t count = std::min(quadsPerRequest, columns - first);
                auto* v = static_cast<BatchVertex24*>(
                    Graphics_AllocVerts(PR_TRIANGLELIST, slot->record, 24, static_cast<int32_t>(6 * count)));
                // The pieces already written remain in the batch, so this too counts as drawn.
                if (v == nullptr) return true;
                writeRow(v, rowTop, first, count);
            }
        }
    }
    return true;
}
