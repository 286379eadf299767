// The geometric tests of the game family, called through the registry as scripts call them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "sprites/GameFunctions.h"
#include "sprites/tests/BuiltinCall.h"

namespace {
namespace KW_LOCAL {

// InitGameFunctions runs before each call, so the tests need no fixture and can run in any order.
// The leading :: is needed: unqualified lookup would stop at this two-argument function and not
// find the global helper. The null stands for the calling instance, which these functions do
// without.
double CallBuiltin(const char* name, std::initializer_list<double> numbers) {
    InitGameFunctions();
    return ::CallBuiltin(name, nullptr, numbers);
}

// One point and the answer for it, 1 or 0 as a real. The shape itself is written in the test's
// loop, and what is printed when the case fails.
struct PointCase {
    double px, py;
    double expected;
    const char* what;
};

TEST(Geometry, PointInRectangleKeepsTheCornersAsGiven) {
    const PointCase cases[] = {
        {5, 5, 1, "on the far corner"}, {0, 0, 1, "on the near corner"}, {5.01, 5, 0, "just beyond"},
        {2, -0.01, 0, "just above"},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(CallBuiltin("point_in_rectangle", {c.px, c.py, 0, 0, 5, 5}), c.expected) << c.what;
    // The x range runs from 10 to 0, and no number is both at least 10 and at most 0, so even the
    // middle point is outside.
    EXPECT_EQ(CallBuiltin("point_in_rectangle", {5, 5, 10, 10, 0, 0}), 0) << "corners not reordered";
}

// The expected values match the weights u = x / 10 and v = y / 10 with u >= 0, v >= 0 and u + v <
// 1. So (5, 0) gives 0.5 + 0 and is in, while (5, 5) gives exactly 1 and is out.
TEST(Geometry, PointInTriangleCornersSidesAndDegenerate) {
    // Triangle (0, 0), (10, 0), (0, 10).
    const PointCase cases[] = {
        {2, 2, 1, "inside"},
        {0, 0, 1, "first corner"},
        {10, 0, 0, "second corner"},
        {0, 10, 0, "third corner"},
        {5, 0, 1, "side from the first corner"},
        {0, 5, 1, "other side from the first corner"},
        {5, 5, 0, "side between the second and third corners"},
        {20, 20, 0, "outside"},
        {-1, 1, 0, "outside beside the first corner"},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(CallBuiltin("point_in_triangle", {c.px, c.py, 0, 0, 10, 0, 0, 10}), c.expected) << c.what;
    // A triangle without area holds nothing, not even a point on its line or on its corners.
    EXPECT_EQ(CallBuiltin("point_in_triangle", {1, 1, 0, 0, 2, 2, 4, 4}), 0) << "corners on a line";
    EXPECT_EQ(CallBuiltin("point_in_triangle", {1, 1, 1, 1, 1, 1, 1, 1}), 0) << "corners on one point";
}

// 3 and 4 give 9 + 16 = 25, exactly the radius squared, and 4.01 gives just over 25. The radius -1
// would square to 1 and let the centre in, so its sign has to count.
TEST(Geometry, PointInCircleIncludesTheRim) {
    EXPECT_EQ(CallBuiltin("point_in_circle", {3, 4, 0, 0, 5}), 1);
    EXPECT_EQ(CallBuiltin("point_in_circle", {3, 4.01, 0, 0, 5}), 0);
    EXPECT_EQ(CallBuiltin("point_in_circle", {0, 0, 0, 0, -1}), 0);
}

// b holds the second shape: four numbers for a rectangle, six for a triangle, three for a circle.
// Elements a case leaves out are zero, and each loop passes just those its shape needs.
struct RectangleCase {
    double a[4];
    double b[6];
    double expected;
    const char* what;
};

// 1 means the first rectangle lies wholly in the second, 2 that they overlap or touch, 0 that they
// are apart. The argument order matters, as the first holding the second gives 2. Reversed corners
// are accepted here, unlike in point_in_rectangle.
TEST(Geometry, RectangleInRectangle) {
    const RectangleCase cases[] = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}, 1, "itself"},
        {{8, 8, 2, 2}, {0, 0, 10, 10}, 1, "inside, corners reversed"},
        {{5, 5, 15, 15}, {0, 0, 10, 10}, 2, "overlapping corner"},
        {{0, 4, 20, 6}, {8, 0, 12, 20}, 2, "a plus sign"},
        {{-5, -5, 20, 20}, {0, 0, 10, 10}, 2, "holding the other"},
        {{11, 0, 20, 10}, {0, 0, 10, 10}, 0, "apart"},
        {{10, 10, 20, 20}, {0, 0, 10, 10}, 2, "touching at a corner"},
    };
    for (const RectangleCase& c : cases)
        EXPECT_EQ(CallBuiltin("rectangle_in_rectangle",
                              {c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]}),
                  c.expected)
            << c.what;
}

// Four corners inside give 1, some give 2, none gives 0. For 40..60 the corner (40, 40) sums to 80
// and is inside, while (60, 60) sums to 120 and is beyond the long side. A rectangle around the
// whole triangle overlaps it and still gives 0.
TEST(Geometry, RectangleInTriangleCountsTheRectanglesCorners) {
    // Triangle (0, 0), (100, 0), (0, 100).
    const RectangleCase cases[] = {
        {{1, 1, 10, 10}, {0, 0, 100, 0, 0, 100}, 1, "inside"},
        {{40, 40, 60, 60}, {0, 0, 100, 0, 0, 100}, 2, "across the long side"},
        {{200, 200, 300, 300}, {0, 0, 100, 0, 0, 100}, 0, "apart"},
        {{-10, -10, 200, 200}, {0, 0, 100, 0, 0, 100}, 0, "around the triangle: no corner inside"},
    };
    for (const RectangleCase& c : cases)
        EXPECT_EQ(CallBuiltin("rectangle_in_triangle", {c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2],
                                                        c.b[3], c.b[4], c.b[5]}),
                  c.expected)
            << c.what;
}

// For the rectangle at (6, 6) the nearest point to the centre is that corner, at 36 + 36 = 72
// against 25, so it is apart. In the last case the circle lies in the middle of the area, but the
// reversed corners still give 0.
TEST(Geometry, RectangleInCircle) {
    const RectangleCase cases[] = {
        {{-1, -1, 1, 1}, {0, 0, 5}, 1, "inside"},
        {{0, 0, 10, 10}, {0, 0, 5}, 2, "over the centre"},
        {{4, -1, 20, 1}, {0, 0, 5}, 2, "reaching in from the side"},
        {{6, 6, 10, 10}, {0, 0, 5}, 0, "beyond the rim"},
        {{10, 10, 0, 0}, {5, 5, 1}, 0, "corners not reordered"},
    };
    for (const RectangleCase& c : cases)
        EXPECT_EQ(CallBuiltin("rectangle_in_circle", {c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2]}),
                  c.expected)
            << c.what;
}

}  // namespace KW_LOCAL
}  // namespace
