// The pixel tests: two transformed frames, a point, a rectangle, an ellipse and a segment.
#include <gtest/gtest.h>

#include "CollisionSprites.h"

namespace {
namespace KW_LOCAL {

// The pictures are lopsided or sparse on purpose: a wrong column, row or direction in the mapping
// lands on a clear pixel or outside the frame.
const Picture kBar = {"###"};
const Picture kDot = {"...", ".#.", "..."};
const Picture kLeftColumn = {"#...", "#...", "#..."};

// A 1 × 1 sprite without masks: every pixel of its frame is solid.
void Pixel(CSprite& s) {
    s.m_Width = 1, s.m_Height = 1;
    // The frame count must not be zero, because a sprite without frames never collides, masks or
    // not.
    s.m_FrameCount = 1;
}

TEST(PreciseCollisionTest, UnscaledFramesMeetOnSolidPixels) {
    CSprite a, b;
    GiveMasks(a, {kDot}, 1);
    GiveMasks(b, {kDot}, 1);
    // The dots are at (11, 21) and (11 + dx, 21 + dy).
    struct Case {
        int32_t dx, dy;
        bool hit;
    };
    // The frame boxes overlap in every case. Even at (2, 2) they share the pixel (12, 22), so only
    // the masks can turn a case into a miss.
    for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, -1, false}, Case{2, 2, false}}) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        // Each sprite is described by its frame, room box, position, x and y scale and angle,
        // first for a and then for b.
        EXPECT_EQ(a.PreciseCollision(0, FrameBox(a, 10, 20), 10, 20, 1, 1, 0, &b, 0, FrameBox(b, 10 + c.dx, 20 + c.dy),
                                     10 + c.dx, 20 + c.dy, 1, 1, 0),
                  c.hit);
    }
}

TEST(PreciseCollisionTest, NoFramesNeverCollide) {
    CSprite a, b;
    GiveMasks(a, {kDot}, 1);
    Pixel(b);
    // The pixel sits at (1, 1), right on the dot of a, so the missing frames are the only reason
    // for the miss.
    b.m_FrameCount = 0;
    EXPECT_FALSE(a.PreciseCollision(0, FrameBox(a, 0, 0), 0, 0, 1, 1, 0, &b, 0, {1, 1, 1, 1}, 1, 1, 1, 1, 0));
}

TEST(PreciseCollisionTest, ASingleMaskServesEveryFrame) {
    CSprite a, b;
    GiveMasks(a, {kDot}, 2);
    Pixel(b);
    EXPECT_TRUE(a.PreciseCollision(1, FrameBox(a, 0, 0), 0, 0, 1, 1, 0, &b, 0, {1, 1, 1, 1}, 1, 1, 1, 1, 0));
    // Frame -1 is out of range as well and still uses the one mask.
    EXPECT_TRUE(a.PreciseCollision(-1, FrameBox(a, 0, 0), 0, 0, 1, 1, 0, &b, 0, {1, 1, 1, 1}, 1, 1, 1, 1, 0));
    // The pixel at (0, 0) meets a clear part of the mask. This shows that frame 1 really reads the
    // shared mask and is not taken as solid.
    EXPECT_FALSE(a.PreciseCollision(1, FrameBox(a, 0, 0), 0, 0, 1, 1, 0, &b, 0, {0, 0, 0, 0}, 0, 0, 1, 1, 0));
}

TEST(PreciseCollisionTest, ScaledFramesTruncateTowardZero) {
    // xscale 2, xorigin 0: the room pixel just left of the instance (dx = -1) maps to
    // -0.5, truncated to column 0.
    CSprite a, b;
    GiveMasks(a, {kLeftColumn}, 1);
    Pixel(b);
    // The box starts at 9, one pixel left of the instance, so that the pixel under test lies
    // inside it.
    const SpriteRect boxA{9, 0, 17, 2};
    EXPECT_TRUE(a.PreciseCollision(0, boxA, 10, 0, 2, 1, 0, &b, 0, {9, 1, 9, 1}, 9, 1, 1, 1, 0));
    // Two pixels left (dx = -2, column -1) is outside the frame.
    EXPECT_FALSE(a.PreciseCollision(0, {8, 0, 17, 2}, 10, 0, 2, 1, 0, &b, 0, {8, 1, 8, 1}, 8, 1, 1, 1, 0));
}

