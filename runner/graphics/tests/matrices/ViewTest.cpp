// Views and projections: the matrices they set, the half-pixel shift, the visible
// rectangle and the visible region.
#include <gtest/gtest.h>

#include "Graphics2DFixture.h"
#include "graphics/RenderStateCache.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

class ViewTest : public Graphics2DTest {};

TEST_F(ViewTest, TheVisibleRectangleOfAViewIsItsBox) {
    struct Case {
        float x, y, w, h, angle;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {0, 0, 640, 480, 0, 0, 0, 640, 480},            // -0.999 truncates to 0
        {10, 20, 100, 50, 0.0005f, 9, 19, 110, 70},      // below the threshold: unrotated
        // 480 wide, 640 high, same centre: cos 90 degrees is a hair above 0 in single
        // precision, which makes the box a hair wider and its left edge truncate to 79.
        {0, 0, 640, 480, 90, 79, -80, 560, 560},
        {-10.5f, -3, 20, 20, 0, -11, -3, 10, 17},
    };
    for (const Case& c : cases) {
        GR_ComputeVisibleRect(c.x, c.y, c.w, c.h, c.angle);
        EXPECT_EQ(g_View.visibleLeft, c.left) << c.x << " " << c.angle;
        EXPECT_EQ(g_View.visibleTop, c.top) << c.x << " " << c.angle;
        EXPECT_EQ(g_View.visibleRight, c.right) << c.x << " " << c.angle;
        EXPECT_EQ(g_View.visibleBottom, c.bottom) << c.x << " " << c.angle;
    }
}

TEST_F(ViewTest, TheRegionIsTheVisibleRectangleUnderTheInverseWorld) {
    GR_SetVisibleRect(0, 0, 100, 50);
    GR_Transform_SetTranslation(10, 20, 0);
    GR_UpdateVisibleRegion();
    EXPECT_EQ(g_View.regionMinX, -10);
    EXPECT_EQ(g_View.regionMinY, -20);
    EXPECT_EQ(g_View.regionMaxX, 90);
    EXPECT_EQ(g_View.regionMaxY, 30);
    // A singular world (zero scale) is used as it is.
    GR_Transform_SetScaling(0, 2, 1);
    GR_UpdateVisibleRegion();
    EXPECT_EQ(g_View.regionMinX, 0);
    EXPECT_EQ(g_View.regionMaxX, 0);
    EXPECT_EQ(g_View.regionMinY, 0);
    EXPECT_EQ(g_View.regionMaxY, 100);
    // Nothing is recomputed until something marks it.
    GR_SetVisibleRect(0, 0, 10, 10);
    g_View.regionDirty = false;
    GR_UpdateVisibleRegion();
    EXPECT_EQ(g_View.regionMaxY, 100);
}

TEST_F(ViewTest, EachProjectionCopyIsShiftedByHalfAPixelOnce) {
    GfxMatrix m = Matrix_BuildOrtho(64, -48, 1, 32000);
    GR_D3D_SetMatrix(MK_PROJECTION, m);
    GR_D3D_SetMatrix(MK_PROJECTION, m);
    const GfxMatrix stored = GR_D3D_GetMatrix(MK_PROJECTION);
    EXPECT_FLOAT_EQ(stored.m[3][0], -1.0f / kWidth);
    EXPECT_FLOAT_EQ(stored.m[3][1], 1.0f / kHeight);
    g_View.halfPixel = false;
    GR_D3D_SetMatrix(MK_PROJECTION, m);
    EXPECT_FLOAT_EQ(GR_D3D_GetMatrix(MK_PROJECTION).m[3][0], 0.0f);
    g_View.halfPixel = true;
}

TEST_F(ViewTest, TheTwoDViewMapsTheRectangleOntoTheScreen) {
    GR_SetView(100, 200, 64, 48, 0);
    EXPECT_TRUE(g_Projection.orthographic);
    EXPECT_FLOAT_EQ(g_Projection.farPlane, 32000.0f);
    const GfxMatrix* block = GR_GetMatrixBlock();
    // The top-left corner of the room rectangle lands on clip (-1, 1), shifted half a pixel.
    const GfxMatrix vp = Matrix_Multiply(block[MK_VIEW], block[MK_PROJECTION]);
    const Vec3 corner = Matrix_TransformPoint(vp, {100, 200, 0});
    EXPECT_NEAR(corner.x, -1.0f - 1.0f / kWidth, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f + 1.0f / kHeight, 1e-5f);
    EXPECT_EQ(g_View.visibleLeft, 99);
    EXPECT_EQ(g_View.visibleRight, 164);
    // Drawing at the room position lights the screen's corner.
    BeginFrame(0xFF000000u);
    GR_SetView(100, 200, 64, 48, 0);
    BatchRect(100, 200, 102, 202, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(2, 2), 0xFF000000u);
}

TEST_F(ViewTest, ProjectionOperationsSetTheirFlags) {
    GR_SetProjectionOrtho(0, 0, 64, 48, 0);
    EXPECT_TRUE(g_View.scriptOrthographic);
    EXPECT_TRUE(g_Projection.orthographic);
    GR_SetView(0, 0, 64, 48, 0);
    EXPECT_TRUE(g_View.scriptOrthographic);  // a view leaves the flag alone
    GR_SetProjectionPerspective(0, 0, 64, 48, 0);
    EXPECT_FALSE(g_View.scriptOrthographic);
    EXPECT_FALSE(g_Projection.orthographic);
    GR_SetProjectionOrtho(0, 0, 64, 48, 0);
    GR_SetProjectionExt(0, 0, -10, 0, 0, 0, 0, 1, 0, 60, 1.5f, 2, 500);
    EXPECT_FALSE(g_View.scriptOrthographic);
    EXPECT_FLOAT_EQ(g_Projection.nearPlane, 2.0f);
    EXPECT_FLOAT_EQ(g_Projection.farPlane, 500.0f);
    // The 3-D view of a rectangle shows exactly the rectangle in the plane z = 0 (the
    // bottom-right corner of the rectangle at a corner of the screen).
    GR_SetProjectionPerspective(0, 0, 64, 48, 0);
    const GfxMatrix* block = GR_GetMatrixBlock();
    const GfxMatrix vp = Matrix_Multiply(block[MK_VIEW], block[MK_PROJECTION]);
    const Vec3 corner = Matrix_TransformPoint(vp, {64, 48, 0});
    const float w = 64 * vp.m[0][3] + 48 * vp.m[1][3] + vp.m[3][3];
    EXPECT_NEAR(w, 64.0f, 1e-3f);  // the eye stands w in front of the plane
    EXPECT_NEAR(corner.x / w, 1.0f, 1e-3f);
    EXPECT_NEAR(corner.y / w, 1.0f, 1e-3f);  // no flip of y: the perspective view's y points up
}

TEST_F(ViewTest, TheShaderHookReceivesTheFiveMatrices) {
    static int calls = 0;
    static const GfxMatrix* seen = nullptr;
    g_ShaderMatricesHook = [](const GfxMatrix* five) {
        ++calls;
        seen = five;
    };
    GR_Transform_SetTranslation(1, 2, 3);
    g_ShaderMatricesHook = nullptr;
    EXPECT_EQ(calls, 1);
    ASSERT_NE(seen, nullptr);
    EXPECT_FLOAT_EQ(seen[MK_WORLD].m[3][2], 3.0f);
}

}  // namespace KW_LOCAL
}  // namespace
