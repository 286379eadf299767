/*
 * Checks the script Number constructor, its prototype's methods and its constants against tables
 * of expected texts, errors and bit patterns. A double is wrapped in a Number object through the
 * constructor, a method is called on it by name, and the text that comes back is compared. The
 * radix and digits tables serve twice: once against the methods here, and once, for the rows that
 * agree with the standard, against what Node prints for the same calls. Number has to be set up on
 * top of the base fixture before its global can be looked up.
 */
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "script/Conversions.h"
#include "script/NumberObjects.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/WellKnownObjects.h"
#include "script/tests/BuiltinObjectFixture.h"

namespace {
namespace KW_LOCAL {

// SetUp ends in a fatal assertion, so when the global is missing gtest skips the test body and no
// test runs with a null constructor.
class NumberTest : public BuiltinObjectTest {
protected:
    void SetUp() override {
        BuiltinObjectTest::SetUp();
        JS_InitNumber();
        number = Global("Number");
        ASSERT_NE(number, nullptr);
    }
    // A Number object of x (owned by the registry; the fixture releases it).
    ZUObjectBase* Wrapped(double x) {
        DynValue made = Construct(number, {DynValue_Real(x)});
        return JS_ObjectOf(&made);
    }
    // Makes a new Number object for each call, so nothing carries over between rows. Leaving out
    // args passes no argument at all, which is a different call from passing undefined.
    std::string Method(double x, const char* name, std::initializer_list<DynValue> args = {}) {
        return TakeText(CallMethod(Wrapped(x), name, args));
    }
    ZUObjectBase* number = nullptr;
};

// One row is x.toString(radix) and its text. For -255.5 in radix 16 the whole part is 15 * 16 +
// 15, or ff, and the fraction is 8/16, which gives -ff.8.
struct RadixCase {
    double x;
    double radix;
    const char* text;
};
// Every one agrees with the standard.
const RadixCase kRadixCases[] = {
    {255, 16, "ff"}, {255, 2, "11111111"}, {0.5, 2, "0.1"}, {-255.5, 16, "-ff.8"}, {-0.5, 2, "-0.1"},
    {0, 2, "0"},     {35, 36, "z"},        {NAN, 16, "NaN"}, {-INFINITY, 2, "-Infinity"}, {255, 10, "255"},
    {0.1, 10, "0.1"}, {1e21, 16, "3635c9adc5dea00000"},
};

struct DigitsCase {
    double x;
    const char* method;
    // NAN can mark the missing argument because no row passes NaN as a real digit count; the tests
    // look for it with isnan.
    double digits;  // NAN: no argument
    const char* text;
    // Rows with false pin down a result that differs from the standard on purpose of the table, so
    // they are checked here but left out of the Node comparison.
    bool standard;  // the standard prints the same
};
const DigitsCase kDigitsCases[] = {
    {1.005, "toFixed", 2, "1.00", true},  // the double nearest 1.005 lies below it
    {1e21, "toFixed", 2, "1e+21", true},
    {-1e300, "toFixed", 2, "-1e+300", true},
    {-INFINITY, "toFixed", 0, "-Infinity", true},
    {2.5, "toFixed", 0, "2", false},  // printf rounds the half to even
    {NAN, "toFixed", 3, "NaN", true},
    {123.456, "toFixed", NAN, "123", true},
    {123.456, "toExponential", NAN, "1.23456e+02", false},  // printf's exponent has two digits
    {0, "toExponential", 2, "0.00e+00", false},
    {INFINITY, "toExponential", 2, "Infinity", true},
    {-INFINITY, "toPrecision", 3, "-Infinity", true},
    {5, "toPrecision", 3, "5.00", true},
    {-5, "toPrecision", 3, "-5.0", false},  // the sign counts towards the digits
    {123.456, "toPrecision", 1, "1e+02", false},
    {0.1, "toPrecision", NAN, "0.1", true},
    {100, "toPrecision", 3, "100", true},
};

TEST_F(NumberTest, ToStringInARadix) {
    for (const auto& c : kRadixCases)
        EXPECT_EQ(Method(c.x, "toString", {DynValue_Real(c.radix)}), c.text) << c.x << " in radix " << c.radix;
    // Without a radix, with undefined or with two arguments, the number prints as ToString does.
    EXPECT_EQ(Method(0.1, "toString"), "0.1");
    EXPECT_EQ(Method(0.1, "toString", {Undefined()}), "0.1");
    // With the single argument 16 the text would be ff, so 255 shows that a second argument keeps
    // the radix from being applied.
    EXPECT_EQ(Method(255, "toString", {DynValue_Real(16), DynValue_Real(16)}), "255");
}

TEST_F(NumberTest, ARadixFractionThatNeverEndsStopsAtTheTextLimit) {
    // The double nearest 1/3 lies just below a third, yet multiplied by 3 it rounds to exactly 1,
    // so the first digit after the point is expected to be 1. The rfind from position 0 is a
    // prefix test.
    const std::string third = Method(1.0 / 3, "toString", {DynValue_Real(3)});
    EXPECT_EQ(third.rfind("0.1", 0), 0u);
    // A double is a whole number over a power of two, so a fraction such as 0.1 has no finite
    // expansion in radix 3 and only the limit ends its digits.
    const std::string tenth = Method(0.1, "toString", {DynValue_Real(3)});
    EXPECT_LE(tenth.size(), static_cast<size_t>(JS_RADIX_TEXT_LIMIT));
    // The longest exact expansion, the smallest subnormal in radix 2, still fits whole.
    const std::string tiny = Method(std::bit_cast<double>(uint64_t{1}), "toString", {DynValue_Real(2)});
    // The value is 2^-1074: two characters for "0.", then 1073 zeros and a final 1. The text limit
    // therefore has to leave room for at least 1076 characters.
    EXPECT_EQ(tiny.size(), 2u + 1074u);
    EXPECT_EQ(tiny.back(), '1');
}

TEST_F(NumberTest, FixedExponentialAndPrecisionTexts) {
    for (const auto& c : kDigitsCases) {
        const std::string text =
            std::isnan(c.digits) ? Method(c.x, c.method) : Method(c.x, c.method, {DynValue_Real(c.digits)});
        EXPECT_EQ(text, c.text) << c.method << "(" << c.digits << ") of " << c.x;
    }
}

TEST_F(NumberTest, NodeAgreesWhereTheStandardDoes) {
    // Each row adds one console.log line and one expected text in the same step, so output and
    // expectations stay in the same order. A row skipped in one must be skipped in the other.
    std::string program;
    std::vector<std::string> expected;
    for (const auto& c : kRadixCases) {
        // The parentheses are needed: without them 255.toString would not parse, and a minus sign
        // would apply to the method's result instead of to the number.
        program += "console.log((" + JsNumber(c.x) + ").toString(" + JsNumber(c.radix) + "));\n";
        expected.push_back(c.text);
    }
    for (const auto& c : kDigitsCases) {
        if (!c.standard) continue;
        // An empty text leaves the argument list empty, as in (123.456).toFixed(), which matches
        // the call without arguments made above.
        const std::string digits = std::isnan(c.digits) ? "" : JsNumber(c.digits);
        program += "console.log((" + JsNumber(c.x) + ")." + c.method + "(" + digits + "));\n";
        expected.push_back(c.text);
    }
    ExpectNodeAgrees(program, expected);
}

TEST_F(NumberTest, DigitCountsOutOfRangeThrow) {
    // Null rows are edges that must pass: 0 and 20 for toFixed, 1 for toPrecision. Where toFixed
    // takes 0, toPrecision refuses it. The error texts are compared whole, so a change of wording
    // fails here too.
    struct Case {
        const char* method;
        double digits;
        const char* error;  // null: accepted
    } cases[] = {
        {"toFixed", 0, nullptr},
        {"toFixed", 20, nullptr},
        {"toFixed", 21, "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {"toFixed", -1, "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {"toExponential", 21, "RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20"},
        {"toPrecision", 1, nullptr},
        {"toPrecision", 0, "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
        {"toString", 1, "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive."},
        {"toString", 37, "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive."},
    };
    for (const auto& c : cases) {
        // The text the method returns is dropped; only the error counts, and a call that returns
        // normally reads as "no throw".
        const std::string thrown = Thrown([&] { Method(7, c.method, {DynValue_Real(c.digits)}); });
        EXPECT_EQ(thrown, c.error ? c.error : "no throw") << c.method << "(" << c.digits << ")";
    }
}

TEST_F(NumberTest, MethodsThatNeedANumberObject) {
    ZUObjectBase* prototype = g_JSNumberPrototype;
    // Takes the function out of the prototype's own entry so that it can be called with an
    // ordinary object as its this value, an object that is no Number.
    auto method = [&](const char* name) { return JS_ObjectOf(JS_OwnEntry(prototype, name)); };
    EXPECT_EQ(Thrown([&] { Call(method("toString"), Ordinary()); }),
              "TypeError: Cannot use Number.prototype.toString on an object which is not of type Number.");
    EXPECT_EQ(Thrown([&] { Call(method("valueOf"), Ordinary()); }), "TypeError: NoMessage");
    EXPECT_EQ(Thrown([&] { Call(method("toLocaleString"), Ordinary()); }), "TypeError: NoMessage");
    EXPECT_EQ(Thrown([&] { Call(method("toFixed"), Ordinary()); }), "TypeError: NoMessage");
    // The prototype itself is a Number object of 0.
    EXPECT_EQ(TakeText(CallMethod(prototype, "toString")), "0");
    EXPECT_EQ(TakeReal(CallMethod(Wrapped(2.5), "valueOf")), 2.5);
    EXPECT_EQ(TakeText(CallMethod(Wrapped(-2.5), "toLocaleString")), "-2.5");
}

TEST_F(NumberTest, TheConstructorCalledAndConstructed) {
    // Called without new, the constructor gives a plain number: 0 without an argument, 42 from "
    // 42 " since surrounding blanks are ignored, and NaN from "4x" since the whole text has to be
    // a number.
    EXPECT_EQ(TakeReal(Call(number, nullptr)), 0);
    EXPECT_EQ(TakeReal(Call(number, nullptr, {String(" 42 ")})), 42);
    EXPECT_TRUE(std::isnan(TakeReal(Call(number, nullptr, {String("4x")}))));
    EXPECT_EQ(Thrown([&] { Call(number, nullptr, {JS_ObjectValue(Ordinary())}); }),
              "TypeError: Could not convert to a number");
    DynValue zero = Construct(number);
    // Constructed without an argument it gives an object instead, with the 0 kept in an internal
    // entry.
    EXPECT_EQ(JS_OwnEntry(JS_ObjectOf(&zero), "[[PrimitiveValue]]")->real, 0);
    EXPECT_EQ(JS_PrototypeOf(JS_ObjectOf(&zero)), g_JSNumberPrototype);
    DynValue_Free(&zero);

    // ToObject of 5 and of an int32 make Number objects.
    for (DynValue five : {DynValue_Real(5), [] {
                              DynValue v = JS_Unset();
                              DynValue_SetInt32(&v, 5);
                              return v;
                          }()}) {
        DynValue object = JS_Unset();
        ASSERT_EQ(JS_ToObject(&object, &five), 0);
        EXPECT_STREQ(JS_ClassOf(JS_ObjectOf(&object)), "Number");
        // 5 is 4 + 1, hence 101 in radix 2. The int32 has to give the same text as the real.
        EXPECT_EQ(TakeText(CallMethod(JS_ObjectOf(&object), "toString", {DynValue_Real(2)})), "101");
        // for-in over the wrapper finds nothing of its own to enumerate.
        EXPECT_TRUE(ForInNames(JS_ObjectOf(&object)).empty());
        DynValue_Free(&object);
    }
}

TEST_F(NumberTest, ConstantsOnTheConstructor) {
    struct Case {
        const char* name;
        // Bits are compared because NaN is not equal to itself, so comparing the doubles would
        // fail for that row.
        uint64_t bits;
    } cases[] = {
        {"MAX_VALUE", 0x7FEFFFFFFFFFFFFF},        {"MIN_VALUE", 1},
        {"NaN", 0x7FFFFFFFFFFFFFFF},              {"NEGATIVE_INFINITY", 0xFFF0000000000000},
        {"POSITIVE_INFINITY", 0x7FF0000000000000},
    };
    for (const auto& c : cases) {
        DynValue* entry = JS_OwnEntry(number, c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(std::bit_cast<uint64_t>(entry->real), c.bits) << c.name;
        // No attribute bit is set, so the constants are neither writable, enumerable nor
        // configurable.
        EXPECT_EQ(entry->flags, 0u) << c.name;
    }
    EXPECT_EQ(JS_OwnEntry(number, "length")->real, 0);
    EXPECT_EQ(JS_ObjectOf(&number->m_pSlots[0]), g_JSNumberPrototype);
}

}  // namespace KW_LOCAL
}  // namespace
