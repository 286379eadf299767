// Drawing a sprite's frames: the frame wraps into range, frames that cannot be seen are
// skipped before any vertex is written, and the quad itself goes to the graphics core through
// the frame's page entry (or its own texture). Vector and skeleton frames go to the code that
// installs the special-sprite hooks.
#include <cmath>
#include <cstdint>

#include "core/Console.h"
#include "core/Profiler.h"
#include "graphics/DrawTPE.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surface.h"
#include "graphics/View.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// Turns a request to draw a frame into one graphics-core call, or into a hook call for special
// kinds. The usual path wraps the frame, refreshes the visible region, drops sprites out of reach,
// branches on the kind, and then draws through the page entry if the sprite has entries or through
// its texture if not. The part, four-corner, stretched and tiled forms do no visibility test of
// their own. A refused bitmap draw is logged and goes no further, while a missing hook just draws
// nothing.
constexpr float kPi = 3.1415927410125732f;

// Callers give degrees and the graphics core takes radians, so 90 becomes about 1.5708. The
// special-sprite hooks are handed the degrees unchanged.
float ToRadians(float degrees) { return degrees * kPi / 180.0f; }

// frame modulo count, kept non-negative: -1 is the last frame. The count is at least 1.
int32_t WrapFrame(int32_t frame, int32_t count) {
    // The C++ remainder keeps the sign of the frame: -5 % 4 is -1, and adding 4 gives frame 3.
    int32_t f = frame % count;
    if (f < 0) f += count;
    return f;
}

// The region is recomputed only when it is flagged as stale. This must run before NearRegion,
// which reads the stored bounds.
void UpdateRegion() {
    if (g_View.regionDirty) GR_UpdateVisibleRegion();
}

// Whether a point lies within the given reaches of the visible region (horizontal and
// vertical reach apart).
bool NearRegion(float x, float y, float reachX, float reachY) {
    // The edges count as inside: with a region from 0 to 640 and a reach of 20, x = -20 passes and
    // x = -21 fails. A not-a-number position fails the comparisons, so it is treated as out of
    // sight.
    return reachY >= static_cast<float>(g_View.regionMinY) - y && reachY >= y - static_cast<float>(g_View.regionMaxY) &&
           reachX >= static_cast<float>(g_View.regionMinX) - x && reachX >= x - static_cast<float>(g_View.regionMaxX);
}

void ReportFailure(const CSprite* sprite) {
    g_pMainConsole->Output("Error attempting to draw sprite %s\n",
                           sprite->m_pName != nullptr ? sprite->m_pName : "<undefined>");
}

// Wraps single precision: a when b is not positive, else the part of a/b past its floor, times b.
float WrapTile(float a, float b) {
    // Flooring keeps the result non-negative where fmod would not: -30 in tiles of 100 gives q =
    // -0.3, a part of 0.7 and a result of 70.
    if (b <= 0.0f) return a;
    const float q = a / b;
    return (q - std::floor(q)) * b;
}

// Tiles to draw along one side: ceil(extent / tile) + 1, or 0 when that is not a usable count
// (an infinite or not-a-number extent, or more than a loop can count).
int32_t TileCount(float extent, float tile) {
    // An extent of 640 with tiles of 100 gives 7 + 1 = 8. The additional tile makes up for a first
    // tile that starts before the region's edge.
    const double count = std::ceil(static_cast<double>(extent) / static_cast<double>(tile)) + 1.0;
    // Written as a negated comparison so that not-a-number, as from 0 / 0, also ends up as 0. A
    // tile of size 0 under a positive extent gives infinity and is caught by the second test.
    if (!(count >= 1.0) || count > static_cast<double>(INT32_MAX)) return 0;
    return static_cast<int32_t>(count);
}

// The frame's image. A frame past the end of the arrays (a record whose frame count outgrew its
// images) gives a null entry or texture -1, which the graphics core refuses, so the failure is
// logged rather than read out of bounds.
TexturePageEntry* EntryOf(const CSprite* sprite, int32_t frame) {
    // The cast also sends a negative frame past the end, so one comparison covers both bounds.
    return static_cast<size_t>(frame) < sprite->m_PageEntries.size() ? sprite->m_PageEntries[frame] : nullptr;
}

