// The geometric tests of the game family: a point or a rectangle in a rectangle, a triangle or
// a circle, in single precision.
#include <algorithm>
#include <cmath>

#include "sprites/GameFunctionsCommon.h"

namespace {
namespace KW_LOCAL {

// Both ends count as inside. A reversed range holds no value, since v would have to be at least
// low and at most a smaller high, and a NaN fails both comparisons.
bool Between(float v, float low, float high) { return v >= low && v <= high; }

// How many of the four corners pass the test, as 1 (all), 2 (some) or 0 (none).
template <typename Inside>
int32_t CornersInside(float x1, float y1, float x2, float y2, Inside inside) {
    // Each corner is tested once, going round the rectangle from (x1, y1), so n runs from 0 to 4
    // whichever way the corners were given.
    const int32_t n = (inside(x1, y1) ? 1 : 0) + (inside(x2, y1) ? 1 : 0) + (inside(x2, y2) ? 1 : 0) +
                      (inside(x1, y2) ? 1 : 0);
    // Note that the codes do not grow with the count: 4 corners give 1, while 1 to 3 corners give
    // 2.
    return n == 4 ? 1 : (n > 0 ? 2 : 0);
}

}  // namespace KW_LOCAL
}  // namespace

bool Geometry_PointInRectangle(float px, float py, float x1, float y1, float x2, float y2) {
    using namespace KW_LOCAL;
    return Between(px, x1, x2) && Between(py, y1, y2);
}

bool Geometry_PointInCircle(float px, float py, float cx, float cy, float r) {
    const float dx = px - cx, dy = py - cy;
    // A point exactly on the circle is inside. The root is not below 0, so a negative radius
    // contains no point and a radius of 0 contains just the centre.
    return r >= std::sqrt(dx * dx + dy * dy);
}

bool Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3) {
    // e and f are the two sides leaving the first corner, and w leads from that corner to the
    // point. The rest solves w = t * e + s * f using only dot products.
    const float ex = x2 - x1, ey = y2 - y1;
    const float fx = x3 - x1, fy = y3 - y1;
    const float wx = px - x1, wy = py - y1;
    const float ee = ex * ex + ey * ey;
    const float ef = ex * fx + ey * fy;
    const float ff = fx * fx + fy * fy;
    const float ew = ex * wx + ey * wy;
    const float fw = fx * wx + fy * wy;
    // Equals the square of the cross product of e and f, that is, of twice the triangle's area. It
    // is therefore 0 for a triangle without area, and the division below depends on the test that
    // follows.
    const float den = ee * ff - ef * ef;
    // A triangle without area (its corners on one line or on one point) contains no point.
    if (!(den != 0.0f) || !std::isfinite(den)) return false;
    const float inv = 1.0f / den;
    // s is the share of the third corner and t that of the second. For corners (0,0), (4,0), (0,4)
    // and the point (1,1): ee = ff = 16, ef = 0, ew = fw = 4, den = 256, so s = t = 64 / 256 =
    // 0.25.
    const float s = (ee * fw - ew * ef) * inv;
    const float t = (ew * ff - fw * ef) * inv;
    // The strict comparison leaves out the third side: in the same triangle the point (2,2) gives
    // s = t = 0.5, a sum of 1, and is outside.
    return s >= 0.0f && t >= 0.0f && s + t < 1.0f;
}

