// The numeric built-ins of the maths family and their typed entries.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/Random.h"
#include "core/tests/support/TestExit.h"
#include "storage/MathFunctions.h"
#include "storage/tests/maths/MathTestSupport.h"

namespace {
namespace KW_LOCAL {

// Calls the handler directly with one real and returns its real result, without going through the
// table of registered names.
double Call1(BuiltinHandler h, double x) {
    HandlerCall c(h, {RealArg(x)});
    return c.Real();
}
double Call2(BuiltinHandler h, double x, double y) {
    HandlerCall c(h, {RealArg(x), RealArg(y)});
    return c.Real();
}

// --- rounding and powers -------------------------------------------------------------------

struct UnaryCase {
    const char* what;
    BuiltinHandler handler;
    double x;
    double expected;
};

// Halves round to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. A value beyond
// the 32-bit range gives -2147483648 whatever its sign. The fraction keeps the sign of its
// argument, so -1.25 gives -0.25. The angle conversions use pi rounded to single precision, which
// departs from the double value at the eighth digit.
const UnaryCase kUnary[] = {
    {"round 0.5", F_Round, 0.5, 0},
    {"round 1.5", F_Round, 1.5, 2},
    {"round -0.5", F_Round, -0.5, 0},
    {"round 2.5", F_Round, 2.5, 2},
    {"round 3.5", F_Round, 3.5, 4},
    {"round -2.5", F_Round, -2.5, -2},
    {"round 2.6", F_Round, 2.6, 3},
    {"round 3e9", F_Round, 3e9, -2147483648.0},
    {"round -3e9", F_Round, -3e9, -2147483648.0},
    {"round 2147483647", F_Round, 2147483647.0, 2147483647.0},
    {"floor -1.5", F_Floor, -1.5, -2},
    {"ceil -1.5", F_Ceil, -1.5, -1},
    {"ceil 1.2", F_Ceil, 1.2, 2},
    {"frac -1.25", F_Frac, -1.25, -0.25},
    {"frac 2.75", F_Frac, 2.75, 0.75},
    {"abs -3", F_Abs, -3, 3},
    {"sign -7", F_Sign, -7, -1},
    {"sign 0", F_Sign, 0, 0},
    {"sign 0.1", F_Sign, 0.1, 1},
    {"sqr -3", F_Sqr, -3, 9},
    {"sqrt 9", F_Sqrt, 9, 3},
    {"exp 0", F_Exp, 0, 1},
    {"ln e", F_Ln, M_E, 1},
    {"log2 8", F_Log2, 8, 3},
    {"log10 1000", F_Log10, 1000, 3},
    {"degtorad 180 uses single pi", F_DegToRad, 180, 3.1415927410125732},
    {"radtodeg single pi", F_RadToDeg, 3.1415927410125732, 180},
};

class UnaryTable : public ::testing::TestWithParam<UnaryCase> {};

TEST_P(UnaryTable, GivesTheReal) {
    const UnaryCase& c = GetParam();
    // This comparison allows a few units in the last place, enough for differences between maths
    // libraries but far too little to hide the wrong pi. It also takes -0 for 0, so the sign of
    // zero has a test of its own further down.
    EXPECT_DOUBLE_EQ(Call1(c.handler, c.x), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(MathsNumbers, UnaryTable, ::testing::ValuesIn(kUnary), CaseName());

TEST(MathPowers, PowerAndLogarithmOfBase) {
    EXPECT_DOUBLE_EQ(Call2(F_Power, 2, 10), 1024);
    // With the arguments the other way round the answer would be a third.
    EXPECT_DOUBLE_EQ(Call2(F_LogN, 2, 8), 3);  // base first
    EXPECT_TRUE(std::isinf(Call1(F_Ln, 0)));   // what the standard function gives
}

TEST(MathPowers, SignEntryGivesMinusOneForNaN) {
    // NaN is not above, below or equal to zero, yet the entry answers -1 instead of passing NaN
    // on.
    EXPECT_EQ(Math_Sign(std::nan("")), -1.0);
    EXPECT_EQ(Math_Sign(0.0), 0.0);
    EXPECT_EQ(Math_Abs(-2.5), 2.5);
}

class MathErrors : public MathReportTest {};

// The error is reported and the call still returns, with 0 in place of NaN, so the caller carries
// on.
TEST_F(MathErrors, SqrtOfNegativeReportsAndGivesZero) {
    HandlerCall c(F_Sqrt, {RealArg(-1)});
    EXPECT_EQ(c.Real(), 0.0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "Cannot apply sqrt to negative number.");
}

TEST_F(MathErrors, SqrtOfTextThatIsNoNumberReports) {
    HandlerCall c(F_Sqrt, {StringArg("abc")});
    EXPECT_EQ(c.Real(), 0.0);
    EXPECT_EQ(Reports().size(), 1u);
}

// Sqrt takes its argument through a conversion that reads numbers from text, unlike sin, which
// refuses text in a test below.
TEST_F(MathErrors, SqrtReadsANumberFromText) {
    HandlerCall c(F_Sqrt, {StringArg("16")});
    EXPECT_EQ(c.Real(), 4.0);
    EXPECT_TRUE(Reports().empty());
}

struct RangeErrorCase {
    BuiltinHandler handler;
    double x;
    const char* message;
};

// The degree forms report under the names of the radian forms, so darcsin's message says arcsin().
// The value -1.01 lies just outside the accepted range of -1 to 1.
TEST_F(MathErrors, InverseSineAndCosineOutsideTheRangeReport) {
    const RangeErrorCase cases[] = {
        {F_ArcSin, 1.5, "Error in function arcsin()."},
        {F_DArcSin, -1.01, "Error in function arcsin()."},
        {F_ArcCos, 2, "Error in function arccos()."},
        {F_DArcCos, -3, "Error in function arccos()."},
    };
    for (const RangeErrorCase& c : cases) {
        // Reports pile up over the calls, so they are cleared for each case to make the count of
        // one hold.
        Reports().clear();
        EXPECT_EQ(Call1(c.handler, c.x), 0.0);
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_EQ(Reports()[0], c.message);
    }
}

// Even "1" is refused here, since sin's getter wants a number and does not convert text. The error
// ends the run, which CatchExit turns into the exit code checked below.
TEST(MathArguments, SinglePrecisionGetterRefusesText) {
    TestExitGuard guard;
    const int code = CatchExit([] { HandlerCall c(F_Sin, {StringArg("1")}); });
    EXPECT_EQ(code, 1);
    EXPECT_NE(guard.MainText().find("expecting a Number (ZUGF)"), std::string::npos);
}

// Clamp needs three arguments and gets one. The missing ones must end in the same kind of type
// error as a wrong kind, without a read past the end of the arguments.
TEST(MathArguments, AMissingArgumentIsATypeErrorNotARead) {
    TestExitGuard guard;
    const int code = CatchExit([] { HandlerCall c(F_Clamp, {RealArg(1)}); });
    EXPECT_EQ(code, 1);
    EXPECT_NE(guard.MainText().find("expecting a Number"), std::string::npos);
}

// --- trigonometry (expected values computed independently with numpy float32) --------------

struct TrigCase {
    const char* what;
    BuiltinHandler handler;
    double x;
    double y;  // second argument of the two-argument forms
    double expected;
};

// The expected values are single precision results written out as doubles. That is why sin 1 is
// 0.84147095... rather than the double's 0.84147098..., and why dcos 60 lies one single step below
// a half. Results very close to zero snap to it: the sine of the single pi would otherwise be
// about -0.00000009.
const TrigCase kTrig[] = {
    {"sin 1", F_Sin, 1.0, 0, 0.8414709568023682},
    {"cos 2", F_Cos, 2.0, 0, -0.416146844625473},
    {"tan 0.5", F_Tan, 0.5, 0, 0.5463024973869324},
    {"sin of single pi snaps", F_Sin, 3.1415927410125732, 0, 0},
    {"sin 0.000001 snaps", F_Sin, 0.000001, 0, 0},
    {"cos 0", F_Cos, 0, 0, 1},
    {"arcsin 1", F_ArcSin, 1, 0, 1.5707963705062866},
    {"arctan2 (y first)", F_ArcTan2, 1, 2, 0.46364760398864746},
    {"dsin 30 exactly a half", F_DSin, 30, 0, 0.5},
    {"dsin 45", F_DSin, 45, 0, 0.7071067690849304},
    {"dcos 60", F_DCos, 60, 0, 0.4999999701976776},
    {"dcos 90 snaps", F_DCos, 90, 0, 0},
    {"dtan 45", F_DTan, 45, 0, 1.0},
    {"darcsin 0.5", F_DArcSin, 0.5, 0, 30.0},
    {"darccos 0.3", F_DArcCos, 0.3, 0, 72.54238891601562},
    {"darctan 1", F_DArcTan, 1, 0, 45.0},
    {"darctan2 -1 -1", F_DArcTan2, -1, -1, -135.0},
};

class TrigTable : public ::testing::TestWithParam<TrigCase> {};

TEST_P(TrigTable, MatchesSinglePrecisionSteps) {
    const TrigCase& c = GetParam();
    // The handler decides how many arguments are passed, and y is ignored for the rest. A new
    // two-argument function in the table has to be added to this condition as well.
    const bool twoArguments = c.handler == F_ArcTan2 || c.handler == F_DArcTan2;
    const double got = twoArguments ? Call2(c.handler, c.x, c.y) : Call1(c.handler, c.x);
    // The comparison is exact on purpose: a handler that worked in double precision throughout
    // would give nearly the same number and must fail.
    EXPECT_EQ(got, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(MathsAngles, TrigTable, ::testing::ValuesIn(kTrig), CaseName());

// This entry differs from the cos built-in, which works in single precision. The double cosine of
// M_PI / 2 is about 6e-17, and the snap makes it 0.
TEST(MathTrig, CosEntryIsDoublePrecisionWithSnap) {
    EXPECT_EQ(Math_Cos(1.0), std::cos(1.0));
    EXPECT_EQ(Math_Cos(M_PI / 2), 0.0);
    EXPECT_EQ(Math_DegToRad(90), 3.1415927410125732 * 90 / 180);
}

// --- random --------------------------------------------------------------------------------

class MathRandom : public ::testing::Test {
protected:
    // A fixed seed makes the draws the same on each run, so the tests that count which values turn
    // up cannot fail by chance now and then.
    void SetUp() override { Random_Seed(12345); }
    // The generator is shared by the whole program, so its version and seed are put back for the
    // tests that follow.
    void TearDown() override {
        Random_SetOldVersion(false);
        Random_Seed(0);
    }
};

// The upper end is left out of both intervals. The range is given as 5, 2 to show that the ends
// may come in either order.
TEST_F(MathRandom, RandomAndRangeStayInTheirInterval) {
    for (int i = 0; i < 500; ++i) {
        const double r = Call1(F_Random, 10);
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 10.0);
        const double s = Call2(F_RandomRange, 5, 2);
        EXPECT_GE(s, 2.0);
        EXPECT_LT(s, 5.0);
    }
}

// Replays the same seed by hand: the built-in must take one real below 1 from the shared generator
// and multiply it by its argument, which gives the same bits.
TEST_F(MathRandom, RandomDrawsFromTheRunnerGenerator) {
    Random_Seed(99);
    const double expected = Random_Real(1.0) * 7.0;
    Random_Seed(99);
    EXPECT_EQ(Call1(F_Random, 7), expected);
}

TEST_F(MathRandom, IntegerDrawsIncludeBothEnds) {
    struct Case {
        BuiltinHandler handler;
        int64_t a, b;  // arguments (b unused by irandom)
        int64_t lo, hi;
    };
    // A negative bound counts from itself up to 0, so irandom of -3 gives -3 to 0. Ends in the
    // wrong order are swapped, so 5, 2 gives 2 to 5.
    const Case cases[] = {
        {F_IRandom, 0, 0, 0, 0},
        {F_IRandom, 3, 0, 0, 3},
        {F_IRandom, -3, 0, -3, 0},
        {F_IRandomRange, 5, 2, 2, 5},
        {F_IRandomRange, -2, 1, -2, 1},
    };
    for (const Case& c : cases) {
        std::set<int64_t> seen;
        // No case has more than four possible values, so 400 draws leave practically no chance of
        // missing one.
        for (int i = 0; i < 400; ++i) {
            const double r = c.handler == F_IRandom ? Call1(c.handler, static_cast<double>(c.a))
                                                    : Call2(c.handler, static_cast<double>(c.a), static_cast<double>(c.b));
            EXPECT_EQ(r, std::trunc(r));
            EXPECT_GE(r, static_cast<double>(c.lo));
            EXPECT_LE(r, static_cast<double>(c.hi));
            seen.insert(static_cast<int64_t>(r));
        }
        // The draws are whole and within the bounds, so a full count means that each value turned
        // up. For 2 to 5 that is 5 - 2 + 1 = 4 values.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1));
    }
}

// Including the end means adding one to the bound, which does not fit at INT64_MAX. The full span
// holds 2 to the 64th values, more than a 64-bit count can hold. Any result is in range there, so
// the last check looks at the kind alone.
TEST_F(MathRandom, IntegerDrawsAtTheEndsOfTheRangeDoNotOverflow) {
    HandlerCall top(F_IRandom, {Int64Arg(INT64_MAX)});
    EXPECT_GE(top.Real(), 0.0);
    HandlerCall bottom(F_IRandom, {Int64Arg(INT64_MIN)});
    EXPECT_LE(bottom.Real(), 0.0);
    HandlerCall span(F_IRandomRange, {Int64Arg(INT64_MIN), Int64Arg(INT64_MAX)});
    EXPECT_EQ(span.Kind(), static_cast<uint32_t>(VALUE_REAL));
}

// The bound itself is left out on either side: 10 gives 0 to 9 and -10 gives -9 to 0.
TEST_F(MathRandom, Int64BelowTakesTheSignOfTheBound) {
    for (int i = 0; i < 200; ++i) {
        const int64_t p = Random_Int64Below(10);
        EXPECT_GE(p, 0);
        EXPECT_LT(p, 10);
        const int64_t n = Random_Int64Below(-10);
        EXPECT_LE(n, 0);
        EXPECT_GT(n, -10);
    }
}

// With no arguments the answer is the real 0, and with one it is that argument, text included.
// Three hundred draws then show that each of three arguments can be picked.
TEST_F(MathRandom, ChooseCopiesOneArgumentOfAnyKind) {
    {
        HandlerCall none(F_Choose, {});
        EXPECT_EQ(none.Real(), 0.0);
    }
    for (int i = 0; i < 20; ++i) {
        HandlerCall one(F_Choose, {StringArg("a")});
        EXPECT_EQ(one.Text(), "a");
    }
    std::set<double> seen;
    for (int i = 0; i < 300; ++i) {
        HandlerCall c(F_Choose, {RealArg(1), RealArg(2), RealArg(3)});
        seen.insert(c.Real());
    }
    EXPECT_EQ(seen, (std::set<double>{1, 2, 3}));
}

// The seed is kept as 32 unsigned bits, so -1 goes in and 4294967295 comes back.
TEST_F(MathRandom, SeedIsStoredAndReadBackUnsigned) {
    HandlerCall set(F_RandomSetSeed, {RealArg(-1)});
    EXPECT_EQ(set.Real(), 0.0);
    HandlerCall get(F_RandomGetSeed, {});
    EXPECT_EQ(get.Real(), 4294967295.0);
}

TEST_F(MathRandom, SameSeedSameDraws) {
    // Setting the seed restarts the sequence, so the first draw after each call is the same even
    // though a draw was made in between.
    HandlerCall s1(F_RandomSetSeed, {RealArg(42)});
    const double a = Call1(F_Random, 1);
    HandlerCall s2(F_RandomSetSeed, {RealArg(42)});
    EXPECT_EQ(Call1(F_Random, 1), a);
}

TEST_F(MathRandom, RandomizeSeedsTheGeneratorWithWhatItAnswers) {
    HandlerCall r(F_Randomize, {});
    const double seed = r.Real();
    // The answer is the seed as a signed number and may be negative. Converting a negative real
    // straight to unsigned is undefined in C++, so it goes through int32_t first; -1 then becomes
    // 4294967295.
    EXPECT_EQ(static_cast<uint32_t>(static_cast<int32_t>(seed)), Random_GetSeed());
}

TEST_F(MathRandom, OldVersionSwitchAnswersZeroAndSwitchesBack) {
    // Reseeds before drawing, so the two lists start from the same state and can differ just
    // through the generator version in use.
    auto draws = [] {
        Random_Seed(7);
        std::vector<uint32_t> v;
        for (int i = 0; i < 8; ++i) v.push_back(Random_Next());
        return v;
    };
    const std::vector<uint32_t> current = draws();
    HandlerCall old(F_RandomUseOldVersion, {RealArg(1)});
    EXPECT_EQ(old.Real(), 0.0);
    HandlerCall back(F_RandomUseOldVersion, {RealArg(0)});
    EXPECT_EQ(draws(), current);
}

// --- aggregates ----------------------------------------------------------------------------

TEST(MathAggregates, MinKeepsTheWinningArgumentAndItsKind) {
    {
        // The text counts as the number 2 and wins, but the result is the argument itself and so
        // stays text.
        HandlerCall c(F_Min, {RealArg(3), StringArg("2")});
        EXPECT_EQ(c.Text(), "2");
    }
    {
        // On a tie the first argument is kept, which its int32 kind gives away.
        HandlerCall c(F_Min, {Int32Arg(3), RealArg(3.0)});
        EXPECT_EQ(c.Kind(), static_cast<uint32_t>(VALUE_INT32));
        EXPECT_EQ(c.Result().i32, 3);
    }
    {
        // The int64 is compared as a number with the other kinds, yet comes back as an int64
        // rather than a real.
        HandlerCall c(F_Max, {RealArg(1), Int64Arg(9), BoolArg(1)});
        EXPECT_EQ(c.Kind(), static_cast<uint32_t>(VALUE_INT64));
        EXPECT_EQ(c.Result().i64, 9);
    }
    {
        HandlerCall c(F_Max, {});
        EXPECT_EQ(c.Real(), 0.0);
    }
    {
        HandlerCall c(F_Min, {RealArg(4), RealArg(-2), RealArg(7)});  // min3 shares the handler
        EXPECT_EQ(c.Real(), -2.0);
    }
}

// The typed entries take an array of pointers and compare text by its number, so "10" beats 5. The
// same result is written twice and then released separately from c, because it has its own hold on
// the text.
TEST(MathAggregates, TypedMinAndMaxOverPointers) {
    DynValue a = RealArg(5), b = RealArg(-1), c = StringArg("10");
    DynValue* list[] = {&a, &b, &c};
    DynValue result = DynValue_Undefined();
    DynValue_Min(&result, 3, list);
    EXPECT_EQ(result.real, -1.0);
    DynValue_Max(&result, 3, list);
    EXPECT_STREQ(DynValue_GetText(&result), "10");
    DynValue_Free(&result);
    DynValue_Free(&c);
}

TEST(MathAggregates, MeanMedianClampLerp) {
    {
        HandlerCall c(F_Mean, {RealArg(1), RealArg(2), RealArg(3), RealArg(4)});
        EXPECT_EQ(c.Real(), 2.5);
    }
    {
        HandlerCall c(F_Mean, {});
        EXPECT_EQ(c.Real(), 0.0);
    }
    {
        // An even count takes the upper of the two middle values rather than their mean: 1, 2, 3,
        // 4 gives 3.
        HandlerCall c(F_Median, {RealArg(4), RealArg(1), RealArg(3), RealArg(2)});
        EXPECT_EQ(c.Real(), 3.0);
    }
    {
        HandlerCall c(F_Median, {RealArg(5)});
        EXPECT_EQ(c.Real(), 5.0);
    }
    {
        HandlerCall c(F_Median, {RealArg(0), RealArg(1.7), RealArg(1)});  // clamps to 0..1
        EXPECT_EQ(c.Real(), 1.0);
    }
    {
        // In sorted order this is 1, 2, NaN, so the middle one is 2.
        HandlerCall c(F_Median, {StringArg("x"), RealArg(2), RealArg(1)});  // NaN sorts last
        EXPECT_EQ(c.Real(), 2.0);
    }
    {
        HandlerCall c(F_Median, {});
        EXPECT_EQ(c.Real(), 0.0);
    }
    struct ClampCase {
        double v, lo, hi, expected;
    };
    // The lower bound is applied first and the upper one last, so the upper wins when they are
    // crossed: 5 with bounds 10 and 3 is raised to 10 and then cut to 3. The other order would
    // give 10.
    for (const ClampCase& k : {ClampCase{5, 10, 3, 3}, ClampCase{5, 1, 3, 3}, ClampCase{2, 1, 3, 2}, ClampCase{0, 1, 3, 1}}) {
        HandlerCall c(F_Clamp, {RealArg(k.v), RealArg(k.lo), RealArg(k.hi)});
        EXPECT_EQ(c.Real(), k.expected);
    }
    // A quarter of the way from 2 to 10 is 2 + 8 * 0.25 = 4.
    HandlerCall l(F_Lerp, {RealArg(2), RealArg(10), RealArg(0.25)});
    EXPECT_EQ(l.Real(), 4.0);
}

// --- geometry (expected values computed independently with numpy float32) ------------------

struct GeometryCase {
    const char* what;
    BuiltinHandler handler;
    std::vector<double> args;
    double expected;
};

const GeometryCase kGeometry[] = {
    {"distance 3-4-5", F_PointDistance, {1, 2, 4, 6}, 5},
    {"distance in single steps", F_PointDistance, {0.1, 0.2, 3.7, 9.9}, 10.34649658203125},
    {"distance 3d", F_PointDistance3D, {1.5, 2, 3, 4, 6.25, 15}, 12.973530769348145},
    {"direction straight down", F_PointDirection, {0, 0, 0, 10}, 270},
    {"direction straight up", F_PointDirection, {0, 0, 0, -10}, 90},
    {"direction right", F_PointDirection, {0, 0, 10, 0}, 0},
    {"direction left", F_PointDirection, {0, 0, -10, 0}, 180},
    {"direction none", F_PointDirection, {0, 0, 0, 0}, 0},
    {"direction up-right", F_PointDirection, {0, 0, 3, -4}, 53.13010025024414},
    {"direction down-left", F_PointDirection, {1, 1, 0.3, 2.9}, 249.775146484375},
    {"lengthdir_x 10 90", F_LengthDirX, {10, 90}, 0},
    {"lengthdir_y 10 90", F_LengthDirY, {10, 90}, -10},
    {"lengthdir_x 10 45", F_LengthDirX, {10, 45}, 7.071067810058594},
    {"lengthdir_y 7.5 30", F_LengthDirY, {7.5, 30}, -3.75},
    {"angle_difference 10 350", F_AngleDifference, {10, 350}, 20},
    {"angle_difference 350 10", F_AngleDifference, {350, 10}, -20},
    {"angle_difference 720.5 0.25", F_AngleDifference, {720.5, 0.25}, 0.25},
    {"dot product", F_DotProduct, {1, 2, 3, 4}, 11},
    {"dot product 3d", F_DotProduct3D, {1, 2, 3, 4, 5, 6}, 32},
    {"dot product normalised", F_DotProductNormalised, {1, 2, 3, 4.1}, 0.9859139540386324},
    {"dot product 3d normalised", F_DotProduct3DNormalised, {2, 0, 0, 0, 0, 5}, 0},
};

class GeometryTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTable, MatchesSinglePrecisionSteps) {
    const GeometryCase& c = GetParam();
    std::vector<DynValue> args;
    for (double d : c.args) args.push_back(RealArg(d));
    HandlerCall call(c.handler, args);
    // This is exact, as in the angle table, so the order and precision of the steps inside the
    // handlers matter.
    EXPECT_EQ(call.Real(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(MathsShapes, GeometryTable, ::testing::ValuesIn(kGeometry), CaseName());

// Results that are whole numbers, or snapped to them, are never -0: 1 / x is +inf.
TEST(MathGeometry, WholeAndSnappedZerosArePositive) {
    const struct {
        const char* what;
        BuiltinHandler handler;
        std::vector<double> args;
    } cases[] = {
        {"round -0.5", F_Round, {-0.5}},
        {"round -0.2", F_Round, {-0.2}},
        {"round -0", F_Round, {-0.0}},
        {"ceil -0.5", F_Ceil, {-0.5}},
        {"floor -0", F_Floor, {-0.0}},
        {"lengthdir_x 10 90", F_LengthDirX, {10, 90}},
        {"lengthdir_x 10 270", F_LengthDirX, {10, 270}},
        {"lengthdir_y 10 0", F_LengthDirY, {10, 0}},
        {"lengthdir_y 10 180", F_LengthDirY, {10, 180}},
        {"lengthdir_x -0.00001 0", F_LengthDirX, {-0.00001, 0}},
    };
    for (const auto& c : cases) {
        std::vector<DynValue> args;
        for (double d : c.args) args.push_back(RealArg(d));
        HandlerCall call(c.handler, args);
        // Comparing with 0 would let -0 through, since the two are equal. Dividing tells them
        // apart, because 1 / -0 is minus infinity.
        EXPECT_EQ(1 / call.Real(), INFINITY) << c.what;
    }
    // The typed entries are checked as well, as they can be called without a handler.
    EXPECT_FALSE(std::signbit(Math_LengthDirY(10, 0)));
    EXPECT_FALSE(std::signbit(Math_LengthDirX(10, 90)));
}

TEST(MathGeometry, LengthDirSnapsNearIntegersTowardZero) {
    EXPECT_EQ(Math_LengthDirX(3.00001f, 0), 3.0f);
    EXPECT_EQ(Math_LengthDirX(-3.00001f, 0), -3.0f);
    EXPECT_EQ(Math_LengthDirX(2.99999f, 0), 2.99999f);
    EXPECT_EQ(Math_LengthDirY(-3.00001f, 270), -3.0f);
}

// The product is 0 and so is the product of the lengths, and 0 / 0 gives NaN, which is passed on
// to the caller.
TEST(MathGeometry, ZeroLengthVectorDividesByZero) {
    HandlerCall c(F_DotProductNormalised, {RealArg(0), RealArg(0), RealArg(1), RealArg(0)});
    EXPECT_TRUE(std::isnan(c.Real()));
}

// --- epsilon -------------------------------------------------------------------------------

TEST(MathEpsilon, SetAcceptsOnlyZeroUpToOne) {
    // The epsilon is a global that other comparisons rely on, so it is kept here and put back at
    // the end.
    const double saved = g_MathEpsilon;
    EXPECT_EQ(saved, 1e-10);
    // The value 1 is itself refused. A refused call changes neither the epsilon nor the result
    // slot, which LeftAsGiven checks.
    for (double bad : {1.0, -0.5, 7.0}) {
        HandlerCall c(F_MathSetEpsilon, {RealArg(bad)});
        EXPECT_TRUE(c.LeftAsGiven());
        EXPECT_EQ(g_MathEpsilon, saved);
    }
    {
        HandlerCall c(F_MathSetEpsilon, {StringArg("nonsense")});  // NaN is ignored
        EXPECT_EQ(g_MathEpsilon, saved);
    }
    {
        HandlerCall c(F_MathSetEpsilon, {RealArg(0.001)});
        HandlerCall g(F_MathGetEpsilon, {});
        EXPECT_EQ(g.Real(), 0.001);
    }
    g_MathEpsilon = saved;
}

}  // namespace KW_LOCAL
}  // namespace
