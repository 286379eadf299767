// The colour built-ins, called through the registry as scripts call them.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "sprites/DrawColourFunctions.h"
#include "sprites/tests/BuiltinCall.h"

namespace {
namespace KW_LOCAL {

double CallBuiltin(const char* name, std::initializer_list<double> numbers) {
    InitColourFunctions();
    return ::CallBuiltin(name, nullptr, numbers);
}

struct ColourCase {
    const char* name;
    std::vector<double> args;
    double expected;
};

TEST(ColourFunctions, MakeSplitAndMerge) {
    const ColourCase cases[] = {
        {"make_colour_rgb", {255, 128, 0}, 33023},
        {"make_color_rgb", {300, 0, 0}, 300},  // no clamping
        {"make_colour", {1.9, 2.9, 3.9}, 1 + 2 * 256 + 3 * 65536},  // truncated arguments
        {"make_color", {-1, 0, 0}, -1},
        {"colour_get_red", {33023}, 255},
        {"color_get_green", {33023}, 128},
        {"colour_get_blue", {33023}, 0},
        {"color_get_blue", {16777215}, 255},
        {"colour_get_red", {-1}, -1},  // signed remainder
        {"colour_get_red", {NAN}, 0},
        {"merge_colour", {0, 255, 0.5}, 128},  // 127.5 rounds to the even 128
        {"merge_color", {0, 255, 2}, 254},     // 510 kept to its low 8 bits
        {"merge_color", {0x102030, 0x405060, 0}, 0x102030},
        {"merge_color", {0x102030, 0x405060, 1}, 0x405060},
        {"merge_color", {0, 0x030303, 0.5}, 0x020202},  // 1.5 rounds to 2 in every channel
        {"merge_color", {0, 0x010101, 0.5}, 0},         // 0.5 rounds to the even 0
    };
    for (const ColourCase& c : cases) {
        double r = 0;
        switch (c.args.size()) {
            case 1: r = CallBuiltin(c.name, {c.args[0]}); break;
            case 3: r = CallBuiltin(c.name, {c.args[0], c.args[1], c.args[2]}); break;
            default: FAIL();
        }
        EXPECT_EQ(r, c.expected) << c.name << " " << c.args[0];
    }
    EXPECT_EQ(Colour_MakeRGB_Direct(255, 128, 0), 33023);
}

TEST(ColourFunctions, HueSaturationAndValue) {
    const ColourCase cases[] = {
        {"make_colour_hsv", {0, 255, 255}, 255},                 // pure red
        {"make_color_hsv", {256, 255, 255}, 255},                // the hue wraps to 0
        {"make_color_hsv", {-256 + 85, 255, 255.9}, 65280},      // low bytes of truncated arguments: green
        {"make_colour_hsv", {170, 255, 255}, 16711680},          // blue
        {"make_color_hsv", {0, 0, 127.9}, 127 * 65793},          // a grey: the value truncated
        {"make_color_hsv", {40, 0, 255}, 16777215},              // no saturation: white whatever the hue
        {"make_colour_hsv", {0, 255, 0}, 0},                     // no value: black
        {"colour_get_hue", {65280}, 85},
        {"color_get_hue", {16711680}, 170},
        {"color_get_hue", {16777215}, 0},
        {"color_get_hue", {200 + 100 * 256 + 50 * 65536}, 14},  // 20 degrees
        {"colour_get_saturation", {16777215}, 0},
        {"color_get_saturation", {200 + 100 * 256 + 50 * 65536}, 191},
        {"color_get_saturation", {255}, 255},
        {"colour_get_value", {200 + 100 * 256 + 50 * 65536}, 200},
        {"color_get_value", {0}, 0},
        {"color_get_value", {-1}, 255},  // the low 24 bits: white
    };
    for (const ColourCase& c : cases) {
        const double r = c.args.size() == 1 ? CallBuiltin(c.name, {c.args[0]})
                                            : CallBuiltin(c.name, {c.args[0], c.args[1], c.args[2]});
        EXPECT_EQ(r, c.expected) << c.name << " " << c.args[0];
    }
    // Every colour of a coarse grid comes back within a step of the byte scales.
    for (int red = 0; red < 256; red += 51) {
        for (int green = 0; green < 256; green += 51) {
            for (int blue = 0; blue < 256; blue += 51) {
                const double colour = red + green * 256 + blue * 65536;
                const double back = CallBuiltin("make_colour_hsv", {CallBuiltin("colour_get_hue", {colour}),
                                                                    CallBuiltin("colour_get_saturation", {colour}),
                                                                    CallBuiltin("colour_get_value", {colour})});
                const int b = static_cast<int>(back);
                EXPECT_NEAR(b % 256, red, 3) << colour;
                EXPECT_NEAR((b / 256) % 256, green, 3) << colour;
                EXPECT_NEAR(b / 65536, blue, 3) << colour;
            }
        }
    }
}

TEST(ColourFunctions, RegisteringTwiceAddsNothing) {
    InitColourFunctions();
    const int before = Function_Count();
    InitColourFunctions();
    EXPECT_EQ(Function_Count(), before);
}

}  // namespace KW_LOCAL
}  // namespace
