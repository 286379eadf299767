// A sprite's collision shape: the bounding box, the masks built from frames, shapes or runs,
// and the pixel tests that the instance collision code asks once boxes have met.
#include <algorithm>
#include <cmath>

#include "core/MemoryManager.h"
#include "sprites/Bitmap32.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

constexpr float kPi = 3.1415927410125732f;

// The % operator keeps the sign of the dividend, so a negative value needs one count added: -1
// with a count of 4 gives -1, then 3. The count must not be 0.
int32_t WrapIndex(int32_t value, int32_t count) {
    int32_t f = value % count;
    if (f < 0) f += count;
    return f;
}

// The sin and cos of -angle (degrees) in single precision.
void RotationOf(float angle, float* s, float* c) {
    // The angle is negated because callers turn a world offset back into the unrotated frame.
    const float theta = -angle * kPi / 180.0f;
    *s = std::sin(theta);
    *c = std::cos(theta);
}

// A frame pixel at (column, row), given as doubles already rounded: inside the frame and
// solid in the mask (every pixel of the frame without a mask).
bool SolidAt(const SpriteMask* mask, int32_t width, int32_t height, double column, double row) {
    // Written as a negated "inside" test so that NaN fails it as well. A scale of 0 can produce
    // NaN or infinity, and both must be turned away before the casts to size_t below, which are
    // undefined for such values.
    if (!(column >= 0.0 && column < width && row >= 0.0 && row < height)) return false;
    if (mask == nullptr) return true;
    const size_t at = static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(width);
    // A mask shorter than the frame counts as empty beyond its end.
    return at < mask->size() && (*mask)[at] != 0;
}

// The integer counterpart of SolidAt for unscaled, unrotated sprites. It takes 64-bit coordinates
// so that callers can add the origin and subtract the position without overflow.
bool SolidAtInt(const SpriteMask* mask, int32_t width, int32_t height, int64_t column, int64_t row) {
    if (column < 0 || column >= width || row < 0 || row >= height) return false;
    if (mask == nullptr) return true;
    const size_t at = static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(width);
    return at < mask->size() && (*mask)[at] != 0;
}