TEST(PreciseCollisionTest, NegativeScaleMirrorsTheFrame) {
    // xscale -1, xorigin 1: dx = -1 maps to column xorigin + 1 = 2.
    CSprite a, b;
    GiveMasks(a, {{"..#."}}, 1, 1, 0);
    Pixel(b);
    EXPECT_TRUE(a.PreciseCollision(0, {7, 0, 11, 0}, 10, 0, -1, 1, 0, &b, 0, {9, 0, 9, 0}, 9, 0, 1, 1, 0));
    // On the other side dx = 1 maps to column 1 - 1 = 0, which is clear.
    EXPECT_FALSE(a.PreciseCollision(0, {7, 0, 11, 0}, 10, 0, -1, 1, 0, &b, 0, {11, 0, 11, 0}, 11, 0, 1, 1, 0));
}

TEST(PreciseCollisionTest, RotatedFramesTurnAboutTheOrigin) {
    // A bar of three pixels to the right of its origin, turned by 90 degrees: it points up.
    CSprite a, b;
    GiveMasks(a, {kBar}, 1);
    Pixel(b);
    // The box reaches 3 pixels from the origin (10, 20) on every side, so it holds the bar at both
    // angles and the mapping alone decides.
    const SpriteRect box{7, 17, 13, 23};
    // Room y grows downwards, so a bar pointing up has its third pixel, column 2, at (10, 18).
    EXPECT_TRUE(a.PreciseCollision(0, box, 10, 20, 1, 1, 90, &b, 0, {10, 18, 10, 18}, 10, 18, 1, 1, 0));
    EXPECT_FALSE(a.PreciseCollision(0, box, 10, 20, 1, 1, 90, &b, 0, {12, 20, 12, 20}, 12, 20, 1, 1, 0));
    // The same room pixel that missed at 90 degrees is column 2 of the unturned bar.
    EXPECT_TRUE(a.PreciseCollision(0, box, 10, 20, 1, 1, 0, &b, 0, {12, 20, 12, 20}, 12, 20, 1, 1, 0));
}

TEST(CollidePointTest, WithoutMasksEveryPointHits) {
    CSprite s;
    Pixel(s);
    // The box is empty and the point far away, yet the result is a hit: without masks neither is
    // looked at. A caller that needs the box respected must test it separately.
    EXPECT_TRUE(s.CollidePoint(0, {}, 0, 0, 1, 1, 0, 500, -500));
}

TEST(CollidePointTest, PointsMapIntoTheFrame) {
    CSprite s;
    GiveMasks(s, {kBar}, 1);
    struct Case {
        int32_t px, py;
        float xscale, angle;
        bool hit;
    };
    // The bar covers x 10 to 12 at y 20. With scale 2, x 15 gives 5 / 2, cut to column 2, while x
    // 16 gives column 3, past the end. With scale -1, x 8 gives -2 / -1 = column 2. Turned by 90
    // degrees, (12, 20) falls two rows away from the only row.
    for (const Case& c : {Case{12, 20, 1, 0, true}, Case{13, 20, 1, 0, false}, Case{9, 20, 1, 0, false},
                          Case{15, 20, 2, 0, true}, Case{16, 20, 2, 0, false}, Case{10, 18, 1, 90, true},
                          Case{12, 20, 1, 90, false}, Case{8, 20, -1, 0, true}}) {
        SCOPED_TRACE(::testing::Message() << c.px << "," << c.py << " scale " << c.xscale << " angle " << c.angle);
        EXPECT_EQ(s.CollidePoint(0, {}, 10, 20, c.xscale, 1, c.angle, c.px, c.py), c.hit);
    }
    CSprite none;
    // The mask is there and (10, 20) is its solid column 0, so the frame count of zero alone
    // causes the miss.
    GiveMasks(none, {kBar}, 0);
    EXPECT_FALSE(none.CollidePoint(0, {}, 10, 20, 1, 1, 0, 10, 20));
}

