// The shape tests of one instance against a point, a rectangle, an ellipse, a segment and
// another instance. Each runs in two stages: the bounding box (inclusive: the pixels left..right
// and top..bottom), then, only when the caller asks for precise collision and the shape is
// precise, the mask of the current frame or the skeleton's polygons.
#include "sprites/InstanceCollision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Instance.h"
#include "core/Profiler.h"
#include "game/InstanceCommands.h"

namespace {
namespace KW_LOCAL {

bool HasFrames(const CSprite* sprite) { return sprite != nullptr && sprite->m_FrameCount != 0; }

int32_t FrameOf(const CInstance* in) { return Sprite_FrameFromIndex(std::trunc(in->m_ImageIndex)); }

SpriteRect BoxOf(const CInstance* in) { return {in->m_BBoxLeft, in->m_BBoxTop, in->m_BBoxRight, in->m_BBoxBottom}; }

// The bounds from the skeleton when the instance has one that yields them, else the box
// recomputed when it is dirty.
void RefreshBounds(CInstance* in) {
    // The skeleton is asked for its box on each call, whatever m_BBoxDirty says. When it has none,
    // or the hook answers false, the stored box is left alone and EnsureBoundingBox below decides.
    if (CSkeletonInstance* skeleton = in->GetSkeletonInstance()) {
        SpriteRect box;
        if (g_SkeletonCollisionHooks.getBoundingBox(skeleton, FrameOf(in), in->m_X, in->m_Y, in->m_ImageXScale,
                                                    in->m_ImageYScale, in->m_ImageAngle, &box)) {
            in->m_BBoxLeft = box.left;
            in->m_BBoxTop = box.top;
            in->m_BBoxRight = box.right;
            in->m_BBoxBottom = box.bottom;
            // Marks the skeleton's box as current, so that the EnsureBoundingBox call below does
            // not replace it with the box worked out from the sprite.
            in->m_BBoxDirty = 0;
            // The rectangle, ellipse and segment tests read this flag to decide whether to go past
            // the box. Without it a skeleton instance would be answered from its box even when
            // precise collision was asked for.
            in->m_PreciseCollision = 1;
        }
    }
    in->EnsureBoundingBox();
}

// The box covers [left, right + 1) × [top, bottom + 1); compared in double so that no bound
// loses precision.
bool MissesBox(const CInstance* in, double xmin, double ymin, double xmax, double ymax) {
    // With m_BBoxRight = 9 a shape starting at x = 9.5 still touches the last pixel, while one
    // starting at 10.0 misses. On the left and top an exact touch counts as a hit. Destroyed
    // instances miss everything, so callers need no separate check.
    return xmin >= static_cast<double>(in->m_BBoxRight) + 1.0 || static_cast<double>(in->m_BBoxLeft) > xmax ||
           ymin >= static_cast<double>(in->m_BBoxBottom) + 1.0 || static_cast<double>(in->m_BBoxTop) > ymax ||
           in->m_MarkedDestroyed;
}

// Two boxes meet when they share at least one pixel: right 9 against left 10 is a miss, right 10
// against left 10 a hit. The added 1 is done in 64 bits because a bound of INT32_MAX would
// overflow in 32. The destroyed flag is not looked at here, unlike in MissesBox.
bool BoxesOverlap(const CInstance* a, const CInstance* b) {
    const int64_t aRight = static_cast<int64_t>(a->m_BBoxRight) + 1, bRight = static_cast<int64_t>(b->m_BBoxRight) + 1;
    const int64_t aBottom = static_cast<int64_t>(a->m_BBoxBottom) + 1;
    const int64_t bBottom = static_cast<int64_t>(b->m_BBoxBottom) + 1;
    return b->m_BBoxLeft < aRight && a->m_BBoxLeft < bRight && b->m_BBoxTop < aBottom && a->m_BBoxTop < bBottom;
}

// A corner inside the ellipse of the whole-pixel rectangle; a half size of 0 leaves every
// corner outside.
bool CornerInEllipse(double px, double py, const SpriteRect& r) {
    // Centre and half sizes are whole numbers, cut towards zero: a rectangle from 0 to 5 has
    // centre 2 and half size 2. The sums are made in 64 bits since two large bounds would overflow
    // an int32_t.
    const int64_t cx = (static_cast<int64_t>(r.left) + r.right) / 2, cy = (static_cast<int64_t>(r.top) + r.bottom) / 2;
    const int64_t hx = (static_cast<int64_t>(r.right) - r.left) / 2, hy = (static_cast<int64_t>(r.bottom) - r.top) / 2;
    if (hx == 0 || hy == 0) return false;
    const double qx = (px - static_cast<double>(cx)) / static_cast<double>(hx);
    const double qy = (py - static_cast<double>(cy)) / static_cast<double>(hy);
    return qx * qx + qy * qy <= 1.0;
}

// This and the functions below only turn a plain call with the instance as first argument into the
// matching test, so that their addresses can be stored in g_CollisionHooks.
bool CommandInstance(CInstance* a, CInstance* b, bool precise) { return Collision_Instance(a, b, precise); }
bool CommandPoint(CInstance* in, float x, float y, bool precise) { return in->CollidesPoint(x, y, precise); }
bool CommandRectangle(CInstance* in, float x1, float y1, float x2, float y2, bool precise) {
    return in->CollidesRectangle(x1, y1, x2, y2, precise);
}
bool CommandEllipse(CInstance* in, float x1, float y1, float x2, float y2, bool precise) {
    return in->CollidesEllipse(x1, y1, x2, y2, precise);
}
bool CommandLine(CInstance* in, float x1, float y1, float x2, float y2, bool precise) {
    return in->CollidesLine(x1, y1, x2, y2, precise);
}

}  // namespace KW_LOCAL
}  // namespace

