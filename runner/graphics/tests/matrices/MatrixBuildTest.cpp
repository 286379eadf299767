// The matrix building blocks: products, inverses, look-at, projections and rotations.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/Matrix.h"

namespace {
namespace KW_LOCAL {

// Checks the matrix builders by multiplying points and matrices and comparing the results with
// hand-worked numbers. Points are row vectors, so a translation sits in row 3 and in a product the
// left matrix acts first. Axis rotations and inversion write through the pointer they are given,
// which is why the tests keep copies or look at the argument afterwards.
void ExpectMatrixNear(const GfxMatrix& a, const GfxMatrix& b, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "[" << r << "][" << c << "]";
    }
}

void ExpectPointNear(const Vec3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

TEST(MatrixBuildTest, RotationsTurnTheAxesAsRowVectors) {
    struct Case {
        GfxMatrix m;
        Vec3 in;
        Vec3 out;
    };
    const Case cases[] = {
        {Matrix_BuildRotationZ(90), {1, 0, 0}, {0, -1, 0}},
        {Matrix_BuildRotationZ(90), {0, 1, 0}, {1, 0, 0}},
        {Matrix_BuildRotationX(90), {0, 1, 0}, {0, 0, -1}},
        {Matrix_BuildRotationY(90), {1, 0, 0}, {0, 0, 1}},
        {Matrix_BuildTranslation(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
        {Matrix_BuildScaling(2, 3, 4), {1, 1, 1}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        // The comparison happens inside a helper, so its failure line is the same for each case;
        // the traced index tells which one failed.
        SCOPED_TRACE(&c - cases);
        ExpectPointNear(Matrix_TransformPoint(c.m, c.in), c.out.x, c.out.y, c.out.z);
    }
}

// For the same sign of angle the axis builder turns the opposite way from the X, Y and Z builders.
// The axis may have any of the lengths used here, because it is scaled to length 1 first.
TEST(MatrixBuildTest, AxisRotationByTheNegatedAngleMatchesTheAxisBuilders) {
    Vec3 z{0, 0, 5};
    ExpectMatrixNear(Matrix_BuildRotationAxis(&z, -90), Matrix_BuildRotationZ(90));
    EXPECT_FLOAT_EQ(z.z, 1.0f);  // normalised in place
    Vec3 x{3, 0, 0};
    ExpectMatrixNear(Matrix_BuildRotationAxis(&x, -30), Matrix_BuildRotationX(30));
    Vec3 y{0, 1, 0};
    ExpectMatrixNear(Matrix_BuildRotationAxis(&y, -45), Matrix_BuildRotationY(45));
}

TEST(MatrixBuildTest, TheProductAppliesTheFirstMatrixFirst) {
    // The rotation takes (1, 0, 0) to (0, -1, 0), then the translation adds 10. The reverse order
    // would give (0, -11, 0).
    const GfxMatrix m = Matrix_Multiply(Matrix_BuildRotationZ(90), Matrix_BuildTranslation(10, 0, 0));
    ExpectPointNear(Matrix_TransformPoint(m, {1, 0, 0}), 10, -1, 0);
}

TEST(MatrixBuildTest, InversesUndoAndSingularMatricesStayAsTheyAre) {
    GfxMatrix m = Matrix_Multiply(Matrix_BuildRotationX(30), Matrix_BuildTranslation(4, 5, 6));
    GfxMatrix inverse = m;
    ASSERT_TRUE(Matrix_Invert(&inverse));
    ExpectMatrixNear(Matrix_Multiply(m, inverse), Matrix_Identity());
    // A zero x scale makes the determinant 0. The zero tolerance below demands that a refused
    // inversion leaves its argument unchanged.
    GfxMatrix singular = Matrix_BuildScaling(0, 1, 1);
    const GfxMatrix before = singular;
    EXPECT_FALSE(Matrix_Invert(&singular));
    ExpectMatrixNear(singular, before, 0.0f);
}

TEST(MatrixBuildTest, ProjectionsHoldTheirElements) {
    // The negative height flips y. Depth maps near to 0 and far to 1: at z = 32000, (32000 - 1) /
    // 31999 = 1.
    const GfxMatrix ortho = Matrix_BuildOrtho(640, -480, 1, 32000);
    EXPECT_FLOAT_EQ(ortho.m[0][0], 2.0f / 640);
    EXPECT_FLOAT_EQ(ortho.m[1][1], -2.0f / 480);
    EXPECT_FLOAT_EQ(ortho.m[2][2], 1.0f / 31999);
    EXPECT_FLOAT_EQ(ortho.m[3][2], 1.0f / -31999);
    EXPECT_FLOAT_EQ(ortho.m[3][3], 1.0f);
    const GfxMatrix p = Matrix_BuildPerspective(1, 0.75f, 1, 32000);
    EXPECT_FLOAT_EQ(p.m[0][0], 2.0f);
    // With m[2][3] = 1 and m[3][3] = 0 the resulting w is the view depth, which the perspective
    // divide needs.
    EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);
    // The y scale is 1 / tan(45 degrees) = 1; the aspect of 2 halves it for x.
    const GfxMatrix fov = Matrix_BuildPerspectiveFov(static_cast<float>(M_PI / 2), 2.0f, 1, 100);
    EXPECT_NEAR(fov.m[1][1], 1.0f, 1e-6);
    EXPECT_NEAR(fov.m[0][0], 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(fov.m[3][2], -100.0f / 99.0f);
}

TEST(MatrixBuildTest, LookAtPutsTheEyeAtTheOriginLookingAlongZ) {
    // The eye looks towards +z, so z = 7 is 7 + 5 = 12 ahead of it and x keeps its direction.
    const GfxMatrix view = Matrix_LookAt({10, 20, -5}, {10, 20, 0}, {0, 1, 0});
    ExpectPointNear(Matrix_TransformPoint(view, {10, 20, -5}), 0, 0, 0);
    ExpectPointNear(Matrix_TransformPoint(view, {10, 20, 7}), 0, 0, 12);
    ExpectPointNear(Matrix_TransformPoint(view, {11, 20, 0}), 1, 0, 5);
}

}  // namespace KW_LOCAL
}  // namespace
