// The matrix and frustum built-ins: what they compute and the errors of their checks.
#include <gtest/gtest.h>

#include <cstring>

#include "D3DFixture.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

using MatrixTest = D3DTest;

// Sixteen values row by row, with the translation in elements 12 to 14 of the last row.
std::vector<double> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

void ExpectMatrixNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    // Stops this helper before the loop could read past a shorter result, such as the empty array
    // left by a call that failed.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "element " << i;
}

TEST_F(MatrixTest, BuildPlacesRotatesAndScales) {
    std::vector<double> moved = Identity();
    moved[12] = 1, moved[13] = 2, moved[14] = 3;
    ExpectMatrixNear(Call("matrix_build", {1, 2, 3, 0, 0, 0, 1, 1, 1}).array, moved);

    const std::vector<double> x90 = Call("matrix_build", {0, 0, 0, 90, 0, 0, 1, 1, 1}).array;
    ASSERT_EQ(x90.size(), 16u);
    // Element 6 is row 1, column 2. With row vectors, a quarter turn about x therefore takes (0,
    // 1, 0) to (0, 0, -1), which pins down the direction of rotation as well as its size.
    EXPECT_NEAR(x90[6], -1.0, 1e-6);
    EXPECT_NEAR(x90[5], 0.0, 1e-6);
    // Scales multiply the columns.
    const std::vector<double> scaled = Call("matrix_build", {0, 0, 0, 0, 0, 0, 2, 3, 4}).array;
    EXPECT_EQ(scaled[0], 2.0);
    EXPECT_EQ(scaled[5], 3.0);
    EXPECT_EQ(scaled[10], 4.0);
}

TEST_F(MatrixTest, MultiplyingByTheIdentityGivesTheMatrixBack) {
    // Moves, rotates and scales unevenly, so a swapped row or column would show. Both orders are
    // tried because matrix multiplication is not commutative in general.
    const std::vector<double> m = Call("matrix_build", {5, -6, 7, 30, 40, 50, 1, 2, 3}).array;
    ExpectMatrixNear(Call("matrix_multiply", {Identity(), m}).array, m);
    ExpectMatrixNear(Call("matrix_multiply", {m, Identity()}).array, m);
}