int32_t Collision_Round(double value) {
    // Not-a-number has to be caught first: it would fail both range checks below and reach the
    // cast, which is undefined for it. The range checks protect the same cast from values an
    // int32_t cannot hold.
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);
    if (r <= -2147483648.0) return INT32_MIN;
    if (r >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

CSprite* Collision_MaskSprite(const CInstance* in) {
    // Mask index 0 is a real mask; only a negative one falls back to the sprite. A mask index that
    // names no existing sprite gives null, without trying the instance's own sprite.
    return Sprite_Get(in->m_MaskIndex >= 0 ? in->m_MaskIndex : in->m_SpriteIndex);
}

bool CInstance::CollidesPoint(float px, float py, bool precise) {
    using namespace KW_LOCAL;
    // Has to come before the comparisons, which read the stored box directly.
    RefreshBounds(this);
    if (px >= static_cast<double>(m_BBoxRight) + 1.0 || px < m_BBoxLeft || py >= static_cast<double>(m_BBoxBottom) + 1.0 ||
        py < m_BBoxTop)
        return false;
    if (m_MarkedDestroyed) return false;
    const CSprite* mask = Collision_MaskSprite(this);
    // Even a plain box hit needs a mask sprite with frames here, so an instance without a sprite
    // is never hit by a point.
    if (!HasFrames(mask)) return false;
    // The decision rests on the mask sprite's own m_Precise, not on the instance's
    // m_PreciseCollision. A skeleton instance whose mask sprite is not precise is therefore
    // answered from its box.
    if (!precise || !mask->m_Precise) return true;
    if (CSkeletonInstance* skeleton = GetSkeletonInstance())
        return g_SkeletonCollisionHooks.collidePoint(skeleton, FrameOf(this), m_X, m_Y, m_ImageXScale, m_ImageYScale,
                                                     m_ImageAngle, px, py);
    // The mask is tested in whole pixels, so both the instance's position and the point are
    // rounded; the skeleton call above takes them unrounded.
    return mask->CollidePoint(FrameOf(this), BoxOf(this), Collision_Round(m_X), Collision_Round(m_Y), m_ImageXScale,
                              m_ImageYScale, m_ImageAngle, Collision_Round(px), Collision_Round(py));
}

// Unlike the point test, an instance without a sprite (whose box is the pixel at its position)
// is met by any rectangle over that pixel: its precise-collision flag is false.
bool CInstance::CollidesRectangle(float x1, float y1, float x2, float y2, bool precise) {
    using namespace KW_LOCAL;
    RefreshBounds(this);
    // The corners may be given in any order; the box test needs them sorted.
    const double xmin = std::min(x1, x2), xmax = std::max(x1, x2), ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    if (MissesBox(this, xmin, ymin, xmax, ymax)) return false;
    // Answering here, before the mask sprite is looked up, is what lets an instance without a
    // sprite be met.
    if (!precise || !m_PreciseCollision) return true;
    const CSprite* mask = Collision_MaskSprite(this);
    if (!HasFrames(mask)) return false;
    if (CSkeletonInstance* skeleton = GetSkeletonInstance())
        return g_SkeletonCollisionHooks.collideRectangle(skeleton, FrameOf(this), m_X, m_Y, m_ImageXScale,
                                                         m_ImageYScale, m_ImageAngle, x1, y1, x2, y2);
    // Halves round to the even number, so a rectangle from 2.5 to 7.5 is tested against the mask
    // as 2 to 8.
    const SpriteRect rect{Collision_Round(xmin), Collision_Round(ymin), Collision_Round(xmax), Collision_Round(ymax)};
    return mask->CollideRectangle(FrameOf(this), BoxOf(this), Collision_Round(m_X), Collision_Round(m_Y), m_ImageXScale,
                                  m_ImageYScale, m_ImageAngle, rect);
}

bool CInstance::CollidesEllipse(float x1, float y1, float x2, float y2, bool precise) {
    using namespace KW_LOCAL;
    RefreshBounds(this);
    const double xmin = std::min(x1, x2), xmax = std::max(x1, x2), ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    // Done with the ellipse's surrounding rectangle: whatever misses that cannot meet the ellipse,
    // and the later steps may then assume that the two rectangles overlap.
    if (MissesBox(this, xmin, ymin, xmax, ymax)) return false;
    // A flat ellipse is its rectangle.
    if (Collision_Round(x1) == Collision_Round(x2) || Collision_Round(y1) == Collision_Round(y2))
        return CollidesRectangle(x1, y1, x2, y2, precise);
    const SpriteRect rect{Collision_Round(xmin), Collision_Round(ymin), Collision_Round(xmax), Collision_Round(ymax)};
    const double cx = (static_cast<double>(x1) + x2) / 2.0, cy = (static_cast<double>(y1) + y2) / 2.0;
    // When the centre lies within the box's columns or rows, the point of the box nearest to it is
    // on an edge straight across from it, not at a corner. As the rectangles already overlap, the
    // ellipse reaches that edge and the corner test can be left out.
    const bool centreAcross = (cx >= m_BBoxLeft && cx <= m_BBoxRight) || (cy >= m_BBoxTop && cy <= m_BBoxBottom);
    if (!centreAcross) {
        const double l = m_BBoxLeft, t = m_BBoxTop, r = m_BBoxRight, b = m_BBoxBottom;
        // Otherwise the nearest point is a corner, so one of the four must be inside. For an
        // ellipse from 0 to 10 both ways, a box starting at (8, 8) gives 0.36 + 0.36 = 0.72 and is
        // met; one starting at (9, 9) gives 0.64 + 0.64 = 1.28 and is not.
        if (!CornerInEllipse(l, t, rect) && !CornerInEllipse(l, b, rect) && !CornerInEllipse(r, t, rect) &&
            !CornerInEllipse(r, b, rect))
            return false;
    }
    if (!precise || !m_PreciseCollision) return true;
    // The skeleton is asked before the mask sprite is looked up, so this test can succeed without
    // a mask, unlike the rectangle and segment tests. The hook takes a whole-pixel position, hence
    // the rounding.
    if (CSkeletonInstance* skeleton = GetSkeletonInstance())
        return g_SkeletonCollisionHooks.collideEllipse(skeleton, FrameOf(this), Collision_Round(m_X),
                                                       Collision_Round(m_Y), m_ImageXScale, m_ImageYScale,
                                                       m_ImageAngle, rect);
    const CSprite* mask = Collision_MaskSprite(this);
    if (!HasFrames(mask)) return false;
    return mask->CollideEllipse(FrameOf(this), BoxOf(this), Collision_Round(m_X), Collision_Round(m_Y), m_ImageXScale,
                                m_ImageYScale, m_ImageAngle, rect);
}

bool CInstance::CollidesLine(float x1, float y1, float x2, float y2, bool precise) {
    using namespace KW_LOCAL;
    RefreshBounds(this);
    // Tests the rectangle around the segment, which also drops destroyed instances. A slanted
    // segment can pass this and still miss the box, which the clipping below finds out.
    if (MissesBox(this, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))) return false;
    double ax = x1, ay = y1, bx = x2, by = y2;
    // Puts the left end first. Both coordinates are exchanged together, or the segment would
    // become its mirror image.
    if (bx < ax) std::swap(ax, bx), std::swap(ay, by);
    // Clipped to the box's columns [left, right + 1]. The box test above keeps ax < bx here.
    const double left = m_BBoxLeft, right = static_cast<double>(m_BBoxRight) + 1.0;
    // Moves the left end along the segment to the box's left edge. From (0, 0) to (20, 10) with
    // left = 10, ay becomes 0 + 10 × 10 / 20 = 5.
    if (ax < left) {
        ay += (by - ay) * (left - ax) / (bx - ax);
        ax = left;
    }
    // Works from the left end as already clipped, which still lies on the same line. Going on with
    // that example and right = 15, by becomes 5 + 5 × 5 / 10 = 7.5.
    if (bx > right) {
        by = ay + (by - ay) * (right - ax) / (bx - ax);
        bx = right;
    }
    const double top = m_BBoxTop, bottom = static_cast<double>(m_BBoxBottom) + 1.0;
    // What is left spans only the box's columns, so it misses just when both ends are above or
    // both below. Ends on opposite sides must cross the box. An end exactly on bottom is already
    // outside, one exactly on top is inside.
    if ((ay < top && by < top) || (ay >= bottom && by >= bottom)) return false;
    if (!precise || !m_PreciseCollision) return true;
    const CSprite* mask = Collision_MaskSprite(this);
    if (!HasFrames(mask)) return false;
    // The skeleton and the mask get the clipped segment, not the one the caller passed, so the
    // parts beyond the box's columns are never tested.
    if (CSkeletonInstance* skeleton = GetSkeletonInstance())
        return g_SkeletonCollisionHooks.collideLine(skeleton, FrameOf(this), m_X, m_Y, m_ImageXScale, m_ImageYScale,
                                                    m_ImageAngle, static_cast<float>(ax), static_cast<float>(ay),
                                                    static_cast<float>(bx), static_cast<float>(by));
    return mask->CollideLine(FrameOf(this), BoxOf(this), Collision_Round(m_X), Collision_Round(m_Y), m_ImageXScale,
                             m_ImageYScale, m_ImageAngle, Collision_Round(ax), Collision_Round(ay), Collision_Round(bx),
                             Collision_Round(by));
}

