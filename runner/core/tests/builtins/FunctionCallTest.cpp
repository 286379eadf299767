// Compiled code's call of a built-in by index.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/tests/builtins/RegistryFixture.h"
#include "core/tests/support/TestExit.h"

namespace {
namespace KW_LOCAL {

// What the recording handler saw on its last call.
struct Seen {
    int calls = 0;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    // Starts at -1 so that a handler that never ran differs from one called with no arguments.
    int argc = -1;
    std::vector<DynValue> args;        // word-for-word copies of the array it got
    // Kept for comparing addresses only; the array belongs to the call and must not be read
    // through this afterwards.
    const DynValue* argArray = nullptr;
    uint32_t resultKindOnEntry = 0;
    std::string currentName;
    std::string conversionName;
};
// Global because a handler is a plain function with no context argument. SetUp resets it so that
// no test sees an earlier one's call.
Seen g_Seen;

void Recording(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args) {
    ++g_Seen.calls;
    g_Seen.self = self;
    g_Seen.other = other;
    g_Seen.argc = argc;
    // Copies while the call is still running. With argc 0 the range is empty and args is not read.
    g_Seen.args.assign(args, args + argc);
    g_Seen.argArray = args;
    g_Seen.resultKindOnEntry = result->kind;
    g_Seen.currentName = g_pCurrentFunction ? g_pCurrentFunction->name : "";
    g_Seen.conversionName = g_CurrentFunctionName;
}

// Reads through Arg_GetReal, so reals and int32 values can be mixed.
void SumReals(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += Arg_GetReal(args, i);
    *result = DynValue_Real(sum);
}

// Leaves the result alone; it serves to fill a table entry ahead of the one under test.
void Silent(DynValue*, CInstance*, CInstance*, int, DynValue*) {}

class FunctionCall : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        g_Seen = Seen{};
    }
};

// Makes a distinct pointer for comparison. No instance lies behind it, so it must not be
// dereferenced.
CInstance* FakeInstance(uintptr_t n) { return reinterpret_cast<CInstance*>(n); }

TEST_F(FunctionCall, PassesSelfOtherAndAContiguousCopyOfTheArguments) {
    // Moves "record" to index 1, so a call that ignored the index would reach Silent and leave
    // g_Seen.calls at 0.
    Function_Add("other_fn", Silent, 0, 0);
    const int index = Function_Add("record", Recording, 3, 0) - 1;

    HeldValue text;
    DynValue_SetString(&text.v, "hello");
    DynValue a = RealValue(1.5), c = Int32Value(-4);
    DynValue* args[] = {&a, &text.v, &c};
    HeldValue result;

    DynValue* answer = Function_CallByIndex(FakeInstance(0x10), FakeInstance(0x20), &result.v, 3, index, args);

    EXPECT_EQ(answer, &result.v);
    EXPECT_EQ(g_Seen.calls, 1);
    EXPECT_EQ(g_Seen.self, FakeInstance(0x10));
    EXPECT_EQ(g_Seen.other, FakeInstance(0x20));
    ASSERT_EQ(g_Seen.argc, 3);
    for (int i = 0; i < 3; ++i) {
        // Comparing the bytes shows that the string argument carries the same string pointer, not
        // a duplicate of the text.
        EXPECT_EQ(std::memcmp(&g_Seen.args[i], args[i], sizeof(DynValue)), 0) << i;
        EXPECT_NE(g_Seen.argArray + i, args[i]) << "a copy, not the caller's value";
    }
    EXPECT_EQ(g_Seen.currentName, "record");
    EXPECT_EQ(g_Seen.conversionName, "record");
    EXPECT_EQ(g_pCurrentFunction, Function_GetEntry(index));
}

TEST_F(FunctionCall, BorrowedArgumentsKeepTheirReferenceCounts) {
    const int index = Function_Add("record", Recording, 1, 0) - 1;
    HeldValue text;
    DynValue_SetString(&text.v, "shared");
    ASSERT_EQ(text.v.str->refCount, 1);
    DynValue* args[] = {&text.v};
    HeldValue result;
    Function_CallByIndex(nullptr, nullptr, &result.v, 1, index, args);
    EXPECT_EQ(text.v.str->refCount, 1);
    EXPECT_STREQ(DynValue_GetText(&text.v), "shared");
}