// Edges are inclusive. Boxes that do not meet give a left above the right or a top above the
// bottom, and loops over the result then run zero times: columns 0..9 and 20..29 give left 20,
// right 9.
SpriteRect Intersect(const SpriteRect& a, const SpriteRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

size_t MaskSize(int32_t width, int32_t height) {
    // Tested before the casts, which would turn a negative size into a huge one.
    if (width <= 0 || height <= 0) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace KW_LOCAL
}  // namespace

// Null means that there is no mask, which SolidAt and SolidAtInt read as a frame that is solid
// throughout. The frame number wraps around the mask count, not the frame count, so a single mask
// serves every frame.
const SpriteMask* CSprite::MaskForFrame(int32_t frame) const {
    if (m_Masks.empty()) return nullptr;
    return &m_Masks[static_cast<size_t>(KW_LOCAL::WrapIndex(frame, GetMaskCount()))];
}

// ---- Bounding boxes ----------------------------------------------------------------------------

void CSprite::UpdateBoundingBox() {
    // Comes before the manual-mode return, so the cull radius is refreshed in that mode too.
    ComputeCullRadius();
    if (m_BBoxMode == SPRITE_BBOX_MANUAL) return;
    // A sprite that is not transparent takes the whole frame even in automatic mode.
    const bool full = !m_Transparent || m_BBoxMode == SPRITE_BBOX_FULL;
    if (m_Kind == SPRITE_KIND_VECTOR) {
        if (full) {
            m_BBoxLeft = 0, m_BBoxTop = 0, m_BBoxRight = m_Width - 1, m_BBoxBottom = m_Height - 1;
        }
        if (m_FrameCount == 0) m_BBoxLeft = m_BBoxTop = m_BBoxRight = m_BBoxBottom = 0;
        float l, t, r, b;
        // The hook has the last word: its bounds replace whatever was set above, cut towards zero
        // by the casts. When it is not installed or returns false, the box from above stays.
        if (g_SpriteSpecialHooks.vectorBounds && g_SpriteSpecialHooks.vectorBounds(this, -1, &l, &t, &r, &b)) {
            m_BBoxLeft = static_cast<int32_t>(l);
            m_BBoxRight = static_cast<int32_t>(r);
            m_BBoxTop = static_cast<int32_t>(t);
            m_BBoxBottom = static_cast<int32_t>(b);
        }
        return;
    }
    if (m_FrameCount == 0) {
        m_BBoxLeft = m_BBoxTop = m_BBoxRight = m_BBoxBottom = 0;
        return;
    }
    // The full-image mode keeps the whole frame.
    if (full) {
        m_BBoxLeft = 0, m_BBoxTop = 0, m_BBoxRight = m_Width - 1, m_BBoxBottom = m_Height - 1;
        return;
    }
    // Without frame images (a sprite of the data file, a skeleton) there are no pixels to
    // look at: the stored box stays.
    if (m_Bitmaps.empty()) return;
    // Starts inside out, so that the first bounds replace it: for a 32 by 32 sprite left is 31 and
    // right is 0, and bounds of 5..20 turn them into 5 and 20. Later frames can only widen the
    // box, which ends as the union over the frames.
    int32_t left = m_Width - 1, top = m_Height - 1, right = 0, bottom = 0;
    for (const CBitmap32* bitmap : m_Bitmaps) {
        if (bitmap == nullptr) continue;
        int32_t* bounds = bitmap->GetOpaqueBounds();
        left = std::min(left, bounds[0]);
        top = std::min(top, bounds[1]);
        right = std::max(right, bounds[2]);
        bottom = std::max(bottom, bounds[3]);
        MEM_FREE(bounds);
    }
    m_BBoxLeft = left, m_BBoxTop = top, m_BBoxRight = right, m_BBoxBottom = bottom;
}

void CSprite::SetBoundingBoxMode(int32_t mode) {
    if (mode < SPRITE_BBOX_AUTOMATIC || mode > SPRITE_BBOX_MANUAL || mode == m_BBoxMode) return;
    m_BBoxMode = mode;
    // A change to manual keeps the current box as the starting point, because UpdateBoundingBox
    // returns before touching it in that mode.
    UpdateBoundingBox();
}

// Ignored outside manual mode, where the box is derived from the sprite and the next update would
// overwrite it.
void CSprite::SetBoundingBox(const SpriteRect& box) {
    if (m_BBoxMode != SPRITE_BBOX_MANUAL) return;
    m_BBoxLeft = box.left, m_BBoxTop = box.top, m_BBoxRight = box.right, m_BBoxBottom = box.bottom;
}

void CSprite::SetPrecise(bool precise) {
    if (precise == m_Precise) return;
    m_Precise = precise;
    // Also runs when precise is switched off: BuildMasksFromBitmaps then frees the masks and
    // stops, leaving the sprite to be tested without them.
    if (m_Kind == SPRITE_KIND_BITMAP) BuildMasksFromBitmaps();
}

// ---- Masks -----------------------------------------------------------------------------------------

void CSprite::FreeMasks() {
    if (!m_HasMasks) return;
    m_Masks.clear();
    m_HasMasks = false;
}

void CSprite::BuildMasksFromBitmaps() {
    // Freed before the checks, so each early return leaves the sprite with no masks instead of
    // outdated ones.
    FreeMasks();
    if (!m_Precise || !m_Transparent) return;
    if (m_FrameCount <= 0 || m_Kind != SPRITE_KIND_BITMAP || DrawsFromDataFile()) return;
    m_Masks.assign(static_cast<size_t>(m_FrameCount), SpriteMask(KW_LOCAL::MaskSize(m_Width, m_Height), 0));
    for (size_t f = 0; f < m_Masks.size(); ++f) {
        // A frame without a bitmap is passed as null and ends up with an empty mask, so it has no
        // solid pixel.
        const CBitmap32* bitmap = f < m_Bitmaps.size() ? m_Bitmaps[f] : nullptr;
        BuildMask(nullptr, &m_Masks[f], bitmap, SPRITE_MASK_PRECISE, 0);
    }
    m_HasMasks = true;
}

void CSprite::GenerateCollisionMasks(bool separate, int32_t bboxMode, const SpriteRect& box, int32_t shape,
                                     uint32_t tolerance) {
    // Vector and skeletal sprites return before FreeMasks and keep the masks they have.
    if (m_Kind == SPRITE_KIND_VECTOR || m_Kind == SPRITE_KIND_SKELETAL) return;
    FreeMasks();
    if (DrawsFromDataFile()) return;
    const int32_t frames = std::max(m_FrameCount, 0);
    // The box has to be settled before the loop below, since BuildMask reads it for the rectangle,
    // ellipse and diamond shapes. Automatic mode takes the whole frame here and does not look at
    // the pixels.
    if (bboxMode == SPRITE_BBOX_AUTOMATIC || bboxMode == SPRITE_BBOX_FULL) {
        m_BBoxLeft = 0, m_BBoxTop = 0, m_BBoxRight = m_Width - 1, m_BBoxBottom = m_Height - 1;
    } else if (bboxMode == SPRITE_BBOX_MANUAL) {
        // The upper limits are kept at 0 or more because std::clamp needs its low bound not to
        // exceed its high one, which a zero-sized sprite would break.
        const int32_t maxX = std::max(m_Width - 1, 0), maxY = std::max(m_Height - 1, 0);
        m_BBoxLeft = std::clamp(box.left, 0, maxX);
        m_BBoxRight = std::clamp(box.right, 0, maxX);
        m_BBoxTop = std::clamp(box.top, 0, maxY);
        m_BBoxBottom = std::clamp(box.bottom, 0, maxY);
    }
    m_Masks.assign(static_cast<size_t>(frames), SpriteMask(KW_LOCAL::MaskSize(m_Width, m_Height), 0));
    for (size_t f = 0; f < m_Masks.size(); ++f) {
        const CBitmap32* bitmap = f < m_Bitmaps.size() ? m_Bitmaps[f] : nullptr;
        // Without separate masks, each later frame also receives the solid pixels of frame 0.
        // m_Masks already has its full size, so this pointer stays valid throughout the loop.
        const SpriteMask* earlier = (separate || f == 0) ? nullptr : &m_Masks[0];
        BuildMask(earlier, &m_Masks[f], bitmap, shape, tolerance);
    }
    m_HasMasks = true;
}

void CSprite::BuildMask(const SpriteMask* earlier, SpriteMask* target, const CBitmap32* frame, int32_t shape,
                        uint32_t tolerance) const {
    if (target == nullptr) return;
    target->assign(KW_LOCAL::MaskSize(m_Width, m_Height), 0);
    if (target->empty()) return;
    const int32_t width = m_Width, height = m_Height;
    // The box, kept inside the frame.
    const int32_t left = std::max(m_BBoxLeft, 0), top = std::max(m_BBoxTop, 0);
    const int32_t right = std::min(m_BBoxRight, width - 1), bottom = std::min(m_BBoxBottom, height - 1);
    uint8_t* out = target->data();
    switch (shape) {
        case SPRITE_MASK_PRECISE: {
            if (frame == nullptr || !frame->IsValid()) break;
            const BitmapPixel* pixels = frame->GetPixels();
            // The bitmap may differ in size from the sprite. Only the shared area is read, and the
            // rest of the mask stays empty; note that the two index calculations below use
            // different row widths.
            const int32_t w = std::min(width, frame->GetWidth()), h = std::min(height, frame->GetHeight());
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    // Alpha is compared while still in the top byte, so tolerance is on that
                    // scale: 0x80000000 makes alpha 129 and above solid, and 0 makes every pixel
                    // solid whose alpha is not 0.
                    const uint32_t alpha = pixels[static_cast<size_t>(y) * frame->GetWidth() + x] & 0xff000000u;
                    out[static_cast<size_t>(y) * width + x] = alpha > tolerance ? 1 : 0;
                }
            break;
        }
        case SPRITE_MASK_RECTANGLE:
            for (int32_t y = top; y <= bottom; ++y)
                for (int32_t x = left; x <= right; ++x) out[static_cast<size_t>(y) * width + x] = 1;
            break;
        case SPRITE_MASK_ELLIPSE:
        case SPRITE_MASK_DIAMOND: {
            // The centre is a whole pixel, and the added half pixel keeps the box's first column
            // inside the shape. For columns 0..8, cx is 4 and rx 4.5, so columns 0 and 8 both give
            // |u| = 0.89. For columns 0..9 the centre is still 4, and column 9 gives 1.11,
            // outside. Centre and radii come from the unclipped box, so a box reaching past the
            // frame cuts the shape off instead of squeezing it.
            const int32_t cx = (m_BBoxLeft + m_BBoxRight) / 2, cy = (m_BBoxTop + m_BBoxBottom) / 2;
            const float rx = static_cast<float>(cx - m_BBoxLeft) + 0.5f;
            const float ry = static_cast<float>(cy - m_BBoxTop) + 0.5f;
            if (!(rx > 0.0f && ry > 0.0f)) break;
            for (int32_t y = top; y <= bottom; ++y)
                for (int32_t x = left; x <= right; ++x) {
                    const float u = static_cast<float>(x - cx) / rx, v = static_cast<float>(y - cy) / ry;
                    const bool inside = shape == SPRITE_MASK_ELLIPSE ? u * u + v * v < 1.0f
                                                                      : std::fabs(u) + std::fabs(v) < 1.0f;
                    if (inside) out[static_cast<size_t>(y) * width + x] = 1;
                }
            break;
        }
        // An unknown shape leaves the frame's own mask empty, but the merge below still applies.
        default:
            break;
    }
    if (earlier != nullptr)
        for (size_t i = 0; i < target->size() && i < earlier->size(); ++i)
            if ((*earlier)[i] != 0) out[i] = 1;
}