bool Collision_Instance(CInstance* a, CInstance* b, bool precise) {
    using namespace KW_LOCAL;
    ProfileScope scope(PROFILE_COLLISION_INSTANCE);
    if (a == nullptr || b == nullptr || a == b || a->m_MarkedDestroyed || b->m_MarkedDestroyed) return false;
    // A skeleton on either side hands the pair to CollidesInstance, called on the instance that
    // has it. When both have one, a takes that role and finds b's skeleton itself.
    if (a->GetSkeletonInstance()) return a->CollidesInstance(b, precise);
    if (b->GetSkeletonInstance()) return b->CollidesInstance(a, precise);
    // Neither instance has a skeleton at this point, so the ordinary box is enough and
    // RefreshBounds is not needed.
    b->EnsureBoundingBox();
    a->EnsureBoundingBox();
    if (!BoxesOverlap(a, b)) return false;
    const CSprite* maskA = Collision_MaskSprite(a);
    const CSprite* maskB = Collision_MaskSprite(b);
    if (!HasFrames(maskA) || !HasFrames(maskB)) return false;
    // One precise mask is enough to go on to the pixel test; only when neither is precise does the
    // overlap of the boxes settle it.
    if (!precise || (!maskA->m_Precise && !maskB->m_Precise)) return true;
    return maskA->PreciseCollision(FrameOf(a), BoxOf(a), Collision_Round(a->m_X), Collision_Round(a->m_Y),
                                   a->m_ImageXScale, a->m_ImageYScale, a->m_ImageAngle, maskB, FrameOf(b), BoxOf(b),
                                   Collision_Round(b->m_X), Collision_Round(b->m_Y), b->m_ImageXScale,
                                   b->m_ImageYScale, b->m_ImageAngle);
}