int32_t TextureOf(const CSprite* sprite, int32_t frame) {
    return static_cast<size_t>(frame) < sprite->m_Textures.size() ? sprite->m_Textures[frame] : -1;
}

}  // namespace KW_LOCAL
}  // namespace

// The full form, with scale, rotation, blend colour and alpha. Bitmaps are placed by the sprite's
// origin, which is passed on so that scaling and turning happen around it.
void CSprite::Draw(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                   float alpha) const {
    using namespace KW_LOCAL;
    // Must come before WrapFrame, which divides by the count.
    if (m_FrameCount < 1) return;
    ProfileScope profile(PROFILE_SPRITE_DRAW);
    const int32_t f = WrapFrame(frame, m_FrameCount);
    UpdateRegion();

    // The flat region test is skipped in 3D mode and under a script's orthographic view, and
    // skeleton sprites are not judged by the cull radius.
    if (!g_DrawState.mode3D && !g_View.scriptOrthographic && m_Kind != SPRITE_KIND_SKELETAL) {
        const float radius = static_cast<float>(m_CullRadius);
        // The larger scaled radius serves both directions, because rotation can turn the long side
        // either way: radius 50 at scales 2 and 0.5 reaches 100 each way. The absolute values
        // handle mirrored sprites with negative scales.
        const float reach = std::fmax(std::fabs(radius * xscale), std::fabs(radius * yscale));
        if (!NearRegion(x, y, reach, reach)) return;
    }

    if (m_Kind == SPRITE_KIND_VECTOR) {
        if (g_SpriteSpecialHooks.drawVector != nullptr)
            g_SpriteSpecialHooks.drawVector(this, f, static_cast<float>(m_XOrigin), static_cast<float>(m_YOrigin), x, y,
                                            xscale, yscale, angle, colour, alpha);
        // Returns whether or not a hook is installed, so a vector sprite never reaches the
        // page-entry or texture code.
        return;
    }
    if (m_Kind == SPRITE_KIND_SKELETAL) {
        if (g_SpriteSpecialHooks.drawSkeleton != nullptr)
            g_SpriteSpecialHooks.drawSkeleton(this, f, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }

    const float radians = ToRadians(angle);
    const float xo = static_cast<float>(m_XOrigin), yo = static_cast<float>(m_YOrigin);
    const bool drawn = m_HasPageEntries
                           ? TPE_DrawExt(EntryOf(this, f), xo, yo, x, y, xscale, yscale, radians, colour, alpha)
                           : Texture_DrawExt(TextureOf(this, f), xo, yo, x, y, xscale, yscale, radians, colour, alpha);
    if (!drawn) ReportFailure(this);
}

// The plain form: no scale, rotation or tint. Special kinds get the neutral values spelled out,
// which are scale 1, angle 0, all colour bits set and alpha 1.
void CSprite::DrawSimple(int32_t frame, float x, float y) const {
    using namespace KW_LOCAL;
    ProfileScope profile(PROFILE_SPRITE_DRAW_SIMPLE);
    if (m_FrameCount < 1) return;
    const int32_t f = WrapFrame(frame, m_FrameCount);
    UpdateRegion();

    // Unlike Draw, this looks at the target surface and not at 3D mode: the test applies only
    // while GR_TargetSurface answers a negative number.
    if (GR_TargetSurface() < 0 && !g_View.scriptOrthographic && m_Kind != SPRITE_KIND_SKELETAL) {
        const float radius = static_cast<float>(m_CullRadius);
        if (!NearRegion(x, y, radius, radius)) return;
    }

    if (m_Kind == SPRITE_KIND_VECTOR) {
        if (g_SpriteSpecialHooks.drawVector != nullptr)
            g_SpriteSpecialHooks.drawVector(this, f, static_cast<float>(m_XOrigin), static_cast<float>(m_YOrigin), x, y,
                                            1.0f, 1.0f, 0.0f, 0xffffffffu, 1.0f);
        return;
    }
    if (m_Kind == SPRITE_KIND_SKELETAL) {
        if (g_SpriteSpecialHooks.drawSkeleton != nullptr)
            g_SpriteSpecialHooks.drawSkeleton(this, f, x, y, 1.0f, 1.0f, 0.0f, 0xffffffffu, 1.0f);
        return;
    }

    // The simple calls take the corner and no origin, so it is subtracted here: x = 100 with an
    // origin of 16 draws from 84.
    const float left = x - static_cast<float>(m_XOrigin), top = y - static_cast<float>(m_YOrigin);
    const bool drawn = m_HasPageEntries ? TPE_Draw(EntryOf(this, f), left, top)
                                        : Texture_Draw(TextureOf(this, f), left, top);
    if (!drawn) ReportFailure(this);
}

// Draws a rectangle of the frame with scale, rotation and one colour per corner. Only bitmap
// sprites are drawn, other kinds return without a message, and the sprite's origin plays no part.
void CSprite::DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t colourTopLeft, uint32_t colourTopRight,
                          uint32_t colourBottomRight, uint32_t colourBottomLeft, float alpha) const {
    using namespace KW_LOCAL;
    if (m_FrameCount < 1 || m_Kind != SPRITE_KIND_BITMAP) return;
    const int32_t f = WrapFrame(frame, m_FrameCount);
    UpdateRegion();

    if (GR_TargetSurface() < 0 && !g_View.scriptOrthographic) {
        const float radius = static_cast<float>(m_CullRadius);
        if (!NearRegion(x, y, std::fabs(radius * xscale), std::fabs(radius * yscale))) return;
    }

    const float radians = ToRadians(angle);
    const bool drawn =
        m_HasPageEntries
            ? TPE_DrawGeneral(EntryOf(this, f), left, top, width, height, x, y, xscale, yscale, radians, colourTopLeft,
                              colourTopRight, colourBottomRight, colourBottomLeft, alpha)
            : Texture_DrawGeneral(TextureOf(this, f), left, top, width, height, x, y, xscale, yscale, radians,
                                  colourTopLeft, colourTopRight, colourBottomRight, colourBottomLeft, alpha);
    if (!drawn) ReportFailure(this);
}

