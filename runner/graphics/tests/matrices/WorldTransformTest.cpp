// World transforms and the world-matrix stack, as the device and the batch see them.
#include <gtest/gtest.h>

#include "Graphics2DFixture.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

// Drives the current world matrix through the Set and Add transform calls and the matrix stack,
// then observes it by transforming points, reading it back from the device and drawing. Set calls
// replace the world, Add calls append to it, and the stack saves and restores it. Points show
// which matrix is current: a translation by n takes the origin to x = n, so the stack tests can
// tell entries apart.
class WorldTransformTest : public Graphics2DTest {
protected:
    // The transform overwrites its arguments; they are by-value copies here, so callers can pass
    // literals.
    static void ExpectTransformed(float x, float y, float z, float ex, float ey, float ez) {
        GR_TransformPoint(&x, &y, &z);
        EXPECT_NEAR(x, ex, 1e-5f);
        EXPECT_NEAR(y, ey, 1e-5f);
        EXPECT_NEAR(z, ez, 1e-5f);
    }
    static void ExpectSameMatrix(const GfxMatrix& a, const GfxMatrix& b) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-6f) << r << "," << c;
        }
    }
};

TEST_F(WorldTransformTest, RotationAboutZMapsXToMinusY) {
    GR_Transform_SetRotationZ(90);
    ExpectTransformed(1, 0, 0, 0, -1, 0);
    // Added transforms apply after the existing one.
    GR_Transform_AddTranslation(5, 0, 0);
    ExpectTransformed(1, 0, 0, 5, -1, 0);
    GR_Transform_AddScaling(2, 2, 2);
    ExpectTransformed(1, 0, 0, 10, -2, 0);
    GR_Transform_SetIdentity();
    ExpectTransformed(1, 2, 3, 1, 2, 3);
}

TEST_F(WorldTransformTest, AxisRotationTurnsLikeTheAxisRotations) {
    GR_Transform_SetRotationAxis(0, 0, 1, 90);
    // Copied before the next Set call replaces the world matrix.
    const GfxMatrix axis = GR_D3D_GetMatrix(MK_WORLD);
    GR_Transform_SetRotationZ(90);
    ExpectSameMatrix(axis, GR_D3D_GetMatrix(MK_WORLD));
    GR_Transform_SetTranslation(1, 0, 0);
    // The origin first moves to (1, 0, 0), then turns to (0, -1, 0). The axis of length 2 must not
    // stretch the result.
    GR_Transform_AddRotationAxis(0, 0, 2, 90);
    ExpectTransformed(0, 0, 0, 0, -1, 0);
}

TEST_F(WorldTransformTest, TheWorldReachesTheDeviceAndTheProducts) {
    GR_Transform_SetTranslation(3, 4, 5);
    GfxMatrix device{};
    ASSERT_TRUE(g_pGfxDevice->GetTransform(GFX_TS_WORLD, &device));
    ExpectSameMatrix(device, GR_D3D_GetMatrix(MK_WORLD));
    // Changing the world alone must also refresh the products stored in the block, not just the
    // world entry.
    const GfxMatrix* block = GR_GetMatrixBlock();
    ExpectSameMatrix(block[kMatrixWorldView], Matrix_Multiply(block[MK_WORLD], block[MK_VIEW]));
    ExpectSameMatrix(block[kMatrixWorldViewProjection],
                     Matrix_Multiply(block[kMatrixWorldView], block[MK_PROJECTION]));
}

TEST_F(WorldTransformTest, FiftyOnePushesFitAndTheFiftySecondFails) {
    EXPECT_TRUE(MatrixStack_IsEmpty());
    // Entry i holds translation i, so the last accepted push is 50, at index 50.
    for (int i = 0; i < 51; ++i) {
        GR_Transform_SetTranslation(static_cast<float>(i), 0, 0);
        ASSERT_TRUE(MatrixStack_Push()) << i;
    }
    // Makes the current world differ from the top entry, so that reading the top visibly changes
    // it.
    GR_Transform_SetTranslation(99, 0, 0);
    EXPECT_FALSE(MatrixStack_Push());
    EXPECT_EQ(g_View.stackTop, 50);
    // The top is the last pushed (50), not the refused 99.
    ASSERT_TRUE(MatrixStack_Top());
    ExpectTransformed(0, 0, 0, 50, 0, 0);
    EXPECT_EQ(g_View.stackTop, 50);
    ASSERT_TRUE(MatrixStack_Pop());
    ExpectTransformed(0, 0, 0, 50, 0, 0);
    // Pop has loaded and removed 50; Discard drops 49 without loading it, so the next Pop yields
    // 48.
    ASSERT_TRUE(MatrixStack_Discard());
    ASSERT_TRUE(MatrixStack_Pop());
    ExpectTransformed(0, 0, 0, 48, 0, 0);
    MatrixStack_Clear();
    EXPECT_TRUE(MatrixStack_IsEmpty());
}

TEST_F(WorldTransformTest, AnEmptyStackRefusesAndLeavesTheWorld) {
    GR_Transform_SetTranslation(7, 0, 0);
    EXPECT_FALSE(MatrixStack_Pop());
    EXPECT_FALSE(MatrixStack_Top());
    EXPECT_FALSE(MatrixStack_Discard());
    // A refused call must not load a stale or identity matrix: the translation by 7 is still in
    // place.
    ExpectTransformed(0, 0, 0, 7, 0, 0);
}

TEST_F(WorldTransformTest, PopMarksTheVisibleRegionAndTopDoesNot) {
    ASSERT_TRUE(MatrixStack_Push());
    // Clears the mark first, since one left from earlier would hide whether Top or Pop sets it.
    GR_UpdateVisibleRegion();
    EXPECT_FALSE(g_View.regionDirty);
    ASSERT_TRUE(MatrixStack_Top());
    EXPECT_FALSE(g_View.regionDirty);
    ASSERT_TRUE(MatrixStack_Pop());
    EXPECT_TRUE(g_View.regionDirty);
}

TEST_F(WorldTransformTest, AMovedWorldDrawsMovedPixels) {
    BeginFrame(0xFF000000u);
    GR_Transform_SetTranslation(20, 10, 0);
    BatchRect(0, 0, 4, 4, 0xFFFFFFFFu);
    // The 4 x 4 rectangle now covers x 20 to 24 and y 10 to 14, so (21, 11) is inside and (1, 1),
    // where it would lie unmoved, keeps the background.
    EXPECT_EQ(Pixel(21, 11), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
    GR_Transform_SetIdentity();
}

}  // namespace KW_LOCAL
}  // namespace