int32_t Geometry_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                      float dy2) {
    using namespace KW_LOCAL;
    // Unlike the point test, corners may come in either order here: both rectangles are sorted
    // into left, right, top and bottom before anything is compared.
    const float sl = std::min(sx1, sx2), sr = std::max(sx1, sx2), st = std::min(sy1, sy2), sb = std::max(sy1, sy2);
    const float dl = std::min(dx1, dx2), dr = std::max(dx1, dx2), dt = std::min(dy1, dy2), db = std::max(dy1, dy2);
    const int32_t source = CornersInside(sl, st, sr, sb, [&](float x, float y) {
        return Between(x, dl, dr) && Between(y, dt, db);
    });
    // 1 when the source lies wholly inside, shared edges and equal rectangles included, or 2 when
    // only some corners do. A 0 is not yet "apart", so the tests below go on.
    if (source != 0) return source;
    // Catches a destination with corners inside the source. Source 0..10 and destination 2..4 on
    // both axes give 2 and not 1, because it is the source that would have to be inside.
    if (CornersInside(dl, dt, dr, db, [&](float x, float y) { return Between(x, sl, sr) && Between(y, st, sb); }) != 0)
        return 2;
    // Crossing like a plus sign: no corner of either lies in the other.
    const bool destinationEdgeAcross = Between(dl, sl, sr) || Between(dr, sl, sr);
    // Example of a cross: source x 0..10, y 4..6 and destination x 4..6, y 0..10. dl = 4 lies in
    // 0..10 and st = 4 lies in 0..10, so the answer is 2 although no corner is inside.
    const bool sourceEdgeAcross = Between(st, dt, db) || Between(sb, dt, db);
    const bool sourceEdgeAcrossX = Between(sl, dl, dr) || Between(sr, dl, dr);
    const bool destinationEdgeAcrossY = Between(dt, st, sb) || Between(db, st, sb);
    // Each pair needs a hit on both axes. Rectangles that share their x range but lie at y 0..1
    // and y 5..6 pass on x, fail on y and give 0.
    return (destinationEdgeAcross && sourceEdgeAcross) || (sourceEdgeAcrossX && destinationEdgeAcrossY) ? 2 : 0;
}

int32_t Geometry_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                                     float x3, float y3) {
    return KW_LOCAL::CornersInside(sx1, sy1, sx2, sy2, [&](float x, float y) {
        // Inherits the point test's edge rule, so a corner lying on the side opposite (x1, y1)
        // counts as outside and turns a 1 into a 2.
        return Geometry_PointInTriangle(x, y, x1, y1, x2, y2, x3, y3);
    });
}

int32_t Geometry_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r) {
    // Clamping the centre to the rectangle gives the rectangle's point nearest to it; a centre
    // inside stays where it is. This expects x1 <= x2 and y1 <= y2. Centre (5,20) with the
    // rectangle 0,0..10,10 gives (5,10).
    const float nx = std::min(std::max(cx, sx1), sx2), ny = std::min(std::max(cy, sy1), sy2);
    const float r2 = r * r;
    if (r2 < (nx - cx) * (nx - cx) + (ny - cy) * (ny - cy)) return 0;
    const int32_t corners = KW_LOCAL::CornersInside(sx1, sy1, sx2, sy2, [&](float x, float y) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2;
    });
    // Past the early return the circle reaches the rectangle, so even 0 corners mean overlap. With
    // the centre (5,20) and r = 11, the nearest point is at 100 <= 121 but the nearest corners are
    // at 125, and the answer is 2.
    return corners == 1 ? 1 : 2;
}

KW_GAME_HANDLER(F_PointInRectangle) {
    float v[6];
    // The temporary GameArgs lives until the end of this statement, which is enough because Floats
    // copies the numbers into v. The other handlers below use the same pattern.
    GameArgs<6>(argc, args).Floats(v);
    GameResult(result, Geometry_PointInRectangle(v[0], v[1], v[2], v[3], v[4], v[5]) ? 1 : 0);
}

KW_GAME_HANDLER(F_PointInTriangle) {
    float v[8];
    GameArgs<8>(argc, args).Floats(v);
    GameResult(result, Geometry_PointInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1 : 0);
}

KW_GAME_HANDLER(F_PointInCircle) {
    float v[5];
    GameArgs<5>(argc, args).Floats(v);
    GameResult(result, Geometry_PointInCircle(v[0], v[1], v[2], v[3], v[4]) ? 1 : 0);
}

KW_GAME_HANDLER(F_RectangleInRectangle) {
    float v[8];
    GameArgs<8>(argc, args).Floats(v);
    GameResult(result, Geometry_RectangleInRectangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
}

KW_GAME_HANDLER(F_RectangleInTriangle) {
    float v[10];
    GameArgs<10>(argc, args).Floats(v);
    // The first four values are the rectangle and the last six the triangle's corners; the 0, 1 or
    // 2 goes to the script unchanged.
    GameResult(result, Geometry_RectangleInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]));
}

KW_GAME_HANDLER(F_RectangleInCircle) {
    float v[7];
    GameArgs<7>(argc, args).Floats(v);
    GameResult(result, Geometry_RectangleInCircle(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
}
