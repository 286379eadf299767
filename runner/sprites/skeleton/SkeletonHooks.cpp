// Where skeleton sprites meet the rest of the runner: the sprite record and file loaders, the
// room drawing, the instances' skeleton states and the collision tests of poses.
#include <algorithm>
#include <cmath>

#include "core/Instance.h"
#include "graphics/RoomDraw.h"
#include "sprites/InstanceCollision.h"
#include "sprites/skeleton/SkeletonSprite.h"

namespace {
namespace KW_LOCAL {

using skel::Bounds;

// Connects skeleton sprites to the runner through tables of function pointers, which
// SkeletonSprite_InstallHooks fills. The sprite hooks load, delete and draw the skeleton data
// behind a sprite record, and the instance hooks make, copy and delete the state that an instance
// keeps on that data. The collision hooks first bring a state to the asked pose through UpdatePose
// and then test its bounds, so they change the state they are given. DrawInstance uses the same
// state when the instance being drawn owns a matching one, so drawing and collisions share one
// pose.
void* LoadRecord(CSprite*, const uint8_t* json, uint32_t jsonLength, const uint8_t* atlas, uint32_t atlasLength,
                 const uint32_t values[3]) {
    // The record is one run of bytes: what follows the atlas text starts exactly at its end, so a
    // wrong atlas length would also shift that last part.
    return SkeletonSpriteData::LoadFromMemory(json, jsonLength, atlas, atlasLength, atlas + atlasLength, values[0],
                                              static_cast<int32_t>(values[1]), static_cast<int32_t>(values[2]));
}

void* LoadFile(CSprite*, const char* path) { return SkeletonSpriteData::LoadFromPath(path); }

// The sprite record holds the data as an untyped pointer, so the cast must name the type the
// loaders made for the right destructor to run. A null pointer does nothing.
void Delete(void* data) { delete static_cast<SkeletonSpriteData*>(data); }

void DrawSkeleton(const CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                  uint32_t colour, float alpha) {
    if (sprite->m_pSkeleton != nullptr)
        static_cast<SkeletonSpriteData*>(sprite->m_pSkeleton)->DrawInstance(frame, x, y, xscale, yscale, angle, colour, alpha);
}

// Gives null for a sprite that is not a skeleton. The new state shares ownership of the skeleton
// data, so its pointers to bones and animations stay valid even if the sprite is deleted first;
// the caller owns the state and gives it back through DeleteState.
CSkeletonInstance* NewState(int32_t sprite) {
    SkeletonSpriteData* data = Skeleton_OfSprite(sprite);
    return data != nullptr ? new CSkeletonInstance(data->shared) : nullptr;
}

CSkeletonInstance* CopyState(const CSkeletonInstance* source) { return CSkeletonInstance::Copy(*source); }

void DeleteState(CSkeletonInstance* state) { delete state; }

// Answers 0 both for an instance without a skeleton state and for a state with no current
// animation, so a caller must not divide by it unchecked.
int32_t ImageNumber(CInstance* instance) {
    const CSkeletonInstance* state = instance->GetSkeletonInstance();
    return state != nullptr ? state->ImageNumber() : 0;
}

// ---- Collision tests (each poses the skeleton first) ----------------------------------------
bool BoundingBox(CSkeletonInstance* s, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                 SpriteRect* box) {
    return s->GetBoundingBox(box, frame, x, y, xscale, yscale, angle);
}

bool Point(CSkeletonInstance* s, int32_t frame, float x, float y, float xscale, float yscale, float angle, float px,
           float py) {
    // The null instance keeps the pose event from running during a collision test. When the
    // arguments equal the last pose, UpdatePose returns at once and the bounds stay as they are,
    // including what an event changed in the bones during the last draw.
    s->UpdatePose(frame, x, y, xscale, yscale, angle, nullptr);
    return s->bounds.ContainsPoint(px, py);
}

bool Line(CSkeletonInstance* s, int32_t frame, float x, float y, float xscale, float yscale, float angle, float x1,
          float y1, float x2, float y2) {
    s->UpdatePose(frame, x, y, xscale, yscale, angle, nullptr);
    return s->bounds.IntersectsSegment(x1, y1, x2, y2);
}

// The diagonal first, then the four edges.
bool Rectangle(CSkeletonInstance* s, int32_t frame, float x, float y, float xscale, float yscale, float angle, float x1,
               float y1, float x2, float y2) {
    s->UpdatePose(frame, x, y, xscale, yscale, angle, nullptr);
    const Bounds& b = s->bounds;
    // The edges run once around the corners, from (x1, y1) by way of (x2, y1) and (x2, y2) to (x1,
    // y2) and back, and the first hit ends the test.
    return b.IntersectsSegment(x1, y1, x2, y2) || b.IntersectsSegment(x1, y1, x2, y1) ||
           b.IntersectsSegment(x2, y1, x2, y2) || b.IntersectsSegment(x2, y2, x1, y2) ||
           b.IntersectsSegment(x1, y2, x1, y1);
}

// The whole pixels from lo to hi (bounds inclusive, either may be fractional or past the int32
// range) that also lie in [first, last]; false when there are none.
bool PixelSpan(double lo, double hi, int32_t first, int32_t last, int64_t* from, int64_t* to) {
    // Rounds inward and then clamps: 2.3 to 7.9 within [0, 5] becomes 3 to 5. The clamp is done in
    // doubles because the bounds may be too large for an integer.
    lo = std::max(std::ceil(lo), static_cast<double>(first));
    hi = std::min(std::floor(hi), static_cast<double>(last));
    // Written as a negated comparison so that a bound that is not a number also ends here, before
    // the conversion to an integer.
    if (!(lo <= hi)) return false;
    *from = static_cast<int64_t>(lo), *to = static_cast<int64_t>(hi);
    return true;
}

// Every whole pixel of the rectangle that lies inside the ellipse and within the bounds' box gets
// the point test. The ellipse's centre and half sizes are whole numbers, halved toward zero as
// the instance's corner test halves them; with a half size of 0 no pixel is inside. Unscaled and
// unturned, a pixel is tested only when its offset from trunc(x - (skeleton x - minX) - 0.5)
// lies in [0, maxX - minX), and likewise down from y: that leaves out the last column and row of
// the box.
bool Ellipse(CSkeletonInstance* s, int32_t frame, int32_t x, int32_t y, float xscale, float yscale, float angle,
             const SpriteRect& rect) {
    s->UpdatePose(frame, static_cast<float>(x), static_cast<float>(y), xscale, yscale, angle, nullptr);
    const Bounds& b = s->bounds;
    if (b.polygons.empty()) return false;
    // Worked out in 64 bits because the sum or difference of two int32 edges can overflow. Edges
    // 10 and 21 give the centre 31 / 2 = 15 and the half size 11 / 2 = 5.
    const int64_t cx = (int64_t{rect.left} + rect.right) / 2, cy = (int64_t{rect.top} + rect.bottom) / 2;
    const int64_t hx = (int64_t{rect.right} - rect.left) / 2, hy = (int64_t{rect.bottom} - rect.top) / 2;
    // Also keeps the divisions in the loop from dividing by zero.
    if (hx == 0 || hy == 0) return false;
    double left = b.minX, right = b.maxX, top = b.minY, bottom = b.maxY;
    if (xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < 0.0001f) {
        // i - start < maxX - minX, written as i < maxX - (minX - start) so that a box reaching
        // far out keeps its near end.
        const double startX = std::trunc(x - (static_cast<double>(s->skeleton->x) - b.minX) - 0.5);
        // The same for rows. A worked column: with x and the skeleton at 100 and a box from 90 to
        // 110, the start is trunc(89.5) = 89 and the right limit is ceil(110 - 1) - 1 = 108, so
        // columns 90 to 108 are tested.
        const double startY = std::trunc(y - (static_cast<double>(s->skeleton->y) - b.minY) - 0.5);
        left = std::max(left, startX), top = std::max(top, startY);
        right = std::min(right, std::ceil(b.maxX - (b.minX - startX)) - 1.0);
        bottom = std::min(bottom, std::ceil(b.maxY - (b.minY - startY)) - 1.0);
    }
    int64_t iFrom = 0, iTo = 0, jFrom = 0, jTo = 0;
    if (!PixelSpan(left, right, rect.left, rect.right, &iFrom, &iTo) ||
        !PixelSpan(top, bottom, rect.top, rect.bottom, &jFrom, &jTo))
        return false;
    for (int64_t j = jFrom; j <= jTo; ++j)
        for (int64_t i = iFrom; i <= iTo; ++i) {
            const double dx = static_cast<double>(i - cx) / static_cast<double>(hx);
            const double dy = static_cast<double>(j - cy) / static_cast<double>(hy);
            // Offsets are measured in half sizes, so 1 is the rim. With centre 15 and half size 5,
            // column 20 is inside only on the centre row, and column 21 gives 1.2 and is outside.
            // The cheap ellipse test comes before the polygon test.
            if (dx * dx + dy * dy <= 1.0 && b.ContainsPoint(static_cast<float>(i), static_cast<float>(j))) return true;
        }
    return false;
}

// Tests each edge of the other skeleton's polygons against this skeleton's bounds. Both are posed
// first, since the edges and the bounds must belong to the asked positions.
bool Skeletons(CSkeletonInstance* s, int32_t frame, float x, float y, float xscale, float yscale, float angle,
               CSkeletonInstance* other, int32_t otherFrame, float otherX, float otherY, float otherXScale,
               float otherYScale, float otherAngle) {
    s->UpdatePose(frame, x, y, xscale, yscale, angle, nullptr);
    other->UpdatePose(otherFrame, otherX, otherY, otherXScale, otherYScale, otherAngle, nullptr);
    for (const std::vector<float>& p : other->bounds.polygons) {
        const size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // The remainder closes the polygon: with 4 corners, the edge from corner 3 goes back
            // to corner 0. An empty polygon never gets here, so there is no remainder by zero.
            const size_t j = (i + 1) % n;
            if (s->bounds.IntersectsSegment(p[i * 2], p[i * 2 + 1], p[j * 2], p[j * 2 + 1])) return true;
        }
    }
    return false;
}

// Goes through the whole pixels shared by the mask's box and the skeleton's bounds, turns each
// back into the mask sprite's own pixels and reports a hit where a set mask pixel lies inside the
// bounds.
bool CollideSpriteMask(CSkeletonInstance* s, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                const CSprite* sprite, const SpriteRect& box, int32_t maskFrame, float maskX, float maskY,
                float maskXScale, float maskYScale, float maskAngle) {
    if (sprite == nullptr || sprite->m_FrameCount < 1) return false;
    s->UpdatePose(frame, x, y, xscale, yscale, angle, nullptr);
    const Bounds& b = s->bounds;
    if (b.polygons.empty()) return false;
    // A sprite without masks leaves this null, and each pixel within its frame then counts as set.
    const SpriteMask* mask = sprite->GetMaskCount() > 0 ? sprite->MaskForFrame(maskFrame) : nullptr;
    // The angle is negated because the loop undoes the mask's rotation. At 90 degrees the sine is
    // -1 and the cosine 0, so a pixel 3 above the mask's position lands 3 to the right of the
    // origin in the unturned sprite.
    const float a = -maskAngle * 3.1415927f / 180.0f, sa = std::sin(a), ca = std::cos(a);
    const int32_t left = std::max(box.left, skel::WholeNumber(std::ceil(b.minX)));
    const int32_t right = std::min(box.right, skel::WholeNumber(std::floor(b.maxX)));
    const int32_t top = std::max(box.top, skel::WholeNumber(std::ceil(b.minY)));
    const int32_t bottom = std::min(box.bottom, skel::WholeNumber(std::floor(b.maxY)));
    // The counters are wider than the limits, so the loop still ends when a limit is the largest
    // int32.
    for (int64_t j = top; j <= bottom; ++j)
        for (int64_t i = left; i <= right; ++i) {
            const float dx = static_cast<float>(i) - maskX, dy = static_cast<float>(j) - maskY;
            const float fx = (sa * dy + ca * dx) / maskXScale + static_cast<float>(sprite->m_XOrigin);
            const float fy = (ca * dy - sa * dx) / maskYScale + static_cast<float>(sprite->m_YOrigin);
            // A mask scale of 0 gives an infinity or a value that is not a number, and the negated
            // comparisons catch both. This must come before the casts, which are undefined for
            // values outside the int32 range.
            if (!(std::fabs(fx) < 1e9f) || !(std::fabs(fy) < 1e9f)) continue;
            const int32_t mx = static_cast<int32_t>(fx), my = static_cast<int32_t>(fy);
            if (mx < 0 || my < 0 || mx >= sprite->m_Width || my >= sprite->m_Height) continue;
            // Masks are stored row by row, one entry per pixel: at a width of 32, column 5 of row
            // 2 is entry 69.
            const bool set = mask == nullptr ||
                             (*mask)[static_cast<size_t>(my) * static_cast<size_t>(sprite->m_Width) + static_cast<size_t>(mx)] != 0;
            if (set && b.ContainsPoint(static_cast<float>(i), static_cast<float>(j))) return true;
        }
    return false;
}

}  // namespace KW_LOCAL
}  // namespace