void CSprite::SetMasksFromRLE(const uint8_t* const* data, const uint32_t* lengths, int32_t count) {
    FreeMasks();
    // Masks from runs are kept only for precise sprites; otherwise the old masks are gone and none
    // replace them.
    if (!m_Precise || count <= 0 || data == nullptr || lengths == nullptr) return;
    const size_t size = KW_LOCAL::MaskSize(m_Width, m_Height);
    // Each mask is made where it stays (no mask is built and then copied).
    m_Masks.resize(static_cast<size_t>(count));
    for (int32_t m = 0; m < count; ++m) {
        SpriteMask& mask = m_Masks[static_cast<size_t>(m)];
        mask.assign(size, 0);
        uint8_t* out = mask.data();
        size_t at = 0;
        // A null run list leaves that mask empty but still in its place, so frame numbers keep
        // matching the later masks.
        for (uint32_t i = 0; i < lengths[m] && at < size && data[m] != nullptr; ++i) {
            // The top bit of a run byte is the pixel value and the low seven bits are the length
            // minus one: 0x83 means four solid pixels, 0x03 four empty ones. Runs pass over row
            // ends, since the mask is one continuous array. The last run is cut at the mask's end,
            // and pixels that no run reaches stay empty.
            const uint8_t run = data[m][i];
            const size_t length = std::min<size_t>((run & 0x7fu) + 1u, size - at);
            std::fill(out + at, out + at + length, static_cast<uint8_t>(run >> 7));
            at += length;
        }
    }
    m_HasMasks = true;
}

