// The GUI layer's projection: scale from the GUI size, the maximise settings, the visible
// rectangle and the inverse matrix kept for window-to-GUI mapping.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "graphics/RoomDraw.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

// Exercises GR_SetGUI: each test writes GUI settings into g_RoomDraw, calls it, then reads back
// the visible rectangle in g_View, the view matrix or g_RoomDraw.inverseGUI. Both structures are
// globals shared between tests, so the fixture resets them before and after each one.
class RoomDrawGUI : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so without
        // this check the steps below would still run.
        if (HasFatalFailure() || IsSkipped()) return;
        View_Reset();
        View_InstallServices();
        RoomDraw_Reset();
        Start();
    }
    void TearDown() override {
        RoomDraw_Reset();
        GraphicsTest::TearDown();
        View_Reset();
    }
    // Window position (x, y) through the inverse GUI matrix, in GUI coordinates.
};

TEST_F(RoomDrawGUI, VisibleRectangleFollowsTheGUISize) {
    struct Case {
        const char* name;
        int32_t guiW, guiH;
        bool maximise;
        float maxSX, maxSY, offX, offY;
        int32_t left, top, right, bottom;
    };
    // The edges follow (0 - offset) / scale and (size - offset) / scale. A half-size GUI has scale
    // 2, so its right edge is kWidth / 2; an offset of 8 at scale 1 gives -8 and kWidth - 8. A
    // scale of zero is expected to act as 1.
    const Case cases[] = {
        {"no GUI size", -1, -1, false, 1, 1, 0, 0, 0, 0, kWidth, kHeight},
        {"half-size GUI", kWidth / 2, kHeight / 2, false, 1, 1, 0, 0, 0, 0, kWidth / 2, kHeight / 2},
        {"double-size GUI", kWidth * 2, kHeight * 2, false, 1, 1, 0, 0, 0, 0, kWidth * 2, kHeight * 2},
        {"zero GUI size is no scaling", 0, 0, false, 1, 1, 0, 0, 0, 0, kWidth, kHeight},
        {"maximise scale 2", -1, -1, true, 2, 2, 0, 0, 0, 0, kWidth / 2, kHeight / 2},
        {"maximise offset", -1, -1, true, 1, 1, 8, 4, -8, -4, kWidth - 8, kHeight - 4},
        {"maximise scale zero", -1, -1, true, 0, 0, 0, 0, 0, 0, kWidth, kHeight},
    };
    // Nothing is reset between cases, so each one must set all the GUI fields or it would inherit
    // the previous case's values.
    for (const Case& c : cases) {
        g_RoomDraw.guiWidth = c.guiW;
        g_RoomDraw.guiHeight = c.guiH;
        g_RoomDraw.guiMaximise = c.maximise;
        g_RoomDraw.guiMaxScaleX = c.maxSX;
        g_RoomDraw.guiMaxScaleY = c.maxSY;
        g_RoomDraw.guiOffsetX = c.offX;
        g_RoomDraw.guiOffsetY = c.offY;
        GR_SetGUI();
        EXPECT_EQ(g_View.visibleLeft, c.left) << c.name;
        EXPECT_EQ(g_View.visibleTop, c.top) << c.name;
        EXPECT_EQ(g_View.visibleRight, c.right) << c.name;
        EXPECT_EQ(g_View.visibleBottom, c.bottom) << c.name;
        EXPECT_TRUE(g_View.regionDirty) << c.name;
    }
}

TEST_F(RoomDrawGUI, InverseMatrixMapsTheWindowToTheGUI) {
    g_RoomDraw.guiWidth = kWidth / 2;
    g_RoomDraw.guiHeight = kHeight / 2;
    GR_SetGUI();
    const GfxMatrix view = GR_D3D_GetMatrix(MK_VIEW);
    EXPECT_FLOAT_EQ(view.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(view.m[1][1], 2.0f);
    // The translation puts the origin at the centre: GUI x 0 lands at -kWidth / 2, and GUI x
    // kWidth / 2 lands at 2 * kWidth / 2 - kWidth / 2 = kWidth / 2.
    EXPECT_FLOAT_EQ(view.m[3][0], -kWidth / 2.0f);
    EXPECT_FLOAT_EQ(view.m[3][1], -kHeight / 2.0f);
    // The inverse of the view (as the virtual keys use it): the window's right-bottom corner,
    // taken relative to the centre, maps to the GUI's right-bottom corner.
    const GfxMatrix& inv = g_RoomDraw.inverseGUI;
    EXPECT_FLOAT_EQ(inv.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(inv.m[1][1], 0.5f);
    EXPECT_FLOAT_EQ(inv.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(inv.m[3][1], 0.0f);
    EXPECT_FLOAT_EQ(inv.m[3][2], -1.0f);
    EXPECT_FLOAT_EQ(kWidth * inv.m[0][0] + inv.m[3][0], kWidth / 2.0f);
}

TEST_F(RoomDrawGUI, TheApplicationSurfaceRectangleDrivesTheScale) {
    // The scale comes from this rectangle's size over the GUI size: 32 / 16 and 24 / 12, both 2.
    g_RoomDraw.applicationSurfaceRect = [](int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
        *l = 0, *t = 0, *r = 32, *b = 24;
    };
    g_RoomDraw.guiWidth = 16;
    g_RoomDraw.guiHeight = 12;
    GR_SetGUI();
    EXPECT_FLOAT_EQ(GR_D3D_GetMatrix(MK_VIEW).m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(GR_D3D_GetMatrix(MK_VIEW).m[1][1], 2.0f);
}

}  // namespace KW_LOCAL
}  // namespace
