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

TEST(ColourFunctions, RegisteringTwiceAddsNothing) {
    InitColourFunctions();
    const int before = Function_Count();
    InitColourFunctions();
    EXPECT_EQ(Function_Count(), before);
}

}  // namespace