// ---- Pixel tests --------------------------------------------------------------------------------------

bool CSprite::SolidAtRotated(const SpriteMask* mask, double px, double py, int32_t x, int32_t y, float xscale,
                             float yscale, float angle) const {
    float s, c;
    KW_LOCAL::RotationOf(angle, &s, &c);
    // Maps a world point back to a frame pixel by undoing the placement in reverse: subtract the
    // position, turn back, divide by the scale, add the origin. At 90 degrees s is -1 and c is
    // about 0, so a point 5 above the position (dy = -5) lands 5 columns right of the origin. A
    // result outside the frame is rejected by SolidAt.
    const double dx = px - x, dy = py - y;
    const double column = std::floor((dx * c + dy * s) / xscale + m_XOrigin);
    const double row = std::floor((dy * c - dx * s) / yscale + m_YOrigin);
    return KW_LOCAL::SolidAt(mask, m_Width, m_Height, column, row);
}

// Visits each world pixel of the two boxes' overlap, maps it back into both frames and stops at
// the first one solid in both. The three loops do the same job for unscaled, scaled and rotated
// sprites, so a change to one usually belongs in the others as well.
bool CSprite::PreciseCollision(int32_t frameA, const SpriteRect& boxA, int32_t xA, int32_t yA, float xscaleA,
                               float yscaleA, float angleA, const CSprite* other, int32_t frameB,
                               const SpriteRect& boxB, int32_t xB, int32_t yB, float xscaleB, float yscaleB,
                               float angleB) const {
    using namespace KW_LOCAL;
    if (other == nullptr || m_FrameCount <= 0 || other->m_FrameCount <= 0) return false;
    // A sprite without masks is not accepted outright here, unlike in the Collide methods: its
    // null mask makes the whole frame solid, so its scaled or turned rectangle is still tested
    // against the other sprite.
    const SpriteMask* maskA = m_HasMasks ? MaskForFrame(frameA) : nullptr;
    const SpriteMask* maskB = other->m_HasMasks ? other->MaskForFrame(frameB) : nullptr;
    const float rxA = 1.0f / xscaleA, ryA = 1.0f / yscaleA, rxB = 1.0f / xscaleB, ryB = 1.0f / yscaleB;
    const SpriteRect overlap = Intersect(boxA, boxB);
    const int32_t wA = m_Width, hA = m_Height, wB = other->m_Width, hB = other->m_Height;

    if (angleA == 0.0f && angleB == 0.0f && rxA == 1.0f && ryA == 1.0f && rxB == 1.0f && ryB == 1.0f) {
        // The counters are 64-bit, so a box edge at the largest int32_t cannot make them overflow
        // and loop forever.
        for (int64_t x = overlap.left; x <= overlap.right; ++x)
            for (int64_t y = overlap.top; y <= overlap.bottom; ++y) {
                if (!SolidAtInt(maskA, wA, hA, m_XOrigin + x - xA, m_YOrigin + y - yA)) continue;
                if (SolidAtInt(maskB, wB, hB, other->m_XOrigin + x - xB, other->m_YOrigin + y - yB)) return true;
            }
        return false;
    }
    if (angleA == 0.0f && angleB == 0.0f) {
        for (int64_t x = overlap.left; x <= overlap.right; ++x)
            for (int64_t y = overlap.top; y <= overlap.bottom; ++y) {
                // trunc goes towards zero, while SolidAtRotated uses floor: a column of -0.4
                // becomes 0 here and counts as inside, but floor would make it -1. Exchanging the
                // two changes which edge pixels collide.
                const double cA = std::trunc(static_cast<double>(x - xA) * rxA + m_XOrigin);
                const double rA = std::trunc(static_cast<double>(y - yA) * ryA + m_YOrigin);
                if (!SolidAt(maskA, wA, hA, cA, rA)) continue;
                const double cB = std::trunc(static_cast<double>(x - xB) * rxB + other->m_XOrigin);
                const double rB = std::trunc(static_cast<double>(y - yB) * ryB + other->m_YOrigin);
                if (SolidAt(maskB, wB, hB, cB, rB)) return true;
            }
        return false;
    }
    float sA, cosA, sB, cosB;
    // Sine and cosine are worked out once per sprite; the loop repeats the mapping of
    // SolidAtRotated inline with them.
    RotationOf(angleA, &sA, &cosA);
    RotationOf(angleB, &sB, &cosB);
    for (int64_t x = overlap.left; x <= overlap.right; ++x)
        for (int64_t y = overlap.top; y <= overlap.bottom; ++y) {
            double dx = static_cast<double>(x - xA), dy = static_cast<double>(y - yA);
            const double cA = std::trunc((dx * cosA + dy * sA) * rxA + m_XOrigin);
            const double rA = std::trunc((dy * cosA - dx * sA) * ryA + m_YOrigin);
            if (!SolidAt(maskA, wA, hA, cA, rA)) continue;
            dx = static_cast<double>(x - xB), dy = static_cast<double>(y - yB);
            const double cB = std::trunc((dx * cosB + dy * sB) * rxB + other->m_XOrigin);
            const double rB = std::trunc((dy * cosB - dx * sB) * ryB + other->m_YOrigin);
            if (SolidAt(maskB, wB, hB, cB, rB)) return true;
        }
    return false;
}

