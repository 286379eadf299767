// Conversions between script and device colours, alpha bytes, packing and blends.
#include <gtest/gtest.h>

#include "graphics/Colour.h"

namespace {
namespace KW_LOCAL {

TEST(ColourAlphaTest, AlphaBecomesATruncatedLimitedByte) {
    struct Case {
        double alpha;
        uint32_t byte;
    };
    const Case cases[] = {{1.5, 255}, {-0.2, 0}, {0.5, 127}, {0.999, 254}, {1.0, 255}, {0.0, 0}, {0.0 / 0.0, 0}};
    for (const Case& c : cases) EXPECT_EQ(Colour_AlphaToByte(c.alpha), c.byte) << c.alpha;
}

TEST(ColourDeviceTest, ScriptColoursSwapRedAndBlueAndTakeTheAlphaByte) {
    struct Case {
        uint32_t colour, alpha, device;
    };
    const Case cases[] = {
        {0x0000FFu, 128, 0x80FF0000u},      // pure red with alpha 128
        {0x00FF00u, 255, 0xFF00FF00u},      // green stays
        {0xFF0000u, 0, 0x000000FFu},        // blue to the low byte
        {0x7F123456u, 0x1FF, 0xFF563412u},  // the colour's top byte dropped, the alpha's low 8 bits kept
    };
    for (const Case& c : cases) EXPECT_EQ(Colour_ToDevice(c.colour, c.alpha), c.device) << std::hex << c.colour;
    EXPECT_EQ(Colour_SetAlphaByte(0xAB123456u, 0x40), 0x40123456u);
    EXPECT_EQ(Colour_WithAlpha(0x0000FFu, 0.5), 0x7FFF0000u);
    EXPECT_EQ(Colour_WithAlpha(0x0000FFu, 7.0), 0xFFFF0000u);
    EXPECT_EQ(Colour_FromRGB(0x1FF, 0x80, -1), 0xFF80FFu);
}

TEST(ColourBlendTest, MergeAndLerpRoundEachChannelToNearestEven) {
    struct Case {
        uint32_t a, b;
        double t;
        uint32_t merged;
    };
    const Case cases[] = {
        {0x000000u, 0xFFFFFFu, 0.5, 0x808080u},   // 127.5 rounds to the even 128
        {0x0000FFu, 0xFF0000u, 0.0, 0x0000FFu},
        {0x0000FFu, 0xFF0000u, 1.0, 0xFF0000u},
        {0x000001u, 0x000002u, 0.5, 0x000002u},   // 1.5 to 2
        {0x000002u, 0x000003u, 0.5, 0x000002u},   // 2.5 to 2
        {0xFF000000u, 0x00000000u, 0.0, 0u},      // no alpha in the result
        {0x0000FFu, 0x000000u, -1.0, 0x0000FEu},  // 510 cut to its low 8 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Colour_Merge(c.a, c.b, c.t), c.merged) << std::hex << c.a << " " << c.b << " " << c.t;
        EXPECT_EQ(Colour_Lerp(c.a, c.b, c.t), c.merged) << std::hex << c.a << " " << c.b << " " << c.t;
    }
}

TEST(ColourBlendTest, LerpRoundsOneMinusTToSinglePrecisionFirst) {
    // 1 - 0.1 is a hair above 0.9 in double precision and a hair below it in single
    // precision: 255 times it lands on either side of 229.5.
    const double t = 0.1;
    const uint32_t viaDouble = Colour_Merge(0xFFu, 0u, t) & 0xFF;
    const uint32_t viaFloat = Colour_Lerp(0xFFu, 0u, t) & 0xFF;
    EXPECT_EQ(viaDouble, 230u);
    EXPECT_EQ(viaFloat, 229u);
}

TEST(ColourPackTest, BytesGoWhereTheOrderSays) {
    uint8_t b[3];
    Colour_PackRGB(b, 1, 2, 3);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2], 3);
    Colour_PackBGR(b, 1, 2, 3);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(b[2], 1);
    const uint8_t bytes[3] = {0x12, 0x34, 0x56};
    EXPECT_EQ(Colour_Unpack24(bytes), 0x123456u);
}

}  // namespace KW_LOCAL
}  // namespace
