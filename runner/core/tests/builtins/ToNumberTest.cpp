// The text-to-number reading the getters use for string arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Builtins.h"

namespace {

struct NumberCase {
    const char* text;
    double expected;  // NaN means "expect NaN"
};

class TextToNumber : public ::testing::TestWithParam<NumberCase> {};

}  // namespace

TEST_P(TextToNumber, ReadsDecimalHexAndInfinityElseNaN) {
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
        NumberCase{"0x00000000000000000001", 1}, NumberCase{"Infinity", HUGE_VAL},
        NumberCase{"+Infinity", HUGE_VAL}, NumberCase{" -Infinity ", -HUGE_VAL},
        // Empty texts are 0, as an absent text is.
        NumberCase{"", 0}, NumberCase{"   ", 0}, NumberCase{nullptr, 0},
        // Everything else is not a number.
        NumberCase{"0x", NAN}, NumberCase{"-0x10", NAN}, NumberCase{"0x1g", NAN}, NumberCase{"infinity", NAN},
        NumberCase{"inf", NAN}, NumberCase{"nan", NAN}, NumberCase{"NaN", NAN}, NumberCase{"1e", NAN},
        NumberCase{"1e+", NAN}, NumberCase{"12abc", NAN}, NumberCase{"1 2", NAN}, NumberCase{".", NAN},
        NumberCase{"+", NAN}, NumberCase{"--1", NAN}, NumberCase{"1,5", NAN}, NumberCase{"Infinityx", NAN}),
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