bool CSprite::CollidePoint(int32_t frame, const SpriteRect&, int32_t x, int32_t y, float xscale, float yscale,
                           float angle, int32_t px, int32_t py) const {
    // Without masks there is nothing finer than the box, so the box hit that led here stands as
    // the answer.
    if (!m_HasMasks) return true;
    if (m_FrameCount <= 0) return false;
    const SpriteMask* mask = MaskForFrame(frame);
    // An almost unrotated sprite skips the sine and cosine. Scale is still applied, and floor
    // keeps points just left of or above the frame outside it.
    if (std::fabs(angle) < 0.0001f) {
        const double column = std::floor(static_cast<double>(px - static_cast<int64_t>(x)) / xscale + m_XOrigin);
        const double row = std::floor(static_cast<double>(py - static_cast<int64_t>(y)) / yscale + m_YOrigin);
        return KW_LOCAL::SolidAt(mask, m_Width, m_Height, column, row);
    }
    return SolidAtRotated(mask, px, py, x, y, xscale, yscale, angle);
}

bool CSprite::CollideRectangle(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale, float yscale,
                               float angle, const SpriteRect& rect) const {
    if (!m_HasMasks) return true;
    if (m_FrameCount <= 0) return false;
    const SpriteMask* mask = MaskForFrame(frame);
    const SpriteRect region = KW_LOCAL::Intersect(box, rect);
    // Only an unscaled and unrotated sprite may use the integer test; otherwise each pixel goes
    // through SolidAtRotated, which also handles plain scaling.
    const bool plain = xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < 0.0001f;
    for (int64_t px = region.left; px <= region.right; ++px)
        for (int64_t py = region.top; py <= region.bottom; ++py) {
            const bool solid = plain ? KW_LOCAL::SolidAtInt(mask, m_Width, m_Height, m_XOrigin + px - x, m_YOrigin + py - y)
                                     : SolidAtRotated(mask, static_cast<double>(px), static_cast<double>(py), x, y,
                                                      xscale, yscale, angle);
            if (solid) return true;
        }
    return false;
}