TEST(CollideRectangleTest, FindsASolidPixelInTheRegion) {
    CSprite s;
    GiveMasks(s, {kDot}, 1);
    const SpriteRect box = FrameBox(s, 10, 10);  // dot at (11, 11)
    // Region edges are inclusive: a region starting at (11, 11) holds the dot, and one ending at
    // (10, 10) stops just short of it.
    EXPECT_TRUE(s.CollideRectangle(0, box, 10, 10, 1, 1, 0, {11, 11, 20, 20}));
    EXPECT_FALSE(s.CollideRectangle(0, box, 10, 10, 1, 1, 0, {12, 0, 20, 20}));
    EXPECT_FALSE(s.CollideRectangle(0, box, 10, 10, 1, 1, 0, {0, 0, 10, 10}));
    // Scaled by 2 about the origin (0, 0): the dot covers (12..13, 12..13).
    const SpriteRect big{10, 10, 15, 15};
    // Pixel 13 maps to 3 / 2, cut to column 1, which is the dot. Pixel 14 maps to column 2, which
    // is clear.
    EXPECT_TRUE(s.CollideRectangle(0, big, 10, 10, 2, 2, 0, {13, 13, 20, 20}));
    EXPECT_FALSE(s.CollideRectangle(0, big, 10, 10, 2, 2, 0, {14, 14, 20, 20}));
}

TEST(CollideEllipseTest, OnlyPixelsInsideTheEllipseCount) {
    CSprite s;
    GiveMasks(s, {{"#....", ".....", ".....", ".....", "....."}}, 1);
    const SpriteRect box = FrameBox(s, 0, 0);
    // The ellipse of (0, 0, 4, 4) leaves out the corner pixel.
    EXPECT_FALSE(s.CollideEllipse(0, box, 0, 0, 1, 1, 0, {0, 0, 4, 4}));
    // The same region as a rectangle does hit, so it was the ellipse that left the corner out, not
    // the mask or the box.
    EXPECT_TRUE(s.CollideRectangle(0, box, 0, 0, 1, 1, 0, {0, 0, 4, 4}));
    // This ellipse is centred on (0, 0), the solid pixel, although most of its region lies outside
    // the frame.
    EXPECT_TRUE(s.CollideEllipse(0, box, 0, 0, 1, 1, 0, {-2, -2, 2, 2}));
}

TEST(CollideEllipseTest, AFlatEllipseTestsItsCentreColumn) {
    // Left 4, right 5: rx = 0 and the centre column is 4.
    CSprite solidAt4, solidAt5;
    GiveMasks(solidAt4, {{"....#."}}, 1);
    GiveMasks(solidAt5, {{".....#"}}, 1);
    const SpriteRect box{0, 0, 5, 0};
    EXPECT_TRUE(solidAt4.CollideEllipse(0, box, 0, 0, 1, 1, 0, {4, 0, 5, 0}));
    // Column 5 is inside the ellipse's rectangle, but with no width only the centre column is
    // tested.
    EXPECT_FALSE(solidAt5.CollideEllipse(0, box, 0, 0, 1, 1, 0, {4, 0, 5, 0}));
}

TEST(CollideLineTest, SegmentsFindSolidPixelsEitherWay) {
    CSprite s;
    GiveMasks(s, {{"..........", "..........", "..........", "..........", "..........", "..........",
                   "......#...", "..........", "..........", ".........."}},
              1);
    const SpriteRect box = FrameBox(s, 10, 0);  // solid pixel at (16, 6)
    struct Case {
        int32_t x1, y1, x2, y2;
        bool hit;
    };
    // The diagonals check the slope: from (13, 0) to (19, 12) y rises by 2 per column and is 6 at
    // x 16, a hit. Shifted by one column, the line is at y 4 there and misses. Ends at (22, 12)
    // lie beyond the box, and the vertical case has no x range to divide by. Swapping the ends
    // must not change the result.
    for (const Case& c : {Case{10, 6, 20, 6, true}, Case{20, 6, 10, 6, true}, Case{10, 5, 20, 5, false},
                          Case{10, 0, 22, 12, true}, Case{22, 12, 10, 0, true}, Case{16, 0, 16, 9, true},
                          Case{13, 0, 19, 12, true}, Case{19, 12, 13, 0, true}, Case{14, 0, 20, 12, false}}) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        EXPECT_EQ(s.CollideLine(0, box, 10, 0, 1, 1, 0, c.x1, c.y1, c.x2, c.y2), c.hit);
    }
    CSprite none;
    Pixel(none);
    // As with points, a sprite without masks reports a hit for a segment far from its empty box.
    EXPECT_TRUE(none.CollideLine(0, {}, 0, 0, 1, 1, 0, 100, 100, 200, 300));
}

}  // namespace KW_LOCAL
}  // namespace
