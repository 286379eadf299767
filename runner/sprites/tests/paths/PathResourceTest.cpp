// The path record: straight and smooth polylines, lengths and time, positions along the path,
// the editing operations and their clamps.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "sprites/Path.h"

namespace {
namespace KW_LOCAL {

// Builds small paths from a few control points and checks the internal polyline, length, time and
// positions derived from them. Internal strips the polyline to position and speed, ExpectPoints
// compares it with a hand-computed list, and ExpectPosition samples a path at a fraction t of its
// length. The tests share no state, since each makes its own PathResource. They read results
// straight after an edit without asking for a recompute, so every setter and editing call they use
// has to leave the derived data current.
struct Point3 {
    float x, y, speed;
};

// Drops the accumulated length of each internal point; tests that need it read InternalPoints
// directly.
std::vector<Point3> Internal(const PathResource& p) {
    std::vector<Point3> out;
    for (const PathInternalPoint& q : p.InternalPoints()) out.push_back({q.x, q.y, q.speed});
    return out;
}

void ExpectPoints(const std::vector<Point3>& got, const std::vector<Point3>& want) {
    // A size mismatch returns from this helper only, before got is indexed past its end; the
    // calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(got[i].y, want[i].y) << i;
        EXPECT_FLOAT_EQ(got[i].speed, want[i].speed) << i;
    }
}

void ExpectPosition(const PathResource& p, float t, float x, float y, float speed) {
    // Left uninitialised on purpose: GetPosition has to write all three, even for a path without
    // points.
    float gx, gy, gs;
    p.GetPosition(t, &gx, &gy, &gs);
    EXPECT_FLOAT_EQ(gx, x) << "t " << t;
    EXPECT_FLOAT_EQ(gy, y) << "t " << t;
    EXPECT_FLOAT_EQ(gs, speed) << "t " << t;
}

TEST(PathResource, ANewPathIsEmptyStraightAndClosed) {
    PathResource p;
    EXPECT_EQ(p.GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_TRUE(p.GetClosed());
    EXPECT_EQ(p.GetPrecision(), 4);
    EXPECT_EQ(p.GetLength(), 0.0f);
    // With nothing to sample, the position is the origin and the speed is the neutral 100.
    ExpectPosition(p, 0.5f, 0, 0, 100);
}

TEST(PathResource, AStraightPathIsItsControlPointsAndReturnsWhenClosed) {
    PathResource p;
    p.AddPoint(0, 0, 100);   // A
    p.AddPoint(30, 0, 100);  // B
    p.AddPoint(30, 40, 50);  // C
    // Closing repeats A as a fourth point, so the 50-pixel diagonal from C counts towards the
    // length: 120 in all.
    ExpectPoints(Internal(p), {{0, 0, 100}, {30, 0, 100}, {30, 40, 50}, {0, 0, 100}});
    EXPECT_FLOAT_EQ(p.GetLength(), 30 + 40 + 50);
    p.SetClosed(false);
    ExpectPoints(Internal(p), {{0, 0, 100}, {30, 0, 100}, {30, 40, 50}});
    EXPECT_FLOAT_EQ(p.GetLength(), 70);
    // The length held by a point is the distance from the start up to it, so the last one equals
    // the length of the path.
    EXPECT_FLOAT_EQ(p.InternalPoints()[2].length, 70);
    // Each segment takes its length divided by the mean of its end speeds over 100: 30 / 1 for A
    // to B, then 40 / 0.75 for B to C, as (100 + 50) / 2 is 75.
    EXPECT_FLOAT_EQ(p.GetTime(), 30 / 1.0f + 40 / 0.75f);
}

TEST(PathResource, PositionsAlongAnOpenTwoPointPath) {
    PathResource p;
    p.SetClosed(false);
    p.AddPoint(0, 0, 100);
    p.AddPoint(100, 0, 50);
    struct Case {
        float t, x, speed;
    };
    // t outside 0..1 is clamped to the nearer end. Inside, position and speed are both linear: at
    // 0.25, x is 25 and the speed is 100 - 0.25 * 50 = 87.5.
    for (const Case& c : {Case{0.5f, 50, 75}, Case{-1, 0, 100}, Case{0, 0, 100}, Case{2, 100, 50}, Case{1, 100, 50},
                          Case{0.25f, 25, 87.5f}})
        ExpectPosition(p, c.t, c.x, 0, c.speed);
    EXPECT_FLOAT_EQ(p.GetTime(), 100 / 0.75f);
}

TEST(PathResource, PointsAppendedOneByOneMatchTheWholeRecompute) {
    // The planners append to open straight paths one point at a time.
    PathResource grown, whole;
    grown.SetClosed(false);
    // Uneven segments and speeds falling from 100 to 81 give sums that round, so a different order
    // of additions could show in the exact comparisons below.
    for (int i = 0; i < 20; ++i) grown.AddPoint(std::sin(i * 0.7f) * 40, i * 3.3f, 100 - i);
    whole.SetClosed(false);
    whole.Assign(grown);
    whole.SetPrecision(4);  // forces the full recompute
    ASSERT_EQ(grown.InternalPoints().size(), whole.InternalPoints().size());
    for (size_t i = 0; i < whole.InternalPoints().size(); ++i)
        EXPECT_EQ(grown.InternalPoints()[i].length, whole.InternalPoints()[i].length) << i;
    // Exact equality, not EXPECT_FLOAT_EQ: appending has to accumulate the same rounding as the
    // full recompute.
    EXPECT_EQ(grown.GetLength(), whole.GetLength());
    EXPECT_EQ(grown.GetTime(), whole.GetTime());
}

// A smooth path through the points, all at speed 100.
void MakeSmooth(PathResource& p, bool closed, int32_t precision, std::initializer_list<std::pair<float, float>> points) {
    p.SetKind(PATH_KIND_SMOOTH);
    p.SetClosed(closed);
    p.SetPrecision(precision);
    for (auto [x, y] : points) p.AddPoint(x, y, 100);
}

TEST(PathResource, SmoothPathsCurveThroughMidpoints) {
    PathResource p;
    MakeSmooth(p, false, 0, {{0, 0}, {100, 0}, {100, 100}});
    // Precision 0 keeps only the ends.
    ExpectPoints(Internal(p), {{0, 0, 100}, {100, 100, 100}});

    // Precision 1: one piece (50, 0)-(100, 0)-(100, 50) adds its middle (87.5, 12.5).
    p.SetPrecision(1);
    // The middle is a quarter of each end plus half of the corner: x = 12.5 + 50 + 25 = 87.5 and y
    // = 0 + 0 + 12.5.
    ExpectPoints(Internal(p), {{0, 0, 100}, {87.5f, 12.5f, 100}, {100, 100, 100}});
    // Legs of 4 pixels or less are not divided further: a small corner gives only its middle.
    PathResource small;
    // The piece runs (2, 0)-(4, 0)-(4, 2), with legs of 2, so even precision 8 stops after the
    // first middle (3.5, 0.5).
    MakeSmooth(small, false, 8, {{0, 0}, {4, 0}, {4, 4}});
    ExpectPoints(Internal(small), {{0, 0, 100}, {3.5f, 0.5f, 100}, {4, 4, 100}});
    // A long leg divides on both sides: 2^d − 1 points at depth d.
    p.SetPrecision(3);
    // The two ends plus 2^3 - 1 = 7 points for the single corner.
    EXPECT_EQ(p.InternalPoints().size(), 2u + 7u);
}

TEST(PathResource, AClosedSmoothPathEndsWhereItStarts) {
    PathResource p;
    MakeSmooth(p, true, 0, {{0, 0}, {100, 0}, {100, 100}});
    // Precision 0 emits nothing per piece: no internal points at all.
    EXPECT_TRUE(p.InternalPoints().empty());
    p.SetPrecision(1);
    const std::vector<Point3> got = Internal(p);
    // Three control points give three pieces with one middle each, and the first middle is
    // repeated to close the loop.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_FLOAT_EQ(got.front().x, got.back().x);
    EXPECT_FLOAT_EQ(got.front().y, got.back().y);
    // The first piece turns at B: (50, 0)-(100, 0)-(100, 50).
    EXPECT_FLOAT_EQ(got[0].x, 87.5f);
    EXPECT_FLOAT_EQ(got[0].y, 12.5f);
}

TEST(PathResource, SettersClampAndEditsKeepThePolylineCurrent) {
    PathResource p;
    // The setter clamps to 0..8, a tighter limit than the 16 a loaded path may carry.
    p.SetPrecision(12);
    EXPECT_EQ(p.GetPrecision(), 8);
    p.SetPrecision(-3);
    EXPECT_EQ(p.GetPrecision(), 0);
    // An unknown kind falls back to straight rather than being kept or refused.
    for (int32_t kind : {5, -1}) {
        p.SetKind(kind);
        EXPECT_EQ(p.GetKind(), PATH_KIND_STRAIGHT) << kind;
    }
    p.SetClosed(false);
    p.AddPoint(0, 0, 100);
    p.AddPoint(10, 0, 100);
    p.InsertPoint(1, 10, 10, 100);  // (0,0) (10,10) (10,0)
    p.InsertPoint(9, 0, 0, 100);    // outside 0..count: nothing
    ASSERT_EQ(p.GetPointCount(), 3);
    EXPECT_FLOAT_EQ(p.GetLength(), std::sqrt(200.0f) + 10);
    // The middle point moves to (0, 10), which swaps the two leg lengths; deleting index 7 of
    // three points does nothing.
    p.ChangePoint(1, 0, 10, 100);
    p.DeletePoint(7);
    EXPECT_FLOAT_EQ(p.GetLength(), 10 + std::sqrt(200.0f));
    p.Reverse();
    EXPECT_FLOAT_EQ(PathPoint_Get(&p, 0).x, 10);
    p.Shift(5, -5);
    EXPECT_FLOAT_EQ(PathPoint_Get(&p, 0).x, 15);
    EXPECT_FLOAT_EQ(PathPoint_Get(&p, 0).y, -5);
    // One past the last point yields a stand-alone point with speed 1, so callers get a valid
    // reference instead of a null.
    const PathPoint& none = PathPoint_Get(&p, 3);
    EXPECT_EQ(none.speed, 1.0f);
    // Source and destination are the same path, so the copy has to stop at the original three
    // points and not chase the growing list.
    p.Append(&p);
    EXPECT_EQ(p.GetPointCount(), 6);
    EXPECT_FLOAT_EQ(p.InternalPoints().back().x, PathPoint_Get(&p, 5).x);
}

TEST(PathResource, TransformsTurnAboutTheCentreOfTheControlPoints) {
    PathResource p;
    p.SetClosed(false);
    p.AddPoint(0, 0, 100);
    p.AddPoint(20, 10, 100);  // centre (10, 5)
    float cx, cy;
    p.GetCentre(&cx, &cy);
    EXPECT_FLOAT_EQ(cx, 10);
    EXPECT_FLOAT_EQ(cy, 5);
    // Point 0 starts at (0, 0). Mirror takes x to 20 and Flip takes y to 10; Rescale then doubles
    // dx from 10 to 20 and halves dy from 5 to 2.5. The centre stays at (10, 5) throughout.
    p.Mirror();
    EXPECT_FLOAT_EQ(PathPoint_Get(&p, 0).x, 20);
    p.Flip();
    EXPECT_FLOAT_EQ(PathPoint_Get(&p, 0).y, 10);
    p.Rescale(2, 0.5f);
    EXPECT_FLOAT_EQ(PathPoint_Get(&p, 0).x, 30);
    EXPECT_FLOAT_EQ(PathPoint_Get(&p, 0).y, 7.5f);
    // A quarter turn: (dx, dy) = (20, 2.5) becomes (2.5, -20) about (10, 5).
    p.Rotate(90);
    // A tolerance, because the sine and cosine of a quarter turn are not exact in floating point.
    EXPECT_NEAR(PathPoint_Get(&p, 0).x, 12.5f, 1e-4);
    EXPECT_NEAR(PathPoint_Get(&p, 0).y, -15, 1e-4);
    PathResource empty;
    // cx and cy still hold 10 and 5 here, so the zeros show that an empty path writes both.
    empty.GetCentre(&cx, &cy);
    EXPECT_EQ(cx, 0.0f);
    EXPECT_EQ(cy, 0.0f);
}

}  // namespace KW_LOCAL
}  // namespace
