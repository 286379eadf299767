/*
 * Checks the arithmetic operators and array reads on dynamic values, both their results and the
 * way they fail. Failing calls run inside CatchExit, which turns the end of the run into a code to
 * compare, while a TestExitGuard collects the message that was reported. Values that may own a
 * string or an array sit in a Holder, which frees them; plain reals are left as bare locals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/DynValueOps.h"
#include "core/tests/support/TestExit.h"

namespace {
namespace KW_LOCAL {

// The value is made undefined before use, so that an operator writing to it, or the destructor
// freeing it, never meets uninitialised memory.
struct Holder {
    DynValue v;
    Holder() { DynValue_SetUndefinedRaw(&v); }
    ~Holder() { DynValue_Free(&v); }
};

TEST(Operators, AddingStringsMakesANewString) {
    Holder a, b, r;
    DynValue_SetString(&a.v, "foo");
    DynValue_SetString(&b.v, "bar");
    DynValue_AddVV(&r.v, &a.v, &b.v);
    EXPECT_STREQ(DynValue_GetText(&r.v), "foobar");
    EXPECT_STREQ(DynValue_GetText(&a.v), "foo");
    // A count of 1 on both operands shows that the result holds its own text and took no reference
    // to theirs.
    EXPECT_EQ(a.v.str->refCount, 1);
    EXPECT_EQ(b.v.str->refCount, 1);
}

TEST(Operators, ArithmeticTable) {
    struct Case {
        const char* name;
        void (*op)(DynValue*, const DynValue*, const DynValue*);
        double l, r, expected;
    };
    // The expected results are exact in binary (3 / 2 is 1.5), so plain equality is enough.
    // Dividing 1 by 0 must give infinity rather than an error.
    const Case cases[] = {
        {"add", DynValue_AddVV, 2, 3, 5},   {"sub", DynValue_SubVV, 2, 3, -1}, {"mul", DynValue_MulVV, 2, 3, 6},
        {"div", DynValue_DivVV, 3, 2, 1.5}, {"div by zero", DynValue_DivVV, 1, 0, INFINITY},
    };
    for (const Case& c : cases) {
        DynValue l = DynValue_Real(c.l), r = DynValue_Real(c.r), result;
        c.op(&result, &l, &r);
        EXPECT_EQ(result.Kind(), VALUE_REAL) << c.name;
        EXPECT_EQ(result.real, c.expected) << c.name;
    }
    DynValue result;
    DynValue two = DynValue_Real(2);
    // The plain number is the left operand in the RV and IV forms and the right one in VI.
    // Subtraction and division show the order: 10 - 2 is 8 and 1 / 2 is 0.5, where swapped
    // operands would give -8 and 2.
    DynValue_SubRV(&result, 10, &two);
    EXPECT_EQ(result.real, 8);
    DynValue_MulIV(&result, 3, &two);
    EXPECT_EQ(result.real, 6);
    DynValue_DivRV(&result, 1, &two);
    EXPECT_EQ(result.real, 0.5);
    DynValue_AddVI(&result, &two, 4);
    EXPECT_EQ(result.real, 6);
}

TEST(Operators, SubtractingAStringGivesTheLeftOperandSilently) {
    TestExitGuard guard;
    Holder s, r;
    DynValue_SetString(&s.v, "x");
    DynValue left = DynValue_Real(2.5);
    EXPECT_EQ(CatchExit([&] { DynValue_SubVV(&r.v, &left, &s.v); }), -12345);
    EXPECT_EQ(r.v.real, 2.5);
    EXPECT_EQ(guard.MainText(), "");
}

TEST(Operators, TaggedRealDoesNotAdd) {
    Holder r;
    DynValue tagged = DynValue_Real(4);
    // The extra bit makes the kind differ from a plain real. The sum is then the left operand
    // unchanged, tag included: 4, not 5.
    tagged.kind |= KIND_TAG_MAP;
    DynValue one = DynValue_Real(1);
    DynValue_AddVV(&r.v, &tagged, &one);
    EXPECT_EQ(r.v.kind, tagged.kind);
    EXPECT_EQ(r.v.real, 4);
}

TEST(Operators, AddingANumberToAStringIsReported) {
    TestExitGuard guard;
    Holder s, r;
    DynValue_SetString(&s.v, "abc");
    EXPECT_EQ(CatchExit([&] { DynValue_AddVR(&r.v, &s.v, 1); }), 1);
    EXPECT_NE(guard.MainText().find("unable to add a number to string"), std::string::npos);
}

TEST(OperatorsDeathTest, MultiplyingAStringEndsTheRun) {
    Holder s;
    DynValue_SetString(&s.v, "abc");
    DynValue two = DynValue_Real(2);
    // EXPECT_EXIT runs the block in a child process, so the real exit does not end the tests. The
    // same multiplication is then repeated in this process under a guard, where its message can be
    // read.
    EXPECT_EXIT(
        {
            DynValue r;
            DynValue_MulVV(&r, &s.v, &two);
        },
        testing::ExitedWithCode(1), "");
    TestExitGuard guard;
    DynValue r;
    EXPECT_EQ(CatchExit([&] { DynValue_MulVV(&r, &s.v, &two); }), 1);
    EXPECT_NE(guard.MainText().find("invalid type for *= lhs=abc, rhs=2"), std::string::npos) << guard.MainText();
}

TEST(Operators, ArrayReadErrors) {
    TestExitGuard guard;
    Holder a;
    const double items[] = {1, 2, 3};
    DynValue_NewRealArray(&a.v, 3, items);
    // A plain index addresses the first row, so index 2 is its third item, 3.
    EXPECT_EQ(DynValue_ArrayRead(&a.v, 2)->real, 3);
    DynValue* missing = nullptr;
    EXPECT_EQ(CatchExit([&] { missing = DynValue_ArrayRead(&a.v, 5); }), 1);
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(guard.MainText().find("second index out of bounds request 0,5 maximum size is 1"), std::string::npos);
    // Cleared between failures, so that each search can only find the message of the call just
    // made.
    guard.ClearText();
    // Asks for row 1, while the array has only row 0, so the first index is reported instead of
    // the second.
    EXPECT_EQ(CatchExit([&] { DynValue_ArrayRead(&a.v, ArrayIndex(1, 0)); }), 1);
    EXPECT_NE(guard.MainText().find("first index out of bounds request 1 maximum size is 1"), std::string::npos);
    guard.ClearText();
    DynValue real = DynValue_Real(1);
    EXPECT_EQ(CatchExit([&] { DynValue_ArrayRead(&real, 3); }), 1);
    EXPECT_NE(guard.MainText().find("trying to index variable that is not an array"), std::string::npos);
}

}  // namespace KW_LOCAL
}  // namespace
