/*
 * Checks the script globals parseInt and parseFloat against tables of texts and expected numbers.
 * Each table serves twice: the native routines are run over every row, and the rows marked
 * standard are also turned into a program for Node, whose output must agree. Rows that are not
 * marked pin down where these routines differ from the standard.
 */
#include <cmath>
#include <string>
#include <vector>

#include "script/GlobalNumberParsing.h"
#include "script/tests/BuiltinObjectFixture.h"

namespace {
namespace KW_LOCAL {

using GlobalNumberParsingTest = BuiltinObjectTest;

// Wraps the routine in a function object and calls it with no this object, so the tests go through
// the same call path as a script would.
double Parsed(JSNativeRoutine routine, std::initializer_list<DynValue> args) {
    return BuiltinObjectTest::TakeReal(BuiltinObjectTest::Call(BuiltinObjectTest::NativeFunction(routine), nullptr, args));
}

// NaN equals nothing, itself included, so it needs its own test. Since -0 equals 0, the sign bits
// are compared as well.
void ExpectNumber(double actual, double expected, const std::string& what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
    } else {
        EXPECT_EQ(actual, expected) << what;
        EXPECT_FALSE(std::signbit(actual) != std::signbit(expected)) << what << " sign";
    }
}

struct ParseIntCase {
    const char* text;
    double radix;  // NAN: not given
    double value;
    bool standard;  // the standard gives the same
};
// Parsing stops at the first character that is no digit of the radix: "0x1f" in radix 10 gives 0
// and "19" in radix 8 gives 1. In 32 bits 4294967296 wraps to 0, and 2147483648 lands on the sign
// bit and turns negative.
const ParseIntCase kParseIntCases[] = {
    {"  42px", NAN, 42, true},  {"-0x1A", NAN, -26, true}, {"z", 36, 35, true},        {"Z", 36, 35, true},
    {"12", 1, NAN, true},       {"12", 37, NAN, true},     {"", NAN, NAN, true},       {"0x1f", 16, 31, true},
    {"0x1f", 10, 0, true},      {"+17", 8, 15, true},      {"19", 8, 1, true},         {"\t\n\f\r 9", NAN, 9, true},
    {"-", NAN, NAN, true},      {"0x", NAN, NAN, true},    {"1e3", NAN, 1, true},      {"ff", 16, 255, true},
    // Digits accumulate in 32 bits, and only the five ASCII blanks are white space.
    {"4294967296", NAN, 0, false}, {"2147483648", NAN, -2147483648.0, false}, {"-0", NAN, 0, false},
    {"\v5", NAN, NAN, false},
};

struct ParseFloatCase {
    const char* text;
    double value;
    bool standard;
};
// A number too small to hold becomes 0 and agrees with the standard, while one too large does not.
const ParseFloatCase kParseFloatCases[] = {
    {"3.5e2xyz", 350, true}, {".5", 0.5, true}, {"  -2.5", -2.5, true}, {"1d3", 1, true},  {"1E3", 1000, true},
    {"0x10", 0, true},       {"", NAN, true},   {"1e-400", 0, true},    {"-.5e", -0.5, true}, {"+", NAN, true},
    // No infinity is read, and an overflow gives NaN.
    {"Infinity", NAN, false}, {"1e999", NAN, false}, {"-1e999", NAN, false}, {"\v1", NAN, false},
};

TEST_F(GlobalNumberParsingTest, ParseInt) {
    for (const auto& c : kParseIntCases) {
        // A NAN radix means that the argument is left out of the call, not that NaN is passed.
        const double v = std::isnan(c.radix) ? Parsed(JS_ParseInt, {String(c.text)})
                                             : Parsed(JS_ParseInt, {String(c.text), DynValue_Real(c.radix)});
        ExpectNumber(v, c.value, std::string("parseInt('") + c.text + "', " + std::to_string(c.radix) + ")");
    }
    ExpectNumber(Parsed(JS_ParseInt, {}), NAN, "parseInt()");
    // A real is accepted as the first argument; only its whole part is read, so -12.9 gives -12.
    ExpectNumber(Parsed(JS_ParseInt, {DynValue_Real(-12.9)}), -12, "parseInt(-12.9)");
    EXPECT_EQ(Thrown([] { Parsed(JS_ParseInt, {JS_ObjectValue(Ordinary())}); }),
              "TypeError: parseInt expects a string as the first argument");
}

TEST_F(GlobalNumberParsingTest, ParseFloat) {
    for (const auto& c : kParseFloatCases) ExpectNumber(Parsed(JS_ParseFloat, {String(c.text)}), c.value, c.text);
    ExpectNumber(Parsed(JS_ParseFloat, {}), NAN, "parseFloat()");
    EXPECT_EQ(Thrown([] { Parsed(JS_ParseFloat, {JS_ObjectValue(Ordinary())}); }),
              "TypeError: parseFloat expects a string as the first argument");
}

// Each printed line is matched with one expected entry, so the program and the list must grow
// together and in the same order.
TEST_F(GlobalNumberParsingTest, NodeAgreesWhereTheStandardDoes) {
    std::string program;
    std::vector<std::string> expected;
    for (const auto& c : kParseIntCases) {
        // Rows where the routines depart from the standard would make Node disagree.
        if (!c.standard) continue;
        const std::string radix = std::isnan(c.radix) ? "" : ", " + JsNumber(c.radix);
        program += "console.log(String(parseInt(" + JsStringLiteral(c.text) + radix + ")));\n";
        expected.push_back(JsNumber(c.value));
    }
    for (const auto& c : kParseFloatCases) {
        if (!c.standard) continue;
        program += "console.log(String(parseFloat(" + JsStringLiteral(c.text) + ")));\n";
        expected.push_back(JsNumber(c.value));
    }
    ExpectNodeAgrees(program, expected);
}

}  // namespace KW_LOCAL
}  // namespace
