// Kind tests, array built-ins and conversions of the maths family.
#include <gtest/gtest.h>

#include <cmath>

#include "core/MemoryManager.h"
#include "storage/TypeFunctions.h"
#include "storage/tests/maths/MathTestSupport.h"

namespace {
namespace KW_LOCAL {

// --- kind tests ----------------------------------------------------------------------------

struct KindCase {
    // Becomes part of the test's name through CaseName, which turns each character other than a
    // letter or digit into an underscore.
    const char* what;
    // A function rather than a stored value: HandlerCall frees its arguments, so every run needs a
    // fresh one.
    DynValue (*make)();
    BuiltinHandler test;
    double expected;
};

const KindCase kKinds[] = {
    {"real is real", [] { return RealArg(1.5); }, F_IsReal, 1},
    {"int32 is not real", [] { return Int32Arg(1); }, F_IsReal, 0},
    {"int32 is int32", [] { return Int32Arg(1); }, F_IsInt32, 1},
    {"int64 is int64", [] { return Int64Arg(1); }, F_IsInt64, 1},
    {"bool is bool", [] { return BoolArg(1); }, F_IsBool, 1},
    {"bool is not real", [] { return BoolArg(1); }, F_IsReal, 0},
    {"undefined", [] { return DynValue_Undefined(); }, F_IsUndefined, 1},
    {"string", [] { return StringArg("x"); }, F_IsString, 1},
    {"real is not string", [] { return RealArg(0); }, F_IsString, 0},
    {"array", [] { return ArrayArg({1}); }, F_IsArray, 1},
    {"marked real is not real",
     [] {
         DynValue v = RealArg(3);
         // The tag bit leaves the number alone but changes the kind word, so is_real answers 0.
         // Conversion to text behaves differently: a real marked the same way still prints as a
         // plain number.
         v.kind |= KIND_TAG_LIST;
         return v;
     },
     F_IsReal, 0},
    {"pointer",
     [] {
         DynValue v = DynValue_Undefined();
         // The address is null on purpose: is_ptr goes by the kind and not by what the pointer
         // holds.
         DynValue_SetPointer(&v, nullptr, false);
         return v;
     },
     F_IsPtr, 1},
    {"vec3",
     [] {
         DynValue v = DynValue_Undefined();
         v.kind = VALUE_VEC3;
         return v;
     },
     F_IsVec3, 1},
    {"vec4 is not vec3",
     [] {
         DynValue v = DynValue_Undefined();
         v.kind = VALUE_VEC4;
         return v;
     },
     F_IsVec3, 0},
    {"matrix",
     [] {
         DynValue v = DynValue_Undefined();
         v.kind = VALUE_MATRIX;
         return v;
     },
     F_IsMatrix, 1},
};

class KindTable : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindTable, ComparesTheWholeKindWord) {
    const KindCase& c = GetParam();
    // The call object owns the new value and frees it when the test ends, so nothing is freed
    // here.
    HandlerCall call(c.test, {c.make()});
    EXPECT_EQ(call.Real(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(MathsKinds, KindTable, ::testing::ValuesIn(kKinds), CaseName());

// --- arrays --------------------------------------------------------------------------------

// The caller's variable holding an array; arguments are further references to it.
class MathArrays : public ::testing::Test {
protected:
    // Starts every test with one row of three reals, 4, 5 and 6. The tests pass CopyArg
    // references, which HandlerCall releases, so this one stays valid until TearDown.
    void SetUp() override { m_Variable = ArrayArg({4, 5, 6}); }
    void TearDown() override { DynValue_Free(&m_Variable); }

    // Reads through a temporary that is freed before returning. It takes the real payload without
    // looking at the kind, so it suits only elements that hold reals.
    double Element(int32_t index) {
        DynValue out = DynValue_Undefined();
        DynValue_ReadElement(&out, &m_Variable, index);
        const double d = out.real;
        DynValue_Free(&out);
        return d;
    }
    // Does no bounds check: the row must already exist, so rowCount is tested first where a row is
    // expected to have been added.
    int32_t RowLength(int32_t row) const { return m_Variable.arr->rows[row].length; }

    DynValue m_Variable;
};

TEST_F(MathArrays, SetGrowsTheSharedRecordInPlace) {
    {
        // Index 5 lies beyond the three elements, so the row grows to length 6 and the gap at 3
        // and 4 is filled with 0.
        HandlerCall c(F_ArraySet, {CopyArg(m_Variable), RealArg(5), RealArg(1)});
        EXPECT_TRUE(c.LeftAsGiven());
    }
    // Asks through a new reference after the first was released: the length of 6 shows that the
    // store reached the record shared with the variable and not a private copy.
    HandlerCall length(F_ArrayLength1D, {CopyArg(m_Variable)});
    EXPECT_EQ(length.Real(), 6.0);
    EXPECT_EQ(Element(5), 1.0);
    EXPECT_EQ(Element(4), 0.0);
}

TEST_F(MathArrays, SetNeedsExactlyThreeArguments) {
    // The fourth argument makes the handler store nothing, so element 0 keeps its 4 instead of
    // becoming 9.
    HandlerCall c(F_ArraySet, {CopyArg(m_Variable), RealArg(0), RealArg(9), RealArg(1)});
    EXPECT_EQ(Element(0), 4.0);
}

TEST_F(MathArrays, PreAndPostAnswerTheNewAndOldElement) {
    {
        // Post stores 9 but answers the 4 that was there before; pre, below, answers the value
        // just stored, with its kind kept, here a string.
        HandlerCall post(F_ArraySetPost, {CopyArg(m_Variable), RealArg(0), RealArg(9)});
        EXPECT_EQ(post.Real(), 4.0);
    }
    EXPECT_EQ(Element(0), 9.0);
    {
        HandlerCall pre(F_ArraySetPre, {CopyArg(m_Variable), RealArg(1), StringArg("s")});
        EXPECT_EQ(pre.Text(), "s");
    }
    {
        HandlerCall post(F_ArraySetPost, {CopyArg(m_Variable), RealArg(10), RealArg(1)});
        EXPECT_EQ(post.Real(), 0.0);  // outside before the store
    }
    // Storing at index 10 made the row 11 long, although the old element it answered was only the
    // 0 of an index outside.
    EXPECT_EQ(RowLength(0), 11);
}

TEST_F(MathArrays, GetReadsElementsOrZero) {
    {
        HandlerCall c(F_ArrayGet, {CopyArg(m_Variable), RealArg(2)});
        EXPECT_EQ(c.Real(), 6.0);
    }
    {
        HandlerCall c(F_ArrayGet, {CopyArg(m_Variable), RealArg(100)});
        EXPECT_EQ(c.Real(), 0.0);
    }
    {
        // The lowest int32 is treated like any other index outside the row and gives 0.
        HandlerCall c(F_ArrayGet, {CopyArg(m_Variable), RealArg(-2147483648.0)});
        EXPECT_EQ(c.Real(), 0.0);  // never the whole array
    }
    {
        // A first argument that is no array leaves the result unset, unlike an index outside the
        // row, which gives a real 0.
        HandlerCall c(F_ArrayGet, {RealArg(5), RealArg(0)});
        EXPECT_TRUE(c.LeftAsGiven());
    }
}

TEST_F(MathArrays, TwoDimensionalIndexesMeetTheFlatOnes) {
    {
        // Row 1 doesn't exist yet: the store adds it with just enough room for column 2, so its
        // length becomes 3 while row 0 keeps its own.
        HandlerCall c(F_ArraySet2D, {CopyArg(m_Variable), RealArg(1), RealArg(2), RealArg(7)});
    }
    EXPECT_EQ(m_Variable.arr->rowCount, 2);
    EXPECT_EQ(RowLength(1), 3);
    {
        HandlerCall c(F_ArrayGet2D, {CopyArg(m_Variable), RealArg(1), RealArg(2)});
        EXPECT_EQ(c.Real(), 7.0);
    }
    {
        // A flat index joins row and column as row * 32000 + column, so 1 * 32000 + 2 = 32002
        // reaches the element stored above.
        HandlerCall c(F_ArrayGet, {CopyArg(m_Variable), RealArg(32002)});
        EXPECT_EQ(c.Real(), 7.0);
    }
    {
        HandlerCall h(F_ArrayHeight2D, {CopyArg(m_Variable)});
        EXPECT_EQ(h.Real(), 2.0);
        HandlerCall l(F_ArrayLength2D, {CopyArg(m_Variable), RealArg(1)});
        EXPECT_EQ(l.Real(), 3.0);
        // A row past the last one has length 0 and is not created by asking.
        HandlerCall beyond(F_ArrayLength2D, {CopyArg(m_Variable), RealArg(5)});
        EXPECT_EQ(beyond.Real(), 0.0);
    }
    {
        HandlerCall pre(F_ArraySet2DPre, {CopyArg(m_Variable), RealArg(0), RealArg(0), RealArg(8)});
        EXPECT_EQ(pre.Real(), 8.0);
        // Runs after the pre call on the same element, so the old value it answers is the 8 stored
        // there, and 9 is what remains.
        HandlerCall post(F_ArraySet2DPost, {CopyArg(m_Variable), RealArg(0), RealArg(0), RealArg(9)});
        EXPECT_EQ(post.Real(), 8.0);
    }
    EXPECT_EQ(Element(0), 9.0);
}

TEST_F(MathArrays, IndexesThatDoNotFitStoreNothing) {
    {
        // 2000000 * 32000 is 64000000000, far past the int32 range. Were it cut to 32 bits, the
        // store could land on some other element.
        HandlerCall c(F_ArraySet2D, {CopyArg(m_Variable), RealArg(2000000), RealArg(0), RealArg(1)});
        HandlerCall d(F_ArraySet, {CopyArg(m_Variable), RealArg(-1), RealArg(1)});
        // -67109 * 32000 is -2147488000, just below the lowest int32, -2147483648; a wrapped
        // product would turn into a large positive index.
        HandlerCall g(F_ArrayGet2D, {CopyArg(m_Variable), RealArg(-67109), RealArg(0)});
        EXPECT_EQ(g.Real(), 0.0);
    }
    // Neither store may have added a row or lengthened the first one.
    EXPECT_EQ(m_Variable.arr->rowCount, 1);
    EXPECT_EQ(RowLength(0), 3);
}

TEST(MathArraysOther, HeightNeedsExactlyOneArgumentAndLengthsOfNonArraysAreZero) {
    DynValue a = ArrayArg({1});
    {
        // The array is valid, but the extra argument alone turns the height into 0.
        HandlerCall h(F_ArrayHeight2D, {CopyArg(a), RealArg(0)});
        EXPECT_EQ(h.Real(), 0.0);
        HandlerCall l(F_ArrayLength1D, {StringArg("abc")});
        EXPECT_EQ(l.Real(), 0.0);
    }
    DynValue_Free(&a);
}

// --- conversions ---------------------------------------------------------------------------

TEST(MathConversions, RealInt64AndPtr) {
    {
        HandlerCall c(F_Real, {StringArg("2.5")});
        EXPECT_EQ(c.Real(), 2.5);
    }
    {
        HandlerCall c(F_Int64, {StringArg("12")});
        EXPECT_EQ(c.Kind(), static_cast<uint32_t>(VALUE_INT64));
        EXPECT_EQ(c.Result().i64, 12);
    }
    {
        // Conversion cuts toward zero: -3.9 gives -3, where rounding down would give -4.
        HandlerCall c(F_Int64, {RealArg(-3.9)});
        EXPECT_EQ(c.Result().i64, -3);
    }
    {
        // Text is read as hexadecimal digits, with no prefix needed: "ff" is 255.
        HandlerCall c(F_Ptr, {StringArg("ff")});
        EXPECT_EQ(c.Kind(), static_cast<uint32_t>(VALUE_PTR));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c.Result().ptr), 0xffu);
    }
}

struct TextCase {
    const char* what;
    DynValue (*make)();
    const char* expected;
};

// Whole reals that fit 64 bits print without decimals, others with two. So -0.0 counts as whole
// and gives "0", while -0.004 rounds to "-0.00" and keeps its sign. 2^63 is one past the largest
// int64 and therefore gets ".00"; -2^63 still fits. 0.125 is exact in binary, a true tie, and goes
// to the even digit, 0.12.
const TextCase kTexts[] = {
    {"whole real", [] { return RealArg(3); }, "3"},
    {"fraction", [] { return RealArg(1.5); }, "1.50"},
    {"tiny negative", [] { return RealArg(-0.004); }, "-0.00"},
    {"string", [] { return StringArg("hi"); }, "hi"},
    {"undefined", [] { return DynValue_Undefined(); }, "undefined"},
    {"array", [] { return ArrayArg({1, 2}); }, "{ { 1,2 },  }"},
    {"int64", [] { return Int64Arg(-5); }, "-5"},
    {"negative zero", [] { return RealArg(-0.0); }, "0"},
    {"whole negative real", [] { return RealArg(-120); }, "-120"},
    {"lowest 64-bit whole real", [] { return RealArg(-9223372036854775808.0); }, "-9223372036854775808"},
    {"real past the 64-bit integers", [] { return RealArg(9223372036854775808.0); }, "9223372036854775808.00"},
    {"tie to the even digit", [] { return RealArg(0.125); }, "0.12"},
    {"not a number", [] { return RealArg(std::nan("")); }, "NaN"},
    {"infinity", [] { return RealArg(-HUGE_VAL); }, "-inf"},
    {"marked real", [] {
         DynValue v = RealArg(12);
         v.kind |= KIND_TAG_LIST;
         return v;
     }, "12"},
    {"lowest int32", [] { return Int32Arg(INT32_MIN); }, "-2147483648"},
    {"lowest int64", [] { return Int64Arg(INT64_MIN); }, "-9223372036854775808"},
    {"largest int64", [] { return Int64Arg(INT64_MAX); }, "9223372036854775807"},
    {"bool true", [] { return BoolArg(1); }, "1"},
    {"bool false", [] { return BoolArg(0); }, "0"},
    {"empty string", [] { return StringArg(""); }, ""},
    {"string without a record", [] {
         // Built by hand because StringArg always goes through DynValue_InitString; the missing
         // record must read as empty text.
         DynValue v = DynValue_Undefined();
         v.kind = VALUE_STRING;
         v.str = nullptr;
         return v;
     }, ""},
};

class StringOfValue : public ::testing::TestWithParam<TextCase> {};

TEST_P(StringOfValue, GivesTheTextForm) {
    const TextCase& c = GetParam();
    HandlerCall call(F_String, {c.make()});
    EXPECT_EQ(call.Text(), c.expected) << c.what;
    // A second value is needed because the call frees the first. The same text must come from
    // DynValue_ToNewText, so the built-in and the internal conversion can't drift apart.
    DynValue v = c.make();
    char* text = DynValue_ToNewText(&v);
    EXPECT_STREQ(text, c.expected);
    // The caller owns this text and gives it back with MEM_FREE, so it has to come from the memory
    // manager.
    EXPECT_TRUE(MemoryManager_IsAllocated(text));
    MEM_FREE(text);
    DynValue_Free(&v);
}

INSTANTIATE_TEST_SUITE_P(MathsValues, StringOfValue, ::testing::ValuesIn(kTexts), CaseName());

TEST(MathConversions, StringOfALongArrayGrowsPastTheFirstBlock) {
    // Each element prints at least its six digits, so 200 of them need 1200 characters or more,
    // well past 256.
    std::vector<double> many(200, 123456.0);
    HandlerCall call(F_String, {ArrayArg(many)});
    EXPECT_GT(call.Text().size(), 256u);
}

struct FormatCase {
    const char* what;
    DynValue (*make)();
    int total;
    int decimals;
    const char* expected;
};

// The field width is total plus decimals: 3 + 2 = 5 puts one space before "3.14". A negative sum
// pads on the right, as -8 + 2 = -6 gives "1.50" and two spaces. Negative decimals print none but
// still count in the sum: 4 - 1 = 3 gives "  3".
const FormatCase kFormats[] = {
    {"width total + decimals", [] { return RealArg(3.14159); }, 3, 2, " 3.14"},
    {"no decimals", [] { return RealArg(3.14159); }, 0, 0, "3"},
    {"text unchanged", [] { return StringArg("abc"); }, 5, 2, "abc"},
    {"negative width pads right", [] { return RealArg(1.5); }, -8, 2, "1.50  "},
    {"negative decimals count as none", [] { return RealArg(2.7); }, 4, -1, "  3"},
    {"int32 read as real", [] { return Int32Arg(7); }, 3, 1, " 7.0"},
};

class StringFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StringFormat, PrintsWithWidthAndPrecision) {
    const FormatCase& c = GetParam();
    HandlerCall call(F_StringFormat, {c.make(), RealArg(c.total), RealArg(c.decimals)});
    EXPECT_EQ(call.Text(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(MathsFormats, StringFormat, ::testing::ValuesIn(kFormats), CaseName());

TEST(MathConversions, StringFormatHoldsAtMost255Characters) {
    {
        // 1e300 has 301 digits before the point, so the text is cut at 255 characters.
        HandlerCall c(F_StringFormat, {RealArg(1e300), RealArg(10), RealArg(2)});
        EXPECT_EQ(c.Text().size(), 255u);
    }
    {
        // The two numbers add up to 4000000000, more than an int32 holds, and the result must
        // still be 255 characters long.
        HandlerCall c(F_StringFormat, {RealArg(1), RealArg(2000000000), RealArg(2000000000)});
        EXPECT_EQ(c.Text().size(), 255u);
    }
    {
        HandlerCall c(F_StringFormat, {RealArg(1), RealArg(1000), RealArg(0)});
        // The width is limited before printing: cutting a text padded to 1000 would leave 255
        // spaces and lose the digit.
        EXPECT_EQ(c.Text(), std::string(254, ' ') + "1");
    }
}

}  // namespace KW_LOCAL
}  // namespace