bool CSprite::CollideEllipse(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale, float yscale,
                             float angle, const SpriteRect& rect) const {
    if (!m_HasMasks) return true;
    if (m_FrameCount <= 0) return false;
    const SpriteMask* mask = MaskForFrame(frame);
    const SpriteRect region = KW_LOCAL::Intersect(box, rect);
    const int32_t cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    // Centre and radii are whole numbers, so an odd span loses its last column: for 0..9, cx and
    // rx are 4, and column 9 gives (5 / 4)² = 1.56, outside.
    const int32_t rx = (rect.right - rect.left) / 2, ry = (rect.bottom - rect.top) / 2;
    const bool plain = xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < 0.0001f;
    // A term of the ellipse's equation; the centre line of a flat ellipse counts as on it.
    auto term = [](int64_t d, int32_t r) {
        // Needed when r is 0: 0 / 0 would be NaN, the comparison with 1.0 below would be false,
        // and pixels beyond the other radius would pass. Any other distance divided by 0 is
        // infinite and is skipped as it should be.
        if (d == 0) return 0.0;
        const double q = static_cast<double>(d) / r;
        return q * q;
    };
    for (int64_t px = region.left; px <= region.right; ++px)
        for (int64_t py = region.top; py <= region.bottom; ++py) {
            if (term(px - cx, rx) + term(py - cy, ry) > 1.0) continue;
            const bool solid = plain ? KW_LOCAL::SolidAtInt(mask, m_Width, m_Height, m_XOrigin + px - x, m_YOrigin + py - y)
                                     : SolidAtRotated(mask, static_cast<double>(px), static_cast<double>(py), x, y,
                                                      xscale, yscale, angle);
            if (solid) return true;
        }
    return false;
}

