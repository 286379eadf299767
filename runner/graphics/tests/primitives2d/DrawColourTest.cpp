// The draw colour and alpha, the circle precision and the clears.
#include <gtest/gtest.h>

#include "Graphics2DFixture.h"
#include "graphics/Primitives2D.h"

namespace {
namespace KW_LOCAL {

// Script colours keep red in the low byte, while the stored device colour keeps it in bits 16 to
// 23, so setting and getting both swap red and blue.
TEST(DrawColourStateTest, ColourAndAlphaKeepTheirOwnLayouts) {
    GR_Draw_Init();
    EXPECT_EQ(g_DrawColour.colour, 0xFF000000u);
    EXPECT_DOUBLE_EQ(GR_GetAlpha(), 1.0);
    GR_SetColour(0x0000FFu);  // red
    EXPECT_EQ(g_DrawColour.colour, 0xFFFF0000u);
    // 0.5 * 255 is 127.5, cut to 127, which is 0x7F in the top byte.
    GR_SetAlpha(0.5);
    EXPECT_EQ(g_DrawColour.colour, 0x7FFF0000u);
    EXPECT_EQ(g_DrawColour.alpha, 127u);
    EXPECT_EQ(GR_GetColour(), 0x7F0000FFu);
    EXPECT_EQ(GR_GetColour() & 0xFFFFFFu, 0x0000FFu);  // what draw_get_color keeps
    // A new colour keeps the alpha; alpha is limited.
    GR_SetColour(0x123456u);
    EXPECT_EQ(g_DrawColour.colour, 0x7F563412u);
    GR_SetAlpha(3.0);
    EXPECT_EQ(g_DrawColour.alpha, 255u);
    GR_SetAlpha(-1.0);
    EXPECT_EQ(g_DrawColour.alpha, 0u);
    // Alpha is 0 after the limit, so script blue comes out as device blue with an empty top byte.
    EXPECT_EQ(GR_ColourWithDrawAlpha(0xFF0000u), 0x000000FFu);
    GR_Draw_Init();
}

TEST(DrawColourStateTest, CirclePrecisionIsAMultipleOfFourFrom4To64) {
    struct Case {
        int32_t asked, used;
    };
    // Limited to 4 and 64 and rounded down to a multiple of 4: 63 gives 60, -7 gives 4.
    const Case cases[] = {{5, 4}, {63, 60}, {100, 64}, {2, 4}, {24, 24}, {-7, 4}, {64, 64}};
    for (const Case& c : cases) {
        GR_SetCirclePrecision(c.asked);
        EXPECT_EQ(g_DrawColour.circlePrecision, c.used) << c.asked;
        EXPECT_FLOAT_EQ(g_DrawColour.cosTable[0], 1.0f);
        // The entry after the last step closes the circle, so 64 steps need 65 entries. A quarter
        // turn falls exactly on an entry because the count divides by 4.
        EXPECT_NEAR(g_DrawColour.cosTable[c.used], 1.0f, 1e-6);
        EXPECT_NEAR(g_DrawColour.sinTable[c.used / 4], 1.0f, 1e-6);
    }
    GR_Draw_Init();
    EXPECT_EQ(g_DrawColour.circlePrecision, 24);
}

class DrawClearTest : public Graphics2DTest {};

TEST_F(DrawClearTest, ClearsFillTheScreenWithTheColourAndAlpha) {
    BeginFrame();
    GR_Draw_Clear(0xFF0000FFu);  // red, opaque (script order)
    EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
    GR_Draw_Clear_Alpha(0x00FF00u, 0.5);
    EXPECT_EQ(Pixel(63, 47), 0x7F00FF00u);
}

}  // namespace KW_LOCAL
}  // namespace
