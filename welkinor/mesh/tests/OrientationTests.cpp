// triangle_normal, triangle_is_facing_in and point_line_distance_3d.
#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

namespace {
namespace KW_LOCAL {

// These tests pin down the sign and fallback conventions of the geometry scripts: which way a
// normal points for a given winding, what degenerate input returns, and where the closest point on
// a line is left. The normal and distance tests pass plain coordinates, while the facing test
// edits corner rows of the starting mesh.
class OrientationTest : public SkyModelGame {};

TEST_F(OrientationTest, TriangleNormalFollowsTheWinding) {
    // With A, B, C in this order, the z part of (B − A) × (C − A) is 22.2521 · (−4.9516), about
    // −110. The expected normal has z above 0.99, so it follows the opposite product, (C − A) × (B
    // − A).
    const std::vector<double> n = RunArray(ksc_Script_triangle_normal,
                                           {0, 0, 100, 22.2521, 0, 97.4928, 21.6942, -4.9516, 97.4928});
    ASSERT_EQ(n.size(), 3u);
    EXPECT_GT(n[2], 0.99);
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-12);
    const std::vector<double> m = RunArray(ksc_Script_triangle_normal,
                                           {0, 0, 100, 21.6942, -4.9516, 97.4928, 22.2521, 0, 97.4928});
    ASSERT_EQ(m.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[i], -n[i], 1e-12);
}

TEST_F(OrientationTest, DegenerateTrianglesHaveTheNormalOneZeroZero) {
    const std::initializer_list<double> cases[] = {
        {5, 5, 5, 5, 5, 5, 5, 5, 5},
        {0, 0, 0, 1, 2, 3, 2, 4, 6},
        {-10, 0, 5, -10, 0, 6, -10, 0, 7},
    };
    // Points that coincide or lie on one line span no area, and the result is then a fixed unit
    // vector, compared exactly.
    for (const auto& c : cases) EXPECT_EQ(RunArray(ksc_Script_triangle_normal, c), (std::vector<double>{1, 0, 0}));
}

TEST_F(OrientationTest, FacingIn) {
    Run(ksc_Script_model_init);
    EXPECT_EQ(RunReal(ksc_Script_triangle_is_facing_in, {0}), 1);
    // Swapping two corners turns (0, 1, 2) into (1, 0, 2), which reverses the winding and so the
    // answer.
    app::Set2(m_Self, ctl::triangle_v, 0, 0, 1);
    app::Set2(m_Self, ctl::triangle_v, 0, 1, 0);
    EXPECT_EQ(RunReal(ksc_Script_triangle_is_facing_in, {0}), 0);
    // Coincident corners.
    app::Set2(m_Self, ctl::triangle_v, 0, 1, 1);
    app::Set2(m_Self, ctl::triangle_v, 0, 2, 1);
    EXPECT_EQ(RunReal(ksc_Script_triangle_is_facing_in, {0}), 0);
}

TEST_F(OrientationTest, PointLineDistance3d) {
    struct Case {
        std::initializer_list<double> args;  // P, A, B, clamp
        double distance;
        double cx, cy, cz;  // closest point left in x0, y0, z0
    };
    // In the fourth row a true clamp would stop at A and give 5 instead of 3. With A = B both
    // clamp values measure to that point: √(2² + 3² + 11²) ≈ 11.5758.
    const Case cases[] = {
        {{5, 5, 0, 0, 0, 0, 10, 0, 0, 1}, 5, 5, 0, 0},
        {{15, 3, 4, 0, 0, 0, 10, 0, 0, 1}, 7.071068, 10, 0, 0},   // beyond B: clamped to B
        {{15, 3, 4, 0, 0, 0, 10, 0, 0, 0}, 5, 15, 0, 0},          // the infinite line
        {{-4, 0, 3, 0, 0, 0, 10, 0, 0, 0.4}, 3, -4, 0, 0},         // a clamp of 0.4 is false
        {{3, 4, 12, 1, 1, 1, 1, 1, 1, 1}, 11.5758, 1, 1, 1},       // A = B
        {{3, 4, 12, 1, 1, 1, 1, 1, 1, 0}, 11.5758, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const double d = RunReal(ksc_Script_point_line_distance_3d, c.args);
        SCOPED_TRACE(d);
        EXPECT_NEAR(d, c.distance, 1e-4);
        EXPECT_NEAR(Get(ctl::x0), c.cx, 1e-9);
        EXPECT_NEAR(Get(ctl::y0), c.cy, 1e-9);
        EXPECT_NEAR(Get(ctl::z0), c.cz, 1e-9);
    }
}

}  // namespace KW_LOCAL
}  // namespace