bool CSprite::CollideLine(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale, float yscale,
                          float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    if (!m_HasMasks) return true;
    if (m_FrameCount <= 0) return false;
    // A horizontal or vertical line is a rectangle one pixel thick. Handling it here also ensures
    // that neither slope below divides by zero.
    if (x1 == x2 || y1 == y2)
        return CollideRectangle(frame, box, x, y, xscale, yscale, angle,
                                {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    const SpriteMask* mask = MaskForFrame(frame);
    const int64_t spanX = std::llabs(static_cast<int64_t>(x2) - x1), spanY = std::llabs(static_cast<int64_t>(y2) - y1);
    // Steps along the longer axis, one sample per row or column, so neighbouring samples are at
    // most one pixel apart on the other axis and the line has no gaps.
    if (spanX < spanY) {
        const bool firstIsTop = y1 < y2;
        // u and v are the upper and lower row, and xu and xv the columns at those ends. For a line
        // from (0, 0) to (3, 10), k is 0.3 and row 5 is sampled at x = 1.5.
        const int64_t u = firstIsTop ? y1 : y2, v = firstIsTop ? y2 : y1;
        const double xu = firstIsTop ? x1 : x2, xv = firstIsTop ? x2 : x1;
        const double k = (xv - xu) / static_cast<double>(v - u);
        // Only the stepping axis is clipped to the box; samples beside it are rejected by the
        // frame check in SolidAt.
        for (int64_t row = std::max<int64_t>(u, box.top); row <= std::min<int64_t>(v, box.bottom); ++row)
            if (SolidAtRotated(mask, xu + static_cast<double>(row - u) * k, static_cast<double>(row), x, y, xscale,
                               yscale, angle))
                return true;
        return false;
    }
    // Both ends are swapped together, so the line stays the same and the column can count upwards
    // from x1.
    if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
    const double k = static_cast<double>(static_cast<int64_t>(y2) - y1) / static_cast<double>(static_cast<int64_t>(x2) - x1);
    // Clipping moves the first column but not the line: y is still measured from x1, so a start
    // inside the box gives the same samples as a full walk.
    for (int64_t column = std::max<int64_t>(x1, box.left); column <= std::min<int64_t>(x2, box.right); ++column)
        if (SolidAtRotated(mask, static_cast<double>(column), y1 + static_cast<double>(column - x1) * k, x, y, xscale,
                           yscale, angle))
            return true;
    return false;
}
