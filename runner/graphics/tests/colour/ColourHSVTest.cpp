// Hue, saturation and value: script colours to bytes and back.
#include <gtest/gtest.h>

#include "graphics/Colour.h"

namespace {
namespace KW_LOCAL {

TEST(ColourHSVTest, HueSaturationAndValueOfScriptColours) {
    struct Case {
        uint32_t colour;
        uint8_t hue, saturation, value;
    };
    const Case cases[] = {
        {0x0000FFu, 0, 255, 255},    // red
        {0x00FF00u, 85, 255, 255},   // green: 120 * 255 / 360
        {0xFF0000u, 170, 255, 255},  // blue
        {0x808080u, 0, 0, 128},      // grey
        {0x000000u, 0, 0, 0},
        {0xFF00FFu, 213, 255, 255},  // magenta: 300 degrees
        {0x0080FFu, 21, 255, 255},   // orange
    };
    for (const Case& c : cases) {
        uint8_t h = 1, s = 1, v = 1;
        Colour_GetHSV(c.colour, &h, &s, &v);
        EXPECT_EQ(h, c.hue) << std::hex << c.colour;
        EXPECT_EQ(s, c.saturation) << std::hex << c.colour;
        EXPECT_EQ(v, c.value) << std::hex << c.colour;
    }
}

TEST(ColourHSVTest, ScriptColoursFromHueSaturationAndValue) {
    struct Case {
        uint8_t hue, saturation, value;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, 0, 255, 0xFFFFFFu},    // white
        {255, 255, 255, 0x0000FFu},  // hue 255 is 360 degrees, that is red
        {0, 255, 255, 0x0000FFu},
        {85, 255, 255, 0x00FF00u},
        {170, 255, 255, 0xFF0000u},
        {0, 0, 0, 0x000000u},
        {0, 0, 128, 0x808080u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Colour_FromHSV(c.hue, c.saturation, c.value), c.colour) << int(c.hue) << " " << int(c.saturation);
    }
}

TEST(ColourHSVTest, PrimariesAndGreysSurviveTheRoundTrip) {
    // (Hues between the primaries do not: a hue byte holds 360 / 255 degree steps.)
    for (uint32_t colour : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFFFFFFu, 0x404040u, 0u}) {
        uint8_t h, s, v;
        Colour_GetHSV(colour, &h, &s, &v);
        EXPECT_EQ(Colour_FromHSV(h, s, v), colour) << std::hex << colour;
    }
}

TEST(ColourHSVTest, RGBToHSVReadsRedFromTheHighByte) {
    uint8_t hsv[3];
    Colour_RGBToHSV(hsv, 0x00FF00u);  // green in the middle byte
    EXPECT_EQ(hsv[0], 85);
    Colour_RGBToHSV(hsv, 0x0000FFu);  // blue in the low byte
    EXPECT_EQ(hsv[0], 170);
    const uint8_t source[3] = {0, 255, 255};
    uint8_t bgr[3];
    Colour_HSVToRGB(bgr, source);
    EXPECT_EQ(bgr[0], 0);
    EXPECT_EQ(bgr[2], 255);
}

}  // namespace KW_LOCAL
}  // namespace