// Draws with the state of the instance the room is drawing when that state is on this skeleton, so
// its animation, skin and attachments show; otherwise the sprite is drawn by itself with empty
// names.
void SkeletonSpriteData::DrawInstance(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                      uint32_t colour, float alpha) {
    // The inverse kinematics read this setting to decide the vertical flip, so it must be set
    // before the pose is worked out.
    skel::Skeleton_SetYDown(true);
    CInstance* instance = g_pRoomDrawInstance;
    CSkeletonInstance* state = instance != nullptr ? instance->GetSkeletonInstance() : nullptr;
    // The instance being drawn may carry another skeleton, for example when it draws a sprite that
    // is not its own. Its state must then not be posed with this sprite's values.
    if (state == nullptr || state->shared != shared) {
        Draw("", "", frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
        return;
    }
    // Passing the instance makes the pose event run on each draw, so its bone changes are in
    // before the slots are drawn.
    state->UpdatePose(frame, x, y, xscale, yscale, angle, instance);
    state->DrawSlots(colour, alpha);
    // Comes after the slots so that the bounds lie on top of them.
    if (state->drawCollision) state->DrawBounds();
}

// Nothing here is reached until this has run, so it belongs before the first skeleton sprite is
// loaded or an instance of one is made.
void SkeletonSprite_InstallHooks() {
    using namespace KW_LOCAL;
    g_SpriteSpecialHooks.loadSkeleton = LoadRecord;
    g_SpriteSpecialHooks.deleteSkeleton = Delete;
    g_SpriteSpecialHooks.drawSkeleton = DrawSkeleton;
    g_SpriteSpecialHooks.loadSkeletonFile = LoadFile;
    g_InstanceHooks.newSkeleton = NewState;
    g_InstanceHooks.copySkeleton = CopyState;
    g_InstanceHooks.deleteSkeleton = DeleteState;
    g_InstanceHooks.skeletonImageNumber = ImageNumber;
    // Filled by position, so the order must follow the members of the struct. Rectangle and Line
    // have the same signature, and swapping them would still compile.
    g_SkeletonCollisionHooks = SkeletonCollisionHooks{BoundingBox, Point, Rectangle, Ellipse, Line, Skeletons, CollideSpriteMask};
}