bool CInstance::CollidesInstance(CInstance* other, bool precise) {
    using namespace KW_LOCAL;
    CSkeletonInstance* skeleton = GetSkeletonInstance();
    // An instance without a skeleton answers false here instead of falling back to its box, so a
    // caller with an arbitrary pair must use Collision_Instance.
    if (skeleton == nullptr || other == nullptr) return false;
    RefreshBounds(this);
    // The other instance may have a skeleton too, so its bounds are refreshed in the same way.
    RefreshBounds(other);
    if (!BoxesOverlap(this, other)) return false;
    const CSprite* otherMask = Collision_MaskSprite(other);
    // The other instance needs a mask sprite with frames even when its shape will come from its
    // skeleton. This instance's own sprite may be missing, which only makes it count as not
    // precise.
    if (!HasFrames(otherMask)) return false;
    // Takes the instance's sprite itself, not its collision mask: a mask set on a skeleton
    // instance has no say in whether this test is precise.
    const CSprite* own = Sprite_Get(m_SpriteIndex);
    if (!precise || ((own == nullptr || !own->m_Precise) && !otherMask->m_Precise)) return true;
    if (CSkeletonInstance* otherSkeleton = other->GetSkeletonInstance())
        return g_SkeletonCollisionHooks.collideSkeleton(skeleton, FrameOf(this), m_X, m_Y, m_ImageXScale, m_ImageYScale,
                                                        m_ImageAngle, otherSkeleton, FrameOf(other), other->m_X,
                                                        other->m_Y, other->m_ImageXScale, other->m_ImageYScale,
                                                        other->m_ImageAngle);
    return g_SkeletonCollisionHooks.collideSpriteMask(skeleton, FrameOf(this), m_X, m_Y, m_ImageXScale, m_ImageYScale,
                                                      m_ImageAngle, otherMask, BoxOf(other), FrameOf(other), other->m_X,
                                                      other->m_Y, other->m_ImageXScale, other->m_ImageYScale,
                                                      other->m_ImageAngle);
}

void Collision_InstallCommandHooks() {
    using namespace KW_LOCAL;
    // Replaces whatever entries were there before; calling it again changes nothing.
    g_CollisionHooks.instanceInstance = CommandInstance;
    g_CollisionHooks.instancePoint = CommandPoint;
    g_CollisionHooks.instanceRectangle = CommandRectangle;
    g_CollisionHooks.instanceEllipse = CommandEllipse;
    g_CollisionHooks.instanceLine = CommandLine;
}
