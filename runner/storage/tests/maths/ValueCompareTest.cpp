// The three-way comparison that compiled scripts and the containers use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "storage/tests/maths/MathTestSupport.h"

namespace {
namespace KW_LOCAL {

// Runs DynValue_Compare over pairs of values and checks its answer: -1 for smaller, 0 for equal, 1
// for greater. The answer 1 also covers pairs that have no order, such as NaN against a number, so
// swapping the sides doesn't always swap the sign. The table holds one row per rule and builds its
// values anew for each run, since strings own memory. Arrays, pointers and marked values follow in
// separate tests because they need a shared value, related addresses or a changed kind word.
struct CompareCase {
    const char* what;
    DynValue (*lhs)();
    DynValue (*rhs)();
    double tolerance;
    int expected;
};

constexpr double kEpsilon = 1e-10;
// From 2^24 on, a single can't hold every whole number: 16777217 rounds to 16777216. The cases use
// this to show which side of a pair is rounded.
constexpr double kTwo24 = 16777216.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two reals are compared as singles, so 2^24 and 2^24 + 1 are equal; against an int32 only the
// integer behaves as rounded, so the real 2^24 + 1 comes out greater. The difference must be
// strictly below the tolerance: 0.5 against 0 with 0.5 gives 1, and with tolerance 0 even equal
// reals do. Against an int64 the real loses its fraction, so 5 equals 5.9. The lowest integers are
// paired with 1 because a plain subtraction would overflow there.
const CompareCase kCases[] = {
    {"0.3 against 0.1 + 0.2", [] { return RealArg(0.3); }, [] { return RealArg(0.1 + 0.2); }, kEpsilon, 0},
    {"1 against 1.00000001 (same single)", [] { return RealArg(1.0); }, [] { return RealArg(1.00000001); }, kEpsilon, 0},
    {"1 against 1.0000001", [] { return RealArg(1.0); }, [] { return RealArg(1.0000001); }, kEpsilon, -1},
    {"2^24 against 2^24 + 1 as reals", [] { return RealArg(kTwo24); }, [] { return RealArg(kTwo24 + 1); }, kEpsilon, 0},
    {"real 2^24 + 1 against int32 2^24 + 1", [] { return RealArg(kTwo24 + 1); }, [] { return Int32Arg(16777217); }, kEpsilon, 1},
    {"int32 2^24 + 1 against real 2^24 + 1", [] { return Int32Arg(16777217); }, [] { return RealArg(kTwo24 + 1); }, kEpsilon, -1},
    {"equal reals, tolerance 0", [] { return RealArg(2.0); }, [] { return RealArg(2.0); }, 0.0, 1},
    {"strict tolerance: 0.5 against 0 with 0.5", [] { return RealArg(0.5); }, [] { return RealArg(0.0); }, 0.5, 1},
    {"1e-9 against 0 with 1e-10", [] { return RealArg(1e-9); }, [] { return RealArg(0.0); }, 1e-10, 1},
    {"1e-9 against 0 with 1e-8", [] { return RealArg(1e-9); }, [] { return RealArg(0.0); }, 1e-8, 0},
    {"smaller real", [] { return RealArg(1.0); }, [] { return RealArg(2.0); }, kEpsilon, -1},
    {"NaN against real", [] { return RealArg(kNaN); }, [] { return RealArg(1.0); }, kEpsilon, 1},
    {"real against NaN", [] { return RealArg(1.0); }, [] { return RealArg(kNaN); }, kEpsilon, 1},
    {"bool true against real 1", [] { return BoolArg(1.0); }, [] { return RealArg(1.0); }, kEpsilon, 0},
    {"real 0 against bool true", [] { return RealArg(0.0); }, [] { return BoolArg(1.0); }, kEpsilon, -1},
    {"bool against int32", [] { return BoolArg(1.0); }, [] { return Int32Arg(2); }, kEpsilon, -1},
    {"int32 against bool", [] { return Int32Arg(1); }, [] { return BoolArg(1.0); }, kEpsilon, 0},
    {"bool against int64", [] { return BoolArg(1.0); }, [] { return Int64Arg(0); }, kEpsilon, 1},
    {"real 5 against string", [] { return RealArg(5.0); }, [] { return StringArg("a"); }, kEpsilon, -1},
    {"string against real 5", [] { return StringArg("a"); }, [] { return RealArg(5.0); }, kEpsilon, 1},
    {"string against undefined", [] { return StringArg("a"); }, [] { return DynValue_Undefined(); }, kEpsilon, 1},
    {"undefined against string", [] { return DynValue_Undefined(); }, [] { return StringArg("a"); }, kEpsilon, 1},
    {"undefined against undefined", [] { return DynValue_Undefined(); }, [] { return DynValue_Undefined(); }, kEpsilon, 0},
    {"int32 min against 1", [] { return Int32Arg(INT32_MIN); }, [] { return Int32Arg(1); }, kEpsilon, -1},
    {"int32 equal", [] { return Int32Arg(7); }, [] { return Int32Arg(7); }, kEpsilon, 0},
    {"int64 min against 1", [] { return Int64Arg(INT64_MIN); }, [] { return Int64Arg(1); }, kEpsilon, -1},
    {"int32 against int64", [] { return Int32Arg(-1); }, [] { return Int64Arg(5000000000LL); }, kEpsilon, -1},
    {"int64 against int32", [] { return Int64Arg(5000000000LL); }, [] { return Int32Arg(-1); }, kEpsilon, 1},
    {"int64 5 against 5.9", [] { return Int64Arg(5); }, [] { return RealArg(5.9); }, kEpsilon, 0},
    {"int64 5 against -5.9", [] { return Int64Arg(5); }, [] { return RealArg(-5.9); }, kEpsilon, 1},
    {"-5.9 against int64 -5", [] { return RealArg(-5.9); }, [] { return Int64Arg(-5); }, kEpsilon, 0},
    {"abc against abd", [] { return StringArg("abc"); }, [] { return StringArg("abd"); }, kEpsilon, -1},
    {"ab against abc", [] { return StringArg("ab"); }, [] { return StringArg("abc"); }, kEpsilon, -1},
    {"abc against abc", [] { return StringArg("abc"); }, [] { return StringArg("abc"); }, kEpsilon, 0},
    {"high byte after ASCII", [] { return StringArg("\xC3\xA9"); }, [] { return StringArg("z"); }, kEpsilon, 1},
    {"string without text", [] { return NullStringArg(); }, [] { return StringArg(""); }, kEpsilon, 1},
    {"real against int32 kinds differ only by rounding", [] { return RealArg(3.0); }, [] { return Int32Arg(3); }, kEpsilon, 0},
};

class ValueCompareTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(ValueCompareTable, GivesTheRuleOfThePair) {
    const CompareCase& c = GetParam();
    // Both values belong to the test: the comparison only gets their addresses, so they are freed
    // below, after it.
    DynValue lhs = c.lhs();
    DynValue rhs = c.rhs();
    EXPECT_EQ(DynValue_Compare(&lhs, &rhs, c.tolerance), c.expected) << c.what;
    DynValue_Free(&lhs);
    DynValue_Free(&rhs);
}

INSTANTIATE_TEST_SUITE_P(MathsPairs, ValueCompareTable, ::testing::ValuesIn(kCases), CaseName());

TEST(ValueCompare, AnArrayNeverEqualsItself) {
    DynValue a = ArrayArg({1, 2});
    // Even the same record on both sides gives 1, so a caller can't use 0 to recognise an array.
    EXPECT_EQ(DynValue_Compare(&a, &a, kEpsilon), 1);
    DynValue_Free(&a);
}

TEST(ValueCompare, PointersOrderHigherAddressFirst) {
    // Two cells of one array, because only then does the language define which address is higher.
    int cells[2];
    DynValue low = DynValue_Undefined();
    DynValue high = DynValue_Undefined();
    DynValue_SetPointer(&low, &cells[0], false);
    DynValue_SetPointer(&high, &cells[1], false);
    EXPECT_EQ(DynValue_Compare(&low, &low, kEpsilon), 0);
    // The sign is the reverse of the one for numbers: the lower address against the higher gives
    // 1, where 1.0 against 2.0 gives -1.
    EXPECT_EQ(DynValue_Compare(&low, &high, kEpsilon), 1);
    EXPECT_EQ(DynValue_Compare(&high, &low, kEpsilon), -1);
}

TEST(ValueCompare, NestingMarksAreIgnored) {
    DynValue marked = RealArg(3.0);
    // Sets a tag bit beside the kind, so the two kind words differ although both values are the
    // real 3.
    marked.kind |= KIND_TAG_MAP;
    DynValue plain = RealArg(3.0);
    EXPECT_EQ(DynValue_Compare(&marked, &plain, kEpsilon), 0);
    // With tolerance 0 the pair gives 1, just as two unmarked equal reals do, so the marked value
    // goes through the same rule for reals.
    EXPECT_EQ(DynValue_Compare(&marked, &plain, 0.0), 1);
}

}  // namespace KW_LOCAL
}  // namespace
