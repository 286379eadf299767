// The text-to-number reading the getters use for string arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Builtins.h"

namespace {
namespace KW_LOCAL {

struct NumberCase {
    const char* text;
    double expected;  // NaN means "expect NaN"
};

class TextToNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextToNumber, ReadsDecimalWrappingHexAndInfinityBetweenWhiteSpaceElseNaN) {
    const NumberCase& c = GetParam();
    const double got = Text_ToNumber(c.text);
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(got)) << (c.text ? c.text : "(null)") << " gave " << got;
    } else {
        EXPECT_EQ(got, c.expected) << (c.text ? c.text : "(null)");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextToNumber,
    ::testing::Values(
        NumberCase{"42", 42}, NumberCase{" -3.5e2 ", -350}, NumberCase{"\t12\n", 12}, NumberCase{".5", 0.5},
        NumberCase{"5.", 5}, NumberCase{"+7", 7}, NumberCase{"-0", -0.0}, NumberCase{"1E+2", 100},
        NumberCase{"1e400", HUGE_VAL}, NumberCase{"0x10", 16}, NumberCase{"0XfF", 255},
        NumberCase{"0x00000000000000000001", 1}, NumberCase{"0xFFFFFFFF", -1}, NumberCase{"0x80000000", -2147483648.0},
        NumberCase{"0x1FFFFFFFF", -1}, NumberCase{" 0x1A ", 26}, NumberCase{"Infinity", HUGE_VAL},
        NumberCase{"+Infinity", HUGE_VAL}, NumberCase{" -Infinity ", -HUGE_VAL},
        // Empty texts are 0, as an absent text is.
        NumberCase{"", 0}, NumberCase{"   ", 0}, NumberCase{nullptr, 0},
        // White space beyond ASCII: no-break space, ideographic space, line and paragraph
        // separators, a byte-order mark (Cf), a spacing mark (U+0903, Mc), private use (Co).
        NumberCase{"\xC2\xA0" "5", 5}, NumberCase{"\u3000 7\u2028", 7}, NumberCase{"8\u2029", 8},
        NumberCase{"\uFEFF" "9", 9}, NumberCase{"\u0903" "1", 1}, NumberCase{"2\uE000", 2}, NumberCase{"\u3000", 0},
        // Everything else is not a number.
        NumberCase{"0x", NAN}, NumberCase{"-0x10", NAN}, NumberCase{"0x1g", NAN}, NumberCase{"infinity", NAN},
        NumberCase{"inf", NAN}, NumberCase{"nan", NAN}, NumberCase{"NaN", NAN}, NumberCase{"1e", NAN},
        NumberCase{"1e+", NAN}, NumberCase{"12abc", NAN}, NumberCase{"1 2", NAN}, NumberCase{".", NAN},
        NumberCase{"+", NAN}, NumberCase{"--1", NAN}, NumberCase{"1,5", NAN}, NumberCase{"Infinityx", NAN},
        // Not white space: a letter-like symbol, a truncated sequence, a stray continuation byte.
        NumberCase{"\u00B71", NAN}, NumberCase{"1\xE2\x80", NAN}, NumberCase{"\x80" "1", NAN},
        NumberCase{"0x-1", NAN}, NumberCase{"- 1", NAN}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return "Case" + std::to_string(info.index); });

TEST(TextToNumber, ValuesOfOtherKinds) {
    DynValue real = DynValue_Real(2.5);
    EXPECT_EQ(Value_ToNumber(&real), 2.5);
    DynValue undefined = DynValue_Undefined();
    EXPECT_TRUE(std::isnan(Value_ToNumber(&undefined)));
    DynValue object;
    object.bits = 0;
    object.flags = 0;
    object.kind = VALUE_OBJECT;
    EXPECT_TRUE(std::isnan(Value_ToNumber(&object))) << "NaN until the object model installs its hook";
}

}  // namespace KW_LOCAL
}  // namespace
