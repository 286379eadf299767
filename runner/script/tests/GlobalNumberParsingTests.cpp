#include <cmath>
#include <string>

#include "script/GlobalNumberParsing.h"
#include "script/tests/BuiltinObjectFixture.h"

namespace {

using GlobalNumberParsingTest = BuiltinObjectTest;

double Parsed(JSNativeRoutine routine, std::initializer_list<DynValue> args) {
    return BuiltinObjectTest::TakeReal(BuiltinObjectTest::Call(BuiltinObjectTest::NativeFunction(routine), nullptr, args));
}

void ExpectNumber(double actual, double expected, const std::string& what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
    } else {
        EXPECT_EQ(actual, expected) << what;
        EXPECT_FALSE(std::signbit(actual) != std::signbit(expected)) << what << " sign";
    }
}

TEST_F(GlobalNumberParsingTest, ParseInt) {
    struct Case {
        const char* text;
        double radix;  // NAN: not given
        double value;
    } cases[] = {
        {"  42px", NAN, 42},       {"-0x1A", NAN, -26},        {"z", 36, 35},        {"Z", 36, 35},
        {"12", 1, NAN},            {"12", 37, NAN},            {"", NAN, NAN},       {"4294967296", NAN, 0},
        {"2147483648", NAN, -2147483648.0}, {"-0", NAN, 0},    {"0x1f", 16, 31},     {"0x1f", 10, 0},
        {"+17", 8, 15},            {"19", 8, 1},               {"\v5", NAN, NAN},    {"\t\n\f\r 9", NAN, 9},
        {"-", NAN, NAN},           {"0x", NAN, NAN},           {"1e3", NAN, 1},      {"ff", 16, 255},
    };
    for (const auto& c : cases) {
        const double v = std::isnan(c.radix) ? Parsed(JS_ParseInt, {String(c.text)})
                                             : Parsed(JS_ParseInt, {String(c.text), DynValue_Real(c.radix)});
        ExpectNumber(v, c.value, std::string("parseInt('") + c.text + "', " + std::to_string(c.radix) + ")");
    }
    ExpectNumber(Parsed(JS_ParseInt, {}), NAN, "parseInt()");
    ExpectNumber(Parsed(JS_ParseInt, {DynValue_Real(-12.9)}), -12, "parseInt(-12.9)");
    EXPECT_EQ(Thrown([] { Parsed(JS_ParseInt, {JS_ObjectValue(Ordinary())}); }),
              "TypeError: parseInt expects a string as the first argument");
}

TEST_F(GlobalNumberParsingTest, ParseFloat) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"3.5e2xyz", 350}, {".5", 0.5},  {"Infinity", NAN}, {"1e999", NAN}, {"-1e999", NAN}, {"  -2.5", -2.5},
        {"1d3", 1},        {"1E3", 1000}, {"0x10", 0},       {"", NAN},      {"\v1", NAN},    {"1e-400", 0},
        {"-.5e", -0.5},    {"+", NAN},
    };
    for (const auto& c : cases) ExpectNumber(Parsed(JS_ParseFloat, {String(c.text)}), c.value, c.text);
    ExpectNumber(Parsed(JS_ParseFloat, {}), NAN, "parseFloat()");
    EXPECT_EQ(Thrown([] { Parsed(JS_ParseFloat, {JS_ObjectValue(Ordinary())}); }),
              "TypeError: parseFloat expects a string as the first argument");
}

}  // namespace
