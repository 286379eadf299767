// The external-library built-ins: their own argument checks and messages, and calls of the
// test library's functions through them.
#include "BuiltinFixture.h"
#include "game/CommandLine.h"
#include "net/ExternalLibrary.h"
#include "core/tests/support/BuiltinCall.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

// Defines functions of the test library through the external_define built-ins, calls them through
// external_call and its numbered forms, and checks the value returned, the messages reported and
// the records kept. Define builds the argument list of the general form and calls the built-in by
// index, while the numbered forms go through the fixture's Call. Ids are handed out from 0 in
// order of definition, so the tests can name records 0 and 1 outright. That holds only because
// TearDown empties the shared function table after each test.
class ExternalBuiltins : public BuiltinTest {
protected:
    void TearDown() override {
        Extension_ClearTable();
        // Set here as well as in the test that turns it off, since a failed ASSERT there would
        // return early and leave calls disabled for the tests that follow.
        g_CommandLine.extensionCalls = true;
        BuiltinTest::TearDown();
    }
    static std::vector<std::string> Messages() {
        std::vector<std::string> messages;
        for (const auto& r : Reports()) messages.push_back(r.message);
        // Taking the messages empties the shared report list, so each call sees only what was
        // reported since the one before.
        Reports().clear();
        return messages;
    }
    // external_define (library, name, cdecl, real result, argnumber, kinds...).
    static Value Define(const char* name, double argnumber, std::vector<double> kinds) {
        std::vector<Value> a = {Value(EXTERNAL_TEST_LIBRARY), Value(name), Value(0.0), Value(0.0), Value(argnumber)};
        for (double k : kinds) a.push_back(Value(k));
        int id = -1;
        Value result;
        EXPECT_TRUE(Code_Function_Find("external_define", &id));
        // Five fixed arguments plus the 17 kinds of the largest case make 22, which fits the 32
        // slots; a longer list of kinds would need a larger array.
        DynValue* argv[32];
        for (size_t i = 0; i < a.size(); ++i) argv[i] = &a[i];
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int>(a.size()), id, argv);
        return result;
    }
};

TEST_F(ExternalBuiltins, TheGeneralDefinitionChecksItsArgumentsFirst) {
    struct Case {
        double argnumber;
        std::vector<double> kinds;
        const char* message;  // null: defined
    };
    // A kind of 0 is a real and 1 a text. The count must match the kinds given; with it matching,
    // 5 arguments are refused only because one is a text, and 17 because the limit is 16.
    const Case cases[] = {
        {2, {0, 0}, nullptr},
        {2, {0}, "Wrong number of arguments to external_define()"},
        {2, {0, 0, 0}, "Wrong number of arguments to external_define()"},
        {5, {0, 0, 0, 0, 1}, "DLL functions with more than 4 arguments cannot have string arguments"},
        {4, {0, 1, 0, 0}, nullptr},
        {17, std::vector<double>(17, 0.0), "DLL functions can have at most 16 arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argnumber);
        const int before = Extension_FunctionCount();
        const Value id = Define("add", c.argnumber, c.kinds);
        if (c.message == nullptr) {
            // The new id equals the count before the call, so a refused definition uses up no id.
            EXPECT_EQ(id.Real(), before);
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_TRUE(id.LeftAsGiven());
            EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
            EXPECT_EQ(Extension_FunctionCount(), before);
        }
    }
    // Only the first and fifth cases define a function, so record 1 belongs to the kinds {0, 1, 0,
    // 0}, whose second argument is a text.
    EXPECT_TRUE(Extension_Record(1)->argumentIsText[1]);
    const Value missing = Call("external_define0", {Value("/nowhere/missing.dll"), Value("add"), Value(0.0)});
    EXPECT_EQ(missing.Real(), -1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error defining an external function."});
}

TEST_F(ExternalBuiltins, DefinedFunctionsAreCalledUntilTheirLibraryIsFreed) {
    const Value first = Call("external_define2", {Value(EXTERNAL_TEST_LIBRARY), Value("add"), Value(0.0), Value(0.0), Value(0.0)});
    const Value second = Define("add", 2, {0, 0});
    const Value echo = Call("external_define1", {Value(EXTERNAL_TEST_LIBRARY), Value("echo"), Value(1.0), Value(1.0)});
    ASSERT_EQ(first.Real(), 0);
    ASSERT_EQ(second.Real(), 1);
    EXPECT_EQ(Call("external_call2", {first, Value(2.0), Value(3.5)}).Real(), 5.5);
    EXPECT_EQ(Call("external_call", {Value(1.4), Value(2.0), Value(3.5)}).Real(), 5.5);  // the id rounded
    EXPECT_EQ(Call("external_call1", {echo, Value("text")}).Text(), "text");
    // A call with the wrong number of arguments answers 0, and the check at the end shows that it
    // reports nothing.
    EXPECT_EQ(Call("external_call", {second, Value(2.0)}).Real(), 0);  // one argument too few

    // With the flag off, functions already defined answer 0 without being run; their definitions
    // remain.
    g_CommandLine.extensionCalls = false;
    EXPECT_EQ(Call("external_call2", {first, Value(2.0), Value(3.5)}).Real(), 0);
    EXPECT_EQ(Call("external_call1", {echo, Value("text")}).Real(), 0);
    g_CommandLine.extensionCalls = true;

    // Freeing goes by library and not by id: both definitions of add stop answering, whichever
    // form made them.
    Call("external_free", {Value(EXTERNAL_TEST_LIBRARY)});
    EXPECT_EQ(Call("external_call2", {first, Value(2.0), Value(3.5)}).Real(), 0);
    EXPECT_EQ(Call("external_call", {second, Value(2.0), Value(3.5)}).Real(), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ExternalBuiltins, TheNumberedFormsTakeTheirKindsFromTheirOwnArguments) {
    // external_define4 rounds its kinds: 0.6 is a text.
    const Value four = Call("external_define4", {Value(EXTERNAL_TEST_LIBRARY), Value("add"), Value(0.0), Value(0.6),
                                                 Value(0.0), Value(0.0), Value(0.0)});
    // The kinds start right after the name, so 0.6 in the fourth place is the kind of the second
    // argument, index 1 in the record.
    ASSERT_EQ(four.Real(), 0);
    EXPECT_EQ(Extension_Record(0)->argumentCount, 4);
    EXPECT_TRUE(Extension_Record(0)->argumentIsText[1]);
    // The eight-argument form takes only a result kind after the name, here 1 for a text; the
    // count of 8 comes from the form itself.
    const Value eight = Call("external_define8", {Value(EXTERNAL_TEST_LIBRARY), Value("sum16"), Value(1.0)});
    ASSERT_EQ(eight.Real(), 1);
    EXPECT_EQ(Extension_Record(1)->argumentCount, 8);
    EXPECT_TRUE(Extension_Record(1)->resultIsText);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