TEST_F(MatrixTest, SetAndGetGoThroughTheMatrixStore) {
    const std::vector<double> m = Call("matrix_build", {5, -6, 7, 0, 0, 90, 1, 1, 1}).array;
    Call("matrix_set", {MK_WORLD, m});
    ExpectMatrixNear(Call("matrix_get", {MK_WORLD}).array, m);
    // Replaces the world matrix set above, so reading the translation back shows that both
    // built-ins use the same store.
    Call("d3d_transform_set_translation", {1, 2, 3});
    const std::vector<double> world = Call("matrix_get", {2.9}).array;   // the kind is truncated
    EXPECT_EQ(world[12], 1.0);
    EXPECT_EQ(world[14], 3.0);
    // The projection handed over carries the half-pixel shift.
    Call("matrix_set", {MK_PROJECTION, Identity()});
    const std::vector<double> projection = Call("matrix_get", {MK_PROJECTION}).array;
    // Clip space is 2 units wide, so one pixel is 2 / width and half a pixel 1 / width. On the 64
    // x 48 buffer the identity gains -1/64 in x and +1/48 in y; the signs differ because y points
    // up in clip space.
    EXPECT_FLOAT_EQ(projection[12], -1.0f / kWidth);
    EXPECT_FLOAT_EQ(projection[13], 1.0f / kHeight);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MatrixTest, CheckedBuiltinsReportFatalErrors) {
    // One element short of a 4 x 4 matrix; the case with 17 covers one too many.
    const std::vector<double> fifteen(15, 0.0);
    const struct {
        const char* name;
        std::vector<A> args;
        const char* message;
    } cases[] = {
        {"matrix_get", {3}, "Illegal matrix type"},
        {"matrix_get", {-1}, "Illegal matrix type"},
        {"matrix_get", {"0"}, "Illegal argument type"},
        {"matrix_get", {}, "Illegal argument count"},
        {"matrix_set", {0, fifteen}, "Illegal matrix"},
        {"matrix_set", {0, std::vector<double>(17, 0.0)}, "Illegal matrix"},
        {"matrix_set", {0, 5}, "Illegal argument type"},
        {"matrix_set", {7, Identity()}, "Illegal matrix type"},
        {"matrix_set", {0}, "Illegal argument count"},
        {"matrix_build", {0, 0, 0, 0, 0, 0, 1, 1}, "Illegal argument count or type"},
        {"matrix_build", {0, 0, 0, 0, "0", 0, 1, 1, 1}, "Illegal argument type"},
        {"matrix_multiply", {Identity(), fifteen}, "Illegal matrix"},
        {"matrix_multiply", {Identity(), 1}, "Illegal argument type"},
        {"matrix_multiply", {Identity()}, "Illegal argument count"},
        {"d3d_transform_vertex", {1, 2}, "Illegal argument count or type"},
        {"d3d_transform_vertex", {1, 2, "3"}, "Illegal argument type"},
        {"frustum_build", {1}, "Illegal argument count or type"},
        {"frustum_test_sphere", {1, 2, 3}, "Illegal argument count"},
        {"frustum_test_sphere", {"1", 2, 3, 4}, "Illegal argument type"},
    };
    // Taken before the cases run, for the comparison at the end of the test.
    const GfxMatrix view = GR_D3D_GetMatrix(MK_VIEW);
    for (const auto& c : cases) {
        const Outcome outcome = Call(c.name, c.args);
        EXPECT_TRUE(outcome.fatal) << c.name << " " << c.message;
        // A refused call must not leave a half-built result behind.
        EXPECT_TRUE(outcome.leftAsGiven) << c.name << " " << c.message;
        // Reading the errors also clears them, so each case is checked against its own single
        // message.
        EXPECT_EQ(Errors(), (std::vector<Reported>{{c.message, true}})) << c.name;
    }
    // Nothing was set by a refused matrix_set.
    EXPECT_EQ(std::memcmp(&view, &g_View.store[MK_VIEW], sizeof(view)), 0);
}

TEST_F(MatrixTest, SpheresTestAgainstTheFrustum) {
    // Before any build every sphere is inside.
    EXPECT_EQ(CallReal("frustum_test_sphere", {1e9, -1e9, 1e9, 0}), 1.0);
    // A camera at the origin looking along z with a 90 degree field of view.
    Call("d3d_set_projection_ext", {0, 0, 0, 0, 0, 1, 0, 1, 0, 90, 1, 1, 100});
    // The spheres are tested against the planes of the last build, so this has to follow the
    // projection call.
    EXPECT_EQ(CallReal("frustum_build"), 0.0);
    const struct {
        // The radius decides the borderline cases. At z = 50 the 90 degree view reaches x = 50, so
        // a centre at x = 60 lies 10 / sqrt(2), about 7.07, outside the side plane: radius 1
        // misses and radius 10 touches. Likewise a centre at z = 200 is 100 beyond the far plane,
        // which radius 150 spans and radius 1 does not.
        double x, y, z, r, inside;
    } cases[] = {
        {0, 0, 50, 1, 1},      // in the middle
        {0, 0, -5, 1, 0},      // behind the camera
        {0, 0, 200, 1, 0},     // beyond the far plane
        {0, 0, 200, 150, 1},   // reaching back into it
        {60, 0, 50, 1, 0},     // off to the side
        {60, 0, 50, 10, 1},    // near enough to the side plane
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallReal("frustum_test_sphere", {c.x, c.y, c.z, c.r}), c.inside) << c.x << " " << c.z << " " << c.r;
    }
}

}  // namespace KW_LOCAL
}  // namespace
