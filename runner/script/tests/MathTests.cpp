/*
 * Checks the script Math object against tables of inputs and expected doubles, with attention to
 * NaN, infinities, signed zeros and missing arguments. Most tests call a method by name through
 * the fixture and convert its result to a number, then compare it with a helper that is stricter
 * than plain equality. The last two tests go around that path: one inspects the stored property
 * entries, the other calls the random routine directly many times.
 */
#include <cmath>
#include <string>

#include "script/MathObject.h"
#include "script/ObjectModelInit.h"
#include "script/tests/BuiltinObjectFixture.h"

namespace {
namespace KW_LOCAL {

class MathTest : public BuiltinObjectTest {
protected:
    void SetUp() override {
        BuiltinObjectTest::SetUp();
        JS_InitMath();
        math = Global("Math");
        ASSERT_NE(math, nullptr);
    }
    double Math(const char* name, std::initializer_list<DynValue> args) { return TakeReal(CallMethod(math, name, args)); }
    ZUObjectBase* math = nullptr;
};

// Equal as numbers are printed: NaN equals NaN, and +0 and -0 differ.
void ExpectSameNumber(double actual, double expected, const std::string& what) {
    // NaN is unequal to itself, so an equality check would fail even on the right answer.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
    } else {
        EXPECT_EQ(actual, expected) << what;
        // Plain equality takes 0 and -0 as the same, so the sign bit is compared separately.
        EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << what << " sign";
    }
}

TEST_F(MathTest, RoundGoesToTheNearest32BitIntegerHalvesToEven) {
    // Input, then expected result. Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4.
    // NaN and values beyond the 32-bit range give -2147483648, even for the positive 1e10. For
    // -0.5 and -0.4 the zero must be positive, since the sign is compared too.
    const double cases[][2] = {
        {0.5, 0},  {1.5, 2},   {2.5, 2},           {3.5, 4},           {-2.5, -2},         {-0.5, 0},
        {-0.4, 0}, {1e10, -2147483648.0}, {NAN, -2147483648.0}, {-1e10, -2147483648.0}, {2147483647, 2147483647},
    };
    for (const auto& c : cases) ExpectSameNumber(Math("round", {DynValue_Real(c[0])}), c[1], std::to_string(c[0]));
}

TEST_F(MathTest, PowSpecialCases) {
    // Base, exponent, expected result. Some rows differ from C's pow: 1 to an infinite power is
    // NaN here and 1 there, and -2 to the 1e10 is NaN here although the exponent is a whole
    // number. A change that simply forwards to std::pow would fail on these rows.
    const double cases[][3] = {
        {2, 0.5, std::sqrt(2.0)}, {NAN, 0, 1},          {-8, 1.0 / 3, NAN},    {-2, 3, -8},
        {-2, 1e10, NAN},          {1, INFINITY, NAN},   {-1, -INFINITY, NAN},  {2, INFINITY, INFINITY},
        {0.5, INFINITY, 0},       {0.5, -INFINITY, INFINITY}, {2, NAN, NAN},  {NAN, 1, NAN},
        {-INFINITY, 3, -INFINITY}, {-INFINITY, 2, INFINITY}, {-INFINITY, -3, -0.0}, {INFINITY, -1, 0},
        {-0.0, 3, -0.0},          {-0.0, -3, -INFINITY}, {-0.0, -2, INFINITY}, {0, -1, INFINITY},
    };
    for (const auto& c : cases) {
        ExpectSameNumber(Math("pow", {DynValue_Real(c[0]), DynValue_Real(c[1])}), c[2],
                         "pow(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ")");
    }
    // The missing exponent acts like NaN, matching the row for 2 to the NaN.
    ExpectSameNumber(Math("pow", {DynValue_Real(2)}), NAN, "pow with one argument");
}

TEST_F(MathTest, MaxAndMin) {
    // With no arguments the result is the value that any number would replace: -Infinity for max,
    // Infinity for min.
    ExpectSameNumber(Math("max", {}), -INFINITY, "max()");
    ExpectSameNumber(Math("min", {}), INFINITY, "min()");
    // NaN decides the result even though a larger number follows it.
    ExpectSameNumber(Math("max", {DynValue_Real(1), DynValue_Real(NAN), DynValue_Real(5)}), NAN, "max(1, NaN, 5)");
    ExpectSameNumber(Math("min", {DynValue_Real(3), String("-2"), DynValue_Real(1)}), -2, "min(3, '-2', 1)");
    // Of two equal zeros the first stays, so swapping the arguments changes the sign of the
    // result.
    ExpectSameNumber(Math("max", {DynValue_Real(0), DynValue_Real(-0.0)}), 0, "max(0, -0)");
    ExpectSameNumber(Math("max", {DynValue_Real(-0.0), DynValue_Real(0)}), -0.0, "max(-0, 0)");
}

TEST_F(MathTest, OneArgumentFunctions) {
    ExpectSameNumber(Math("abs", {}), NAN, "abs()");
    ExpectSameNumber(Math("abs", {String("-3")}), 3, "abs('-3')");
    ExpectSameNumber(Math("floor", {DynValue_Real(-1.5)}), -2, "floor");
    ExpectSameNumber(Math("sqrt", {DynValue_Real(-1)}), NAN, "sqrt(-1)");
    ExpectSameNumber(Math("atan2", {DynValue_Real(1), DynValue_Real(0)}), M_PI / 2, "atan2(1, 0)");
    // An object without a primitive does not convert.
    EXPECT_EQ(Thrown([&] { Math("cos", {JS_ObjectValue(Ordinary())}); }), "TypeError: NoMessage");
}

TEST_F(MathTest, EveryMemberIsFixedAndHidden) {
    for (const char* name : {"abs", "acos", "asin", "atan", "atan2", "ceil", "cos", "exp", "floor", "log", "max",
                             "min", "pow", "random", "round", "sin", "sqrt", "tan", "PI", "E", "SQRT2"}) {
        DynValue* entry = JS_OwnEntry(math, name);
        ASSERT_NE(entry, nullptr) << name;
        // No attribute bit is set, so the members are neither writable, enumerable nor
        // configurable.
        EXPECT_EQ(entry->flags, 0u) << name;
        // PI, E and SQRT2 are numbers and skip this check. The functions report a length of 0
        // whatever they take, pow and atan2 included.
        if (ZUObjectBase* f = JS_ObjectOf(entry)) {
            EXPECT_EQ(JS_OwnEntry(f, "length")->real, 0) << name;
        }
    }
    EXPECT_EQ(JS_OwnEntry(math, "PI")->real, M_PI);
    EXPECT_STREQ(JS_ClassOf(math), "Math");
}

TEST_F(MathTest, RandomStepsThrough32767thsUpToOne) {
    bool sawOne = false;
    // If the 32768 steps from 0 to 1 are equally likely, 2000000 draws hit 1 about 61 times, so a
    // run without any is practically impossible. The loop ends at the first hit.
    for (int i = 0; i < 2000000 && !sawOne; ++i) {
        DynValue result = JS_Unset();
        JS_MathRandom(&result, nullptr, nullptr, 0, nullptr);
        const double r = result.real;
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 1);
        const double steps = r * 32767;
        // Scaled by 32767 the result must be a whole number; the tolerance only covers
        // floating-point rounding.
        ASSERT_NEAR(steps, std::round(steps), 1e-6);
        sawOne = r == 1;
    }
    EXPECT_TRUE(sawOne);
}

}  // namespace KW_LOCAL
}  // namespace
