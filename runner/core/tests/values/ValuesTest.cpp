/*
 * Checks the DynValue functions by calling them on small values and then looking at both the
 * results and the fields behind them: reference counts, array owner, row lengths and capacity.
 * Strings and arrays live in counted records that several values can share, so many tests assign a
 * value, write through one of the two and check what the other still sees. Index errors land in
 * the global ArrayBoundsError, which a test has to reset before it reads it. Conversion errors end
 * in an exit that CatchExit turns into a return code. Later tests cover comparison, hashing,
 * printed forms and the C string helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "core/tests/support/TestExit.h"

namespace {
namespace KW_LOCAL {

// Owns one DynValue and frees it at the end of the scope. Each constructor first makes the value
// undefined, because the setters release whatever the target held and must not find garbage there.
// Copying is deleted since two destructors would give back the same reference. The overloaded &
// hands out the inner pointer, so &s and &s.v are the same address.
struct Value {
    DynValue v;
    Value() { DynValue_SetUndefinedRaw(&v); }
    explicit Value(double d) : Value() { DynValue_SetReal(&v, d); }
    explicit Value(const char* s) : Value() { DynValue_SetString(&v, s); }
    ~Value() { DynValue_Free(&v); }
    Value(const Value&) = delete;
    DynValue* operator&() { return &v; }
};

std::string TextOf(const DynValue* v) {
    TextBuffer buffer;
    TextBuffer_Init(&buffer, 4);
    DynValue_AppendText(&buffer, v);
    // The text is copied out before TextBuffer_Free, because start points at the buffer's own
    // storage.
    std::string s = buffer.start;
    TextBuffer_Free(&buffer);
    return s;
}

double ReadReal(DynValue* array, int32_t index) {
    Value out;
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros return without a value and
    // so don't compile in a function that returns double.
    EXPECT_TRUE(DynValue_ReadElement(&out, array, index));
    EXPECT_EQ(out.v.Kind(), VALUE_REAL);
    return out.v.real;
}

TEST(Values, StaysSixteenBytesWithFullPointer) {
    EXPECT_EQ(sizeof(DynValue), 16u);
    Value p;
    int target = 0;
    DynValue_SetPointer(&p, &target, false);
    EXPECT_EQ(p.v.ptr, &target);
    EXPECT_EQ(DynValue_ToPointer(&p), reinterpret_cast<intptr_t>(&target));
    // A double holds every integer up to 2^53, so an address below that limit comes back from
    // ToReal unchanged.
    EXPECT_EQ(static_cast<uintptr_t>(DynValue_ToReal(&p)), reinterpret_cast<uintptr_t>(&target));
}

// Assigning a value to itself must not release the old content first: with a count of 1 that would
// destroy the record about to be taken over.
TEST(Values, SelfAssignKeepsCounts) {
    Value s("abc");
    DynValue_Assign(&s, &s.v);
    EXPECT_EQ(s.v.str->refCount, 1);
    Value a;
    DynValue_WriteElement(&a, &s.v, 0);
    DynValue_Assign(&a, &a.v);
    EXPECT_EQ(a.v.arr->refCount, 1);
    // The array still names a as its owner after the self-assignment, as it did before it.
    EXPECT_EQ(a.v.arr->owner, &a.v);
}

TEST(Values, StringsShareOneRecord) {
    Value a("hello"), b;
    DynValue_Assign(&b, &a.v);
    EXPECT_EQ(a.v.str, b.v.str);
    EXPECT_EQ(a.v.str->refCount, 2);
    // Overwriting b gives back its reference, so the count drops from 2 to 1 and a keeps its text.
    DynValue_SetReal(&b, 1);
    EXPECT_EQ(a.v.str->refCount, 1);
    EXPECT_STREQ(DynValue_GetText(&a), "hello");
    EXPECT_EQ(DynValue_GetText(&b), nullptr);
}

// Writing to an undefined value turns it into an array just large enough for the index. Index 5
// gives row 0 a length of 6, with the gaps 0 to 4 filled with real zeroes.
TEST(Values, ArrayGrowthByIndex) {
    Value a, item(7.0);
    DynValue_WriteElement(&a, &item, 5);
    ASSERT_EQ(a.v.arr->rowCount, 1);
    EXPECT_EQ(a.v.arr->rows[0].length, 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadReal(&a, i), 0.0);
    EXPECT_EQ(ReadReal(&a, 5), 7.0);

    Value b;
    // Row 2, column 3 needs three rows, and row 2 gets 3 + 1 = 4 items. The skipped rows 0 and 1
    // stay empty and have no item storage, so code walking the rows must expect a null items
    // pointer.
    DynValue_WriteElement(&b, &item, ArrayIndex(2, 3));
    ASSERT_EQ(b.v.arr->rowCount, 3);
    EXPECT_EQ(b.v.arr->rows[0].length, 0);
    EXPECT_EQ(b.v.arr->rows[1].length, 0);
    EXPECT_EQ(b.v.arr->rows[2].length, 4);
    EXPECT_EQ(b.v.arr->rows[0].items, nullptr);
}

TEST(Values, NegativeIndexFillsBoundsRecord) {
    Value a, item(1.0), out;
    DynValue_WriteElement(&a, &item, 0);
    // The record is global and keeps its last content, so it is cleared before each checked call.
    ArrayBoundsError = {};
    EXPECT_FALSE(DynValue_ReadElement(&out, &a, -1));
    EXPECT_TRUE(ArrayBoundsError.failed);
    EXPECT_EQ(ArrayBoundsError.row, 0);
    EXPECT_EQ(ArrayBoundsError.column, -1);
    EXPECT_EQ(ArrayBoundsError.rowCount, 1);
    EXPECT_EQ(ArrayBoundsError.rowLength, 1);
    // A failed read still leaves a real in the output, so a caller that ignores the result doesn't
    // see an undefined value.
    EXPECT_EQ(out.v.Kind(), VALUE_REAL);

    ArrayBoundsError = {};
    // A write to a negative index is reported like a read and leaves the row at its length of 1.
    DynValue_WriteElement(&a, &item, -1);
    EXPECT_TRUE(ArrayBoundsError.failed);
    EXPECT_EQ(a.v.arr->rows[0].length, 1);
    EXPECT_EQ(DynValue_ArrayElementForWrite(&a, -5), nullptr);
}

// Assigning an array shares its record and leaves the owner unchanged. The write through b, which
// is not the owner, moves b to a record of its own; the shared one falls back to a count of 1 and
// keeps its 1.0.
TEST(Values, CopyOnWriteLeavesTheOriginal) {
    Value a, b, one(1.0), two(2.0);
    DynValue_WriteElement(&a, &one, 0);
    DynValue_Assign(&b, &a.v);
    EXPECT_EQ(a.v.arr, b.v.arr);
    EXPECT_EQ(a.v.arr->refCount, 2);
    EXPECT_EQ(a.v.arr->owner, &a.v);
    DynValue_WriteElement(&b, &two, 0);
    EXPECT_NE(a.v.arr, b.v.arr);
    EXPECT_EQ(a.v.arr->refCount, 1);
    EXPECT_EQ(b.v.arr->owner, &b.v);
    EXPECT_EQ(ReadReal(&a, 0), 1.0);
    EXPECT_EQ(ReadReal(&b, 0), 2.0);
}

TEST(Values, ElementCopiedFromItsOwnArray) {
    // a[1000] = a[0]: growing the row moves the items the source lives in.
    Value a, s("text");
    DynValue_WriteElement(&a, &s, 0);
    DynValue_WriteElement(&a, &a.v.arr->rows[0].items[0], 1000);
    Value out;
    ASSERT_TRUE(DynValue_ReadElement(&out, &a, 1000));
    EXPECT_STREQ(DynValue_GetText(&out), "text");
    // Elements 1 to 999 are filler reals, so they add nothing to the string's count.
    EXPECT_EQ(s.v.str->refCount, 4);  // s, a[0], a[1000], out
}

// The block makes the destructors run before the memory total is compared with its starting value.
// The total only matches if freeing outer also frees the inner array and the string inside that.
TEST(Values, FreeingLastReferenceFreesNestedContent) {
    int64_t before = MemoryManager_Total();
    {
        Value outer, inner, s("nested");
        DynValue_WriteElement(&inner, &s, 3);
        DynValue_WriteElement(&outer, &inner, ArrayIndex(1, 1));
        // With inner and s overwritten, the nested array is held by outer alone, which the count
        // of 1 below confirms.
        DynValue_SetReal(&inner, 0);
        DynValue_SetReal(&s, 0);
        DynValue* held = &outer.v.arr->rows[1].items[1];
        EXPECT_EQ(held->arr->refCount, 1);
    }
    EXPECT_EQ(MemoryManager_Total(), before);
}

TEST(Values, Conversions) {
    // Parsing skips leading blanks and stops at the first character that doesn't fit: "12.5e1xyz"
    // is read as 12.5e1, which is 125, and "0x1F" stops after its 0.
    Value s("  12.5e1xyz"), hex("0x1F"), i64, bad;
    EXPECT_DOUBLE_EQ(DynValue_ToReal(&s), 125.0);
    EXPECT_EQ(DynValue_ToReal(&hex), 0.0);  // decimal grammar only
    DynValue_SetInt64(&i64, -42);
    EXPECT_EQ(DynValue_ToInt64(&i64), -42);
    EXPECT_EQ(DynValue_ToReal(&i64), -42.0);
    Value big;
    DynValue_SetString(&big, "ff");
    // Text is read as hexadecimal when a pointer is wanted, so "ff" gives 15 * 16 + 15 = 255.
    EXPECT_EQ(DynValue_ToPointer(&big), 255);
    Value neg(-2.7);
    // Conversion to an integer cuts towards zero: -2.7 becomes -2, where rounding down would give
    // -3.
    EXPECT_EQ(DynValue_ToInt64(&neg), -2);
    Value inf("inf"), nan("nan");
    EXPECT_EQ(DynValue_ToReal(&inf), 0.0);
    EXPECT_EQ(DynValue_ToReal(&nan), 0.0);
}

TEST(Values, ConversionLossAndWrongKindAreReported) {
    TestExitGuard guard;
    Value big;
    // 2^53 + 1 is the first positive integer a double can't represent, so turning it into a real
    // would change it.
    DynValue_SetInt64(&big, (int64_t{1} << 53) + 1);
    EXPECT_EQ(CatchExit([&] { DynValue_ToReal(&big); }), 1);
    EXPECT_NE(guard.MainText().find("conversion results in loss of data"), std::string::npos);
    Value undefinedValue;
    // Clearing the captured text makes sure the next search sees only the second report.
    guard.ClearText();
    EXPECT_EQ(CatchExit([&] { DynValue_ToReal(&undefinedValue); }), 1);
    EXPECT_NE(guard.MainText().find("argument incorrect type"), std::string::npos);
}

TEST(Values, CompareTable) {
    struct Case {
        const char* name;
        DynValue lhs, rhs;
        int expected;
    };
    DynValue i32;
    DynValue_SetUndefinedRaw(&i32);
    DynValue_SetInt32(&i32, 5);
    DynValue i64;
    DynValue_SetUndefinedRaw(&i64);
    DynValue_SetInt64(&i64, 7);
    DynValue t;
    DynValue_SetUndefinedRaw(&t);
    DynValue_SetBool(&t, true);
    DynValue u = DynValue_Undefined();
    // The bits are no address of a real object, so the comparison can't be following the pointer.
    // The table expects 1 even for two identical objects.
    DynValue obj;
    obj.bits = 0x1234;
    obj.flags = 0;
    obj.kind = VALUE_OBJECT;
    // 2^24 + 1 is the first positive integer a float can't hold. The expected 1 against the equal
    // int32 fits the int32 side being rounded to float, to 16777216, while the real keeps its
    // value.
    DynValue big = DynValue_Real(16777217.0);
    DynValue bigInt;
    DynValue_SetUndefinedRaw(&bigInt);
    DynValue_SetInt32(&bigInt, 16777217);
    // Reals closer than the epsilon count as equal, which covers the tiny error in 0.1 + 0.2. A
    // NaN difference is neither within the epsilon nor negative and ends as 1. True counts as 1
    // and so is below 5. Against an int64 the real loses its fraction: 7.9 becomes 7 and equals 7.
    // Undefined equals undefined, but sorts above a real from either side.
    const Case cases[] = {
        {"0.1+0.2 vs 0.3", DynValue_Real(0.1 + 0.2), DynValue_Real(0.3), 0},
        {"smaller real", DynValue_Real(1), DynValue_Real(2), -1},
        {"larger real", DynValue_Real(2), DynValue_Real(1), 1},
        {"NaN difference", DynValue_Real(NAN), DynValue_Real(1), 1},
        {"int32 vs real", i32, DynValue_Real(5.0), 0},
        {"real vs int32", DynValue_Real(4.0), i32, -1},
        {"real 2^24+1 vs int32", big, bigInt, 1},
        {"bool vs int32", t, i32, -1},
        {"int64 vs int32", i64, i32, 1},
        {"int64 vs real", i64, DynValue_Real(7.9), 0},
        {"undefined pair", u, u, 0},
        {"identical objects", obj, obj, 1},
        {"real vs undefined", DynValue_Real(1), u, -1},
        {"undefined vs real", u, DynValue_Real(1), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(DynValue_Compare(&c.lhs, &c.rhs, g_MathEpsilon), c.expected) << c.name;

    Value a("abc"), b("abd"), nullString;
    // A string value may carry no record at all; it sorts below "abc".
    nullString.v.kind = VALUE_STRING;
    nullString.v.str = nullptr;
    EXPECT_EQ(DynValue_Compare(&a, &b, g_MathEpsilon), -1);
    EXPECT_EQ(DynValue_Compare(&b, &a, g_MathEpsilon), 1);
    EXPECT_EQ(DynValue_Compare(&a, &a, g_MathEpsilon), 0);
    EXPECT_EQ(DynValue_Compare(&a, &nullString, g_MathEpsilon), 1);
    // The first byte, 0xC3, is 195 unsigned and above 'z' at 122. As a signed char it would be -61
    // and the order would flip.
    Value high("\xC3\xA9"), low("z");
    EXPECT_EQ(DynValue_Compare(&high, &low, g_MathEpsilon), 1);  // bytes compare unsigned
}

TEST(Values, EqualsAndHash) {
    DynValue t1, t2;
    DynValue_SetUndefinedRaw(&t1);
    DynValue_SetUndefinedRaw(&t2);
    DynValue_SetBool(&t1, true);
    DynValue_SetBool(&t2, true);
    EXPECT_TRUE(DynValue_Equals(&t1, &t2));
    DynValue n1 = DynValue_Undefined(), n2 = DynValue_Undefined();
    n1.kind = n2.kind = VALUE_NULL;
    // Two null values are not equal, although two undefined ones compare as 0 in the table above.
    EXPECT_FALSE(DynValue_Equals(&n1, &n2));
    Value a("key"), b("key"), c("other");
    EXPECT_TRUE(DynValue_Equals(&a, &b));
    EXPECT_FALSE(DynValue_Equals(&a, &c));
    EXPECT_EQ(DynValue_Hash(&a), DynValue_Hash(&b));
    Value abc("abc");
    // The fixed number pins the hash function itself; the check that equal keys hash alike would
    // still pass after a change of algorithm.
    EXPECT_EQ(static_cast<uint32_t>(DynValue_Hash(&abc)), 0xCADBBE3Du);
    DynValue r = DynValue_Real(3.9);
    // A real hashes to its integer part, so 3.9 gives 3 and shares that hash with 3.0.
    EXPECT_EQ(DynValue_Hash(&r), 3);
    DynValue nan = DynValue_Real(NAN);
    EXPECT_FALSE(DynValue_Equals(&nan, &nan));
    Value arr1, arr2, one(1.0);
    DynValue_WriteElement(&arr1, &one, 0);
    DynValue_Assign(&arr2, &arr1.v);
    EXPECT_TRUE(DynValue_Equals(&arr1, &arr2));
}

TEST(Values, TextForms) {
    struct Case {
        double value;
        const char* text;
    };
    // Whole numbers within the 64-bit range print without decimals, everything else with two, so
    // 1e20 gets ".00" although it is whole. Negative zero loses its sign. A null text marks a
    // value the loop skips.
    const Case reals[] = {{3.0, "3"}, {0.5, "0.50"}, {-0.0, "0"}, {-2.25, "-2.25"}, {1e15, "1000000000000000"}, {1e20, "100000000000000000000.00"},
                          // -2^63 is the smallest 64-bit integer and prints whole; 2^63 and the
                          // real below -2^63 lie outside the 64-bit integers.
                          {-9223372036854775808.0, "-9223372036854775808"},
                          {9223372036854775808.0, "9223372036854775808.00"},
                          {-9223372036854777856.0, "-9223372036854777856.00"},
                          {1e300, nullptr}, {NAN, "NaN"}};
    for (const Case& c : reals) {
        DynValue v = DynValue_Real(c.value);
        if (c.text) {
            EXPECT_EQ(TextOf(&v), c.text) << c.value;
        }
    }
    // 1e300 has 301 digits, and most of them come from the double's exact binary value, so only
    // the start and the ending are checked.
    DynValue big = DynValue_Real(1e300);
    EXPECT_EQ(TextOf(&big).substr(0, 4), "1000");
    EXPECT_EQ(TextOf(&big).substr(TextOf(&big).size() - 3), ".00");

    DynValue u = DynValue_Undefined();
    EXPECT_EQ(TextOf(&u), "undefined");
    Value i;
    DynValue_SetInt32(&i, -7);
    EXPECT_EQ(TextOf(&i), "-7");
    Value b;
    DynValue_SetBool(&b, true);
    EXPECT_EQ(TextOf(&b), "1");
    DynValue nullObject = DynValue_Undefined();
    nullObject.kind = VALUE_OBJECT;
    nullObject.obj = nullptr;
    EXPECT_EQ(TextOf(&nullObject), "null");

    Value arr;
    const double items[] = {1, 2, 3};
    DynValue_NewRealArray(&arr, 3, items);
    // Each row is followed by a comma and a blank, the last one too, which leaves two blanks
    // before the closing brace.
    EXPECT_EQ(TextOf(&arr), "{ { 1,2,3 },  }");
    Value empty;
    empty.v.kind = VALUE_ARRAY;
    empty.v.arr = nullptr;
    EXPECT_EQ(TextOf(&empty), "{  }");
}

TEST(Values, SelfContainingArrayPrintsInnerOnceAsEmpty) {
    Value a, one(1.0);
    DynValue_WriteElement(&a, &one, 0);
    // The element refers to the very record that holds it. Had the write cloned the array, the
    // inner part would print as { { 1 },  } instead of being empty.
    DynValue_WriteElement(&a, &a.v, 1);
    EXPECT_EQ(TextOf(&a), "{ { 1,{  } },  }");
    // The cycle keeps the record alive: break it so the test frees what it made.
    DynValue_SetReal(&a.v.arr->rows[0].items[1], 0);
}

// Printing has to undo whatever it uses to recognise an array it is already inside; otherwise the
// second pass would print an empty array.
TEST(Values, SecondPassPrintsAgain) {
    Value a, one(1.0);
    DynValue_WriteElement(&a, &one, 0);
    EXPECT_EQ(TextOf(&a), "{ { 1 },  }");
    EXPECT_EQ(TextOf(&a), "{ { 1 },  }");
}

TEST(Values, AppendingIsAmortised) {
    Value a, item(1.0);
    for (int i = 0; i < 1000; ++i) DynValue_WriteElement(&a, &item, i);
    EXPECT_EQ(a.v.arr->rows[0].length, 1000);
    EXPECT_GE(a.v.arr->rows[0].capacity, 1000);
    // The upper bound limits the slack to about twice the length, while growing by a single item
    // per write would satisfy the lower bound alone.
    EXPECT_LT(a.v.arr->rows[0].capacity, 2048);
}

TEST(Values, StringHelpers) {
    char* joined = String_Concat("ab", "cd");
    EXPECT_STREQ(joined, "abcd");
    // The joined string is a new allocation that the caller must give back with MEM_FREE.
    MEM_FREE(joined);
    char* onlyB = String_Concat(nullptr, "x");
    EXPECT_STREQ(onlyB, "x");
    MEM_FREE(onlyB);
    EXPECT_EQ(String_Concat(nullptr, nullptr), nullptr);
    // The length ends at the first zero byte or at the limit, whichever comes first: 3 of 7 here,
    // and 4 of 4 in the next check.
    EXPECT_EQ(String_BoundedLength("abc\0def", 7), 3);
    EXPECT_EQ(String_BoundedLength("abcdef", 4), 4);
    // Starting from -1 shows that the length is written even when the source is null.
    int32_t length = -1;
    EXPECT_EQ(String_DuplicateWithLength(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0);
}

}  // namespace KW_LOCAL
}  // namespace
