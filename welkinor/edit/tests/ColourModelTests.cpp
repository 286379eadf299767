// colour_to_hsl, make_colour_hsl and the other hue-saturation-value scripts.
#include "welkinor/edit/tests/EditFixture.h"

namespace {
namespace KW_LOCAL {

using ColourModels = EditTest;

// Red sits in the lowest byte, so pure red is 255 and pure blue 255 * 65536. Nothing is clamped;
// each channel must already be 0 to 255.
double Rgb(int red, int green, int blue) { return red + green * 256 + blue * 65536; }

TEST_F(ColourModels, ColourToHueSaturationAndLightness) {
    struct Case {
        double colour;
        double h, s, l;
    };
    // All three results run from 0 to 255, with a whole turn of hue being 255. For (200, 100, 50)
    // the largest and smallest channels are 200 and 50: lightness is their mean, 125; saturation
    // is 150 / 250 * 255 = 153; hue is (100 - 50) / 150 of a sixth of a turn, 255 / 18.
    const Case cases[] = {
        {Rgb(255, 0, 0), 0, 255, 127.5},
        {Rgb(0, 255, 0), 85, 255, 127.5},
        {Rgb(0, 0, 255), 170, 255, 127.5},
        {Rgb(200, 100, 50), 255.0 / 18, 153, 125},
        {Rgb(255, 0, 128), 255 - 128.0 / 255 / 6 * 255, 255, 127.5},  // g < b: a whole turn added
        {Rgb(255, 255, 0), 42.5, 255, 127.5},                           // red wins the tie for the largest
        {Rgb(0, 255, 255), 127.5, 255, 127.5},                          // then green
        {Rgb(255, 255, 255), 0, 0, 255},
        {Rgb(0, 0, 0), 0, 0, 0},
        {Rgb(128, 128, 128), 0, 0, 128},
    };
    for (const Case& c : cases) {
        const std::vector<double> hsl = RunArray(ksc_Script_colour_to_hsl, {c.colour});
        ASSERT_EQ(hsl.size(), 3u);
        // A tolerance is needed because hues such as 255 / 18 have no exact binary form.
        EXPECT_NEAR(hsl[0], c.h, 1e-9) << c.colour;
        EXPECT_NEAR(hsl[1], c.s, 1e-9) << c.colour;
        EXPECT_NEAR(hsl[2], c.l, 1e-9) << c.colour;
    }
}

TEST_F(ColourModels, HueSaturationAndLightnessToColour) {
    struct Case {
        double h, s, l;
        double colour;
        const char* what;
    };
    // Hue repeats every 255, so -255, 0 and 255 all give red, while saturation and lightness are
    // held to their range instead of wrapping.
    const Case cases[] = {
        {0, 255, 127.5, Rgb(255, 0, 0), "red"},
        {255, 255, 127.5, Rgb(255, 0, 0), "a full turn is red again"},
        {-255, 255, 127.5, Rgb(255, 0, 0), "and so is a turn back"},
        {127.5, 255, 127.5, Rgb(0, 255, 255), "cyan"},
        {85, 255, 127.5, Rgb(0, 255, 0), "green"},
        {40, 0, 127.9, Rgb(127, 127, 127), "no saturation: a grey, truncated"},
        {200, 0, 127.9, Rgb(127, 127, 127), "whatever the hue"},
        {0, 300, 127.5, Rgb(255, 0, 0), "saturation beyond 255 counts as 255"},
        {0, 255, -5, Rgb(0, 0, 0), "lightness below 0 counts as 0"},
        {0, 255, 255, Rgb(255, 255, 255), "full lightness"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunReal(ksc_Script_make_colour_hsl, {c.h, c.s, c.l}), c.colour) << c.what;
    }
}

TEST_F(ColourModels, RoundTripsLoseAtMostTheTruncatedUnit) {
    struct Case {
        double colour, back;
    };
    // A channel drops by one when its recomputed value falls just short of a whole number and is
    // truncated, as 100 becomes 99 in the first row; the primaries come back exact.
    const Case cases[] = {
        {Rgb(200, 100, 50), Rgb(200, 99, 49)},
        {Rgb(1, 0, 5), Rgb(0, 0, 5)},
        {Rgb(100, 150, 200), Rgb(100, 150, 199)},
        {Rgb(255, 0, 0), Rgb(255, 0, 0)},
        {Rgb(0, 255, 0), Rgb(0, 255, 0)},
        {Rgb(0, 0, 255), Rgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        const std::vector<double> hsl = RunArray(ksc_Script_colour_to_hsl, {c.colour});
        // The three values go back unrounded, so any loss comes from the conversions themselves.
        EXPECT_EQ(RunReal(ksc_Script_make_colour_hsl, {hsl[0], hsl[1], hsl[2]}), c.back) << c.colour;
    }
    // Greys have no saturation, so their lightness alone must restore all 256 of them exactly.
    for (int grey = 0; grey < 256; ++grey) {
        const std::vector<double> hsl = RunArray(ksc_Script_colour_to_hsl, {Rgb(grey, grey, grey)});
        EXPECT_EQ(RunReal(ksc_Script_make_colour_hsl, {hsl[0], hsl[1], hsl[2]}), Rgb(grey, grey, grey)) << grey;
    }
}

TEST_F(ColourModels, TheOtherHueSaturationValueScripts) {
    // This saturation is the spread between the largest and smallest channel, 200 - 50, not a
    // ratio as in colour_to_hsl; the value below is the mean of all three channels, 350 / 3.
    EXPECT_EQ(RunReal(ksc_Script_colour_get_saturation2, {Rgb(200, 100, 50)}), 150);
    EXPECT_NEAR(RunReal(ksc_Script_colour_get_value2, {Rgb(200, 100, 50)}), 350.0 / 3, 1e-12);
    EXPECT_EQ(RunReal(ksc_Script_colour_get_saturation2, {Rgb(9, 9, 9)}), 0);
    EXPECT_EQ(RunReal(ksc_Script_make_colour_hsv2, {0}), Rgb(255, 0, 0));
    EXPECT_EQ(RunReal(ksc_Script_make_colour_hsv2, {85}), Rgb(0, 255, 0));
    // 426 keeps 170, which is blue; wrapping at 255, as make_colour_hsl does, would leave 171.
    EXPECT_EQ(RunReal(ksc_Script_make_colour_hsv2, {256 + 170}), Rgb(0, 0, 255));  // the hue's low byte
}

}  // namespace KW_LOCAL
}  // namespace