TEST_F(FunctionCall, TheOldResultIsReleasedAndUndefinedBeforeTheHandlerRuns) {
    const int index = Function_Add("record", Recording, 0, 0) - 1;
    HeldValue keeper, result;
    DynValue_SetString(&keeper.v, "old result");
    // Both values now share one string. The keeper's reference keeps it alive, so the count can
    // still be read once the call has released the result's.
    DynValue_Assign(&result.v, &keeper.v);
    ASSERT_EQ(keeper.v.str->refCount, 2);

    Function_CallByIndex(nullptr, nullptr, &result.v, 0, index, nullptr);

    EXPECT_EQ(keeper.v.str->refCount, 1);
    EXPECT_EQ(g_Seen.resultKindOnEntry, static_cast<uint32_t>(VALUE_UNDEFINED));
    // A handler that sets nothing leaves the result undefined.
    EXPECT_EQ(result.v.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(result.v.flags, 0u);
    EXPECT_EQ(result.v.bits, 0u);
}

TEST_F(FunctionCall, TheHandlersResultReachesTheCaller) {
    const int index = Function_Add("sum", SumReals, -1, 0) - 1;
    DynValue a = RealValue(2), b = Int32Value(3), c = RealValue(0.25);
    DynValue* args[] = {&a, &b, &c};
    HeldValue result;
    Function_CallByIndex(nullptr, nullptr, &result.v, 3, index, args);
    EXPECT_EQ(result.v.Kind(), static_cast<uint32_t>(VALUE_REAL));
    // 2 + 3 + 0.25 = 5.25, with the int32 converted on the way.
    EXPECT_DOUBLE_EQ(result.v.real, 5.25);
}

TEST_F(FunctionCall, ManyArgumentsArriveInOrder) {
    const int index = Function_Add("sum", SumReals, -1, 0) - 1;
    std::vector<DynValue> values;
    for (int i = 1; i <= 100; ++i) values.push_back(RealValue(i));
    std::vector<DynValue*> args;
    // Pointers are taken only after values is complete, because a push_back that reallocates would
    // leave earlier ones dangling.
    for (DynValue& v : values) args.push_back(&v);
    HeldValue result;
    Function_CallByIndex(nullptr, nullptr, &result.v, 100, index, args.data());
    // 1 + 2 + ... + 100 = 100 * 101 / 2 = 5050, so a dropped or repeated argument would show.
    EXPECT_DOUBLE_EQ(result.v.real, 5050.0);

    // A sum is the same in any order, so the recording handler checks the first and last
    // positions.
    const int record = Function_Add("record", Recording, -1, 0) - 1;
    Function_CallByIndex(nullptr, nullptr, &result.v, 100, record, args.data());
    ASSERT_EQ(g_Seen.argc, 100);
    EXPECT_EQ(g_Seen.args[0].real, 1.0);
    EXPECT_EQ(g_Seen.args[99].real, 100.0);
}

TEST_F(FunctionCall, AnIndexOutsideTheTableIsReportedNotCalled) {
    Function_Add("record", Recording, 0, 0);
    // With one entry registered only index 0 is valid: -1 lies below the table, 1 is the first
    // past its end and 5000 is far beyond.
    for (int index : {-1, 1, 5000}) {
        TestExitGuard guard;
        HeldValue result;
        // Starts as a real so that the check for undefined below proves the result was reset even
        // though no handler ran.
        result.v = RealValue(9);
        EXPECT_EQ(CatchExit([&] { Function_CallByIndex(nullptr, nullptr, &result.v, 0, index, nullptr); }), 1)
            << index;
        EXPECT_NE(guard.MainText().find("Call to built-in function index " + std::to_string(index) +
                                        ", which is not registered"),
                  std::string::npos)
            << guard.MainText();
        EXPECT_EQ(result.v.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    }
    EXPECT_EQ(g_Seen.calls, 0);
}

}  // namespace KW_LOCAL
}  // namespace
