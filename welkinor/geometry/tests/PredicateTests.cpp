// Segment crossing and triangle shape from side lengths.
#include "welkinor/edit/Predicates.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

namespace {
namespace KW_LOCAL {

using Predicates = SkyModelGame;

// lines_intersect answers the crossing flag and lines_intersect2 the position along the first
// segment, so a crossing at x = 1 on a segment of length 2 gives 0.5. The ends are not treated
// alike: touching the start counts as no crossing, touching the end does.
TEST_F(Predicates, LinesIntersect) {
    struct Case {
        double x3, y3, x4, y4;
        double intersects, ua;
        const char* what;
    };
    // The first segment is always (0, 0)–(2, 0).
    const Case cases[] = {
        {1, -1, 1, 1, 1, 0.5, "crossing in the middle"},
        {0, -1, 0, 1, 0, 0, "touching the start of the first segment"},
        {2, -1, 2, 1, 1, 1, "touching its end"},
        {1, 0, 1, 5, 1, 0.5, "second segment starting on the first"},
        {1, -5, 1, 0, 1, 0.5, "second segment ending on the first"},
        {3, -1, 3, 1, 0, 0, "crossing outside the first segment"},
        {1, 1, 1, 5, 0, 0, "crossing outside the second segment"},
        {0, 1, 2, 1, 0, 0, "parallel"},
        {1, 0, 3, 0, 0, 0, "overlapping collinear"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunReal(ksc_Script_lines_intersect, {0, 0, 2, 0, c.x3, c.y3, c.x4, c.y4}), c.intersects) << c.what;
        EXPECT_EQ(RunReal(ksc_Script_lines_intersect2, {0, 0, 2, 0, c.x3, c.y3, c.x4, c.y4}), c.ua) << c.what;
    }
}

TEST_F(Predicates, TriangleShapeFromSides) {
    EXPECT_EQ(RunReal(ksc_Script_triangle_side_area, {3, 4, 5}), 6);
    struct Case {
        double a, b, c;
        double smallest, largest;
    };
    // The angles are compared exactly, so the expected 36.87 degrees includes the script's
    // rounding. For sides 1, 1, 3 the cosines come to 1.5 and −3.5, which clamp to 0 and 180
    // degrees.
    const Case cases[] = {
        {3, 4, 5, 36.869895935058594, 90},
        {5, 3, 4, 36.869895935058594, 90},
        {2, 2, 2, 60, 60},
        {1, 1, 3, 0, 180},  // cannot close: the cosines clamp
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunReal(ksc_Script_triangle_get_smallest_angle, {c.a, c.b, c.c}), c.smallest) << c.a << c.b << c.c;
        EXPECT_EQ(RunReal(ksc_Script_triangle_get_largest_angle, {c.a, c.b, c.c}), c.largest) << c.a << c.b << c.c;
    }
}

// Unlike the angles, the area does not clamp. With half perimeter 2.5 Heron's product is
// 2.5·1.5·1.5·(−0.5), which is negative, and its square root raises the runner's error.
TEST_F(Predicates, AreaOfLengthsThatCannotCloseIsAnError) {
    const int exit = CatchExit([&] { RunReal(ksc_Script_triangle_side_area, {1, 1, 3}); });
    EXPECT_NE(m_Guard->MainText().find("Cannot apply sqrt to negative number."), std::string::npos)
        << exit << " " << m_Guard->MainText();
}

}  // namespace KW_LOCAL
}  // namespace
