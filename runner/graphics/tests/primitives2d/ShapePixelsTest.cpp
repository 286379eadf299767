// Which pixels the shapes light, read back from the framebuffer, and how they blend.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Graphics2DFixture.h"
#include "graphics/Primitives2D.h"

namespace {
namespace KW_LOCAL {

// Each test starts in an open frame, drawing opaque white on black, so a pixel that is not opaque
// black was lit by the shape.
class ShapePixelsTest : public Graphics2DTest {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        BeginFrame(0xFF000000u);
        GR_SetColour(0xFFFFFFu);
    }
    using PixelSet = std::set<std::pair<int32_t, int32_t>>;
    // A set makes the order of the pixels irrelevant, so comparing it with Box finds missing and
    // extra pixels alike.
    PixelSet Lit() {
        const auto lit = PixelsNot(0xFF000000u);
        return PixelSet(lit.begin(), lit.end());
    }
    // Both corners are included: Box(0, 0, 10, 10) holds 121 pixels, of which 40 remain when only
    // the border is kept.
    static PixelSet Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool border) {
        PixelSet s;
        for (int32_t y = y1; y <= y2; ++y) {
            for (int32_t x = x1; x <= x2; ++x) {
                if (!border || x == x1 || x == x2 || y == y1 || y == y2) s.emplace(x, y);
            }
        }
        return s;
    }
};

TEST_F(ShapePixelsTest, AnOutlinedRectangleLightsItsBorderPixelsExactly) {
    GR_Draw_Rectangle(0, 0, 10, 10, true);
    EXPECT_EQ(Lit(), Box(0, 0, 10, 10, true));
}

TEST_F(ShapePixelsTest, AFilledRectangleLightsEveryPixelFromCornerToCorner) {
    GR_Draw_Rectangle(2, 3, 12, 8, false);
    EXPECT_EQ(Lit(), Box(2, 3, 12, 8, false));
}

TEST_F(ShapePixelsTest, APointLightsOnlyItsPixel) {
    GR_Draw_Point(10, 10);
    EXPECT_EQ(Lit(), (PixelSet{{10, 10}}));
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFFFu);
}

TEST_F(ShapePixelsTest, AHorizontalLineLeavesOutItsFirstPixel) {
    // Seven pixels are expected, x from 3 to 9; the start at x 2 stays dark.
    GR_Draw_Line(2, 5, 9, 5);
    // The outline's corner points exist for this pixel.
    EXPECT_EQ(Lit(), Box(3, 5, 9, 5, false));
}

TEST_F(ShapePixelsTest, HalfAlphaRedOverBlueBlendsEvenly) {
    GR_Draw_Clear(0xFFFF0000u);  // blue (script order)
    GR_SetColour(0x0000FFu);
    GR_SetAlpha(0.5);
    GR_Draw_Rectangle(0, 0, 20, 20, false);
    const uint32_t p = Pixel(10, 10);
    // Alpha 0.5 is stored as 127, so red keeps 127 of 255 and blue the other 128; one step either
    // way allows for the device's rounding.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 127, 1);
    EXPECT_EQ((p >> 8) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 1);
}

TEST_F(ShapePixelsTest, AFilledCircleStaysInsideItsBox) {
    GR_Draw_Circle(20, 20, 8, false);
    const PixelSet lit = Lit();
    ASSERT_FALSE(lit.empty());
    for (const auto& [x, y] : lit) {
        // The centre less the radius is 12. The upper limit of 30 leaves two pixels beyond 20 + 8.
        EXPECT_GE(x, 12);
        EXPECT_LE(x, 30);
        EXPECT_GE(y, 12);
        EXPECT_LE(y, 30);
    }
    // A pixel beside the centre has to be lit, which an outline alone would not do.
    EXPECT_TRUE(lit.count({21, 21}));
}

}  // namespace KW_LOCAL
}  // namespace