// As DrawGeneral, but with a single colour and the angle fixed at 0. It makes no visibility test,
// so it has no need to refresh the region either.
void CSprite::DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y,
                       float xscale, float yscale, uint32_t colour, float alpha) const {
    using namespace KW_LOCAL;
    if (m_FrameCount < 1 || m_Kind != SPRITE_KIND_BITMAP) return;
    const int32_t f = WrapFrame(frame, m_FrameCount);
    const bool drawn =
        m_HasPageEntries
            ? TPE_DrawPart(EntryOf(this, f), left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha)
            : Texture_DrawPart(TextureOf(this, f), left, top, width, height, x, y, xscale, yscale, 0.0f, colour,
                               alpha);
    if (!drawn) ReportFailure(this);
}

// Works only through page entries, with no fallback to the frame's texture: a sprite without
// entries draws nothing and logs nothing.
void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) const {
    using namespace KW_LOCAL;
    if (m_FrameCount < 1 || !m_HasPageEntries) return;
    const int32_t f = WrapFrame(frame, m_FrameCount);
    if (!TPE_DrawQuad(EntryOf(this, f), x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha)) ReportFailure(this);
}

// Fits the frame to a wanted size by deriving the scales. The origin is passed as 0, so x and y
// are the top-left corner whatever origin the sprite has.
void CSprite::DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour,
                            float alpha) const {
    using namespace KW_LOCAL;
    if (m_FrameCount < 1 || m_Kind == SPRITE_KIND_SKELETAL) return;
    // Zero or negative target sizes draw nothing, and a sprite without a size is stopped before
    // the divisions below.
    if (width <= 0.0f || height <= 0.0f || m_Width < 1 || m_Height < 1) return;
    const int32_t f = WrapFrame(frame, m_FrameCount);
    // A 32-pixel sprite stretched to a width of 96 gets a scale of 3.
    const float xscale = width / static_cast<float>(m_Width);
    const float yscale = height / static_cast<float>(m_Height);

    if (m_Kind == SPRITE_KIND_VECTOR) {
        if (g_SpriteSpecialHooks.drawVector != nullptr)
            g_SpriteSpecialHooks.drawVector(this, f, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
        return;
    }
    const bool drawn = m_HasPageEntries
                           ? TPE_DrawExt(EntryOf(this, f), 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha)
                           : Texture_DrawExt(TextureOf(this, f), 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
    if (!drawn) ReportFailure(this);
}

// Repeats the frame over a region. Bitmap kinds leave the tiling to the graphics core, while
// vector frames are laid out here with one hook call per tile.
void CSprite::DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tileHorizontal,
                        bool tileVertical, float regionX, float regionY, float regionWidth, float regionHeight,
                        uint32_t colour, float alpha) const {
    using namespace KW_LOCAL;
    if (m_FrameCount < 1 || m_Kind == SPRITE_KIND_SKELETAL) return;
    const int32_t f = WrapFrame(frame, m_FrameCount);
    const float xo = static_cast<float>(m_XOrigin), yo = static_cast<float>(m_YOrigin);

    if (m_Kind == SPRITE_KIND_VECTOR) {
        // Vector frames tile in both directions whatever the flags say.
        if (g_SpriteSpecialHooks.drawVector == nullptr || xscale == 0.0f || yscale == 0.0f) return;
        // Tile sizes use absolute scales so that the steps below run forward even for a mirrored
        // sprite.
        const float tw = std::fabs(xscale) * static_cast<float>(m_Width);
        const float th = std::fabs(yscale) * static_cast<float>(m_Height);
        float ox = xo * xscale;
        // A mirrored origin is moved back into the tile: origin 10 at scale -1 and width 32 gives
        // -10 + 32 = 22.
        if (ox < 0.0f) ox += tw;
        float oy = yo * yscale;
        if (oy < 0.0f) oy += th;
        // Finds where the pattern starts. With x = 50, a region at 0, ox = 10 and tiles of 32, the
        // remainder of 40 is 8, and the step back by one tile makes it -24, so the first tile
        // begins at or before the region's edge.
        float sx = WrapTile(x - regionX - ox, tw);
        if (sx > 0.0f) sx -= tw;
        float sy = WrapTile(y - regionY - oy, th);
        if (sy > 0.0f) sy -= th;
        // Continuing those numbers, a region 100 wide needs ceil(3.125) + 1 = 5 columns, which run
        // from -24 to 136 and cover it. An unusable extent gives 0 and the loops do not run.
        const int32_t columns = TileCount(regionWidth, tw);
        const int32_t rows = TileCount(regionHeight, th);
        for (int32_t i = 0; i < rows; ++i) {
            const float ty = oy + regionY + sy + static_cast<float>(i) * th;
            for (int32_t j = 0; j < columns; ++j) {
                // Each place is computed from its index and not by adding up steps, so rounding
                // errors do not build up across a long row. The origin offset is added back
                // because the hook is given the origin too.
                const float tx = ox + regionX + sx + static_cast<float>(j) * tw;
                g_SpriteSpecialHooks.drawVector(this, f, xo, yo, tx, ty, xscale, yscale, 0.0f, colour, alpha);
            }
        }
        return;
    }

    const bool drawn =
        m_HasPageEntries
            ? TPE_DrawTiled(EntryOf(this, f), xo, yo, x, y, xscale, yscale, tileHorizontal, tileVertical, regionX,
                            regionY, regionWidth, regionHeight, colour, alpha)
            : Texture_DrawTiled(TextureOf(this, f), xo, yo, x, y, xscale, yscale, tileHorizontal, tileVertical,
                                regionX, regionY, regionWidth, regionHeight, colour, alpha);
    // One failure is logged for the whole tiled draw, not one per tile.
    if (!drawn) ReportFailure(this);
}
