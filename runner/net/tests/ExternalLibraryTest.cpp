// Functions of shared libraries: defined from the test libraries, called with script values,
// freed, and handed the routines that queue maps as asynchronous events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "AsyncGameFixture.h"
#include "core/Console.h"
#include "core/DynValue.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"
#include "game/CommandLine.h"
#include "net/ExternalLibrary.h"
#include "storage/LoadSave.h"

namespace async_test {
namespace {
namespace KW_LOCAL {

// A script value the test owns.
struct Value : DynValue {
    // Only the DynValue part is overwritten, through the base pointer, because DynValue_Real
    // returns a plain DynValue.
    Value(double d) { *static_cast<DynValue*>(this) = DynValue_Real(d); }
    Value(const char* text) {
        // The value is marked undefined first, so that DynValue_SetString has no old content to
        // release.
        DynValue_SetUndefinedRaw(this);
        DynValue_SetString(this, text);
    }
    // The destructor frees what a Value holds, so a copy is made through DynValue_Assign instead
    // of word for word. Building an argument list from a named Value takes this path.
    Value(const Value& other) : DynValue() {
        DynValue_SetUndefinedRaw(this);
        DynValue_Assign(this, &other);
    }
    ~Value() { DynValue_Free(this); }
};

// False marks a real argument and true a text, so this array declares reals throughout. Its one
// entry past the maximum keeps a definition with one argument too many within bounds.
const bool kReals[EXTERNAL_MAX_ARGUMENTS + 1] = {};

// Gives the new function's index in the table, or -1 when the definition is refused. The flags in
// isText go by argument position.
int Define(const char* library, const char* name, int count, const bool* isText = kReals, bool textResult = false) {
    return Extension_DefineDLLFunction(library, name, 0, count, isText, textResult);
}

// The call's result: a real, or a text in quotes.
std::string Call(int id, std::initializer_list<Value> arguments) {
    DynValue block[EXTERNAL_MAX_ARGUMENTS + 2];
    int n = 0;
    for (const Value& a : arguments) block[n++] = a;  // borrowed word-for-word, as a built-in's arguments
    DynValue result;
    DynValue_SetUndefinedRaw(&result);  // nothing to free before the stale text goes in
    // The text set beforehand exposes a call that leaves its result untouched: it would come back
    // as "stale" in quotes, where a refused call must write the real 0.
    DynValue_SetString(&result, "stale");
    Extension_CallDLL(id, n, block, &result);
    std::string text;
    if (result.Kind() == VALUE_STRING) {
        text = "\"" + std::string(DynValue_GetText(&result) ? DynValue_GetText(&result) : "") + "\"";
    } else {
        char number[64];
        std::snprintf(number, sizeof number, "%g", result.real);
        text = number;
    }
    // The characters were copied into the std::string above, so the result can be released here.
    DynValue_Free(&result);
    return text;
}

class ExternalLibrary : public AsyncGameTest {
protected:
    // The function table, the command line switch and the folders are global and outlive a test.
    // Clearing the table makes indices start at 0 again, which the tests rely on.
    void TearDown() override {
        Extension_ClearTable();
        g_CommandLine.extensionCalls = true;
        LoadSave_SetSaveFolder(nullptr);
        LoadSave_SetBundleFolder(nullptr);
        LoadSave_ResetAreas();
        AsyncGameTest::TearDown();
    }
    TestExitGuard guard_;
};

TEST_F(ExternalLibrary, PlainExportsAreCalledWithEveryArgumentPattern) {
    const bool text[] = {true};
    const bool realTextReal[] = {false, true, false};
    const int add = Define(EXTERNAL_TEST_LIBRARY, "add", 2);
    const int echo = Define(EXTERNAL_TEST_LIBRARY, "echo", 1, text, true);
    const int nothing = Define(EXTERNAL_TEST_LIBRARY, "nothing", 0, kReals, true);
    const int sum16 = Define(EXTERNAL_TEST_LIBRARY, "sum16", 16);
    const int mixed = Define(EXTERNAL_TEST_LIBRARY, "mixed", 3, realTextReal);
    // Indices are handed out in order of definition, starting at 0 in an empty table.
    EXPECT_EQ((std::vector<int>{add, echo, nothing, sum16, mixed}), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(Extension_Record(add)->stdcall);

    EXPECT_EQ(Call(add, {2.5, 4.0}), "6.5");
    EXPECT_EQ(Call(echo, {"héllo"}), "\"héllo\"");
    EXPECT_EQ(Call(nothing, {}), "\"\"");  // a null text is an empty string
    // Weighted so that every argument must arrive in its own place: sum of i * i for i = 1..16.
    EXPECT_EQ(Call(sum16, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0}),
              "1496");
    // The numbers add up to 3 and "four" has 4 characters, which gives 7.
    EXPECT_EQ(Call(mixed, {1.0, "four", 2.0}), "7");
    // A real where a text was declared arrives as a null pointer.
    EXPECT_EQ(Call(mixed, {1.0, 5.0, 2.0}), "-997");
}

TEST_F(ExternalLibrary, ATextArgumentIsTheScriptStringsOwnCharacters) {
    const bool text[] = {true};
    const int id = Define(EXTERNAL_TEST_LIBRARY, "text_address", 1, text);
    Value s("abc");
    // The address comes back as a real, which is exact for addresses below 2^53.
    DynValue result = DynValue_Real(0);
    Extension_CallDLL(id, 1, &s, &result);
    EXPECT_EQ(static_cast<uintptr_t>(result.real), reinterpret_cast<uintptr_t>(DynValue_GetText(&s)));
}

TEST_F(ExternalLibrary, AnExportFoundOnlyUnderItsDecoratedNameIsStdcall) {
    const int id = Define(EXTERNAL_DECORATED_LIBRARY, "add2", 2);
    ASSERT_EQ(id, 0);
    EXPECT_TRUE(Extension_Record(id)->stdcall);
    EXPECT_EQ(Call(id, {1.25, 2.0}), "3.25");
    // (real, text) would be "_add2@12": not there.
    const bool realText[] = {false, true};
    // The decorated name carries the size of the arguments in bytes: two reals take 8 + 8 = 16, a
    // real and a text 8 + 4 = 12.
    EXPECT_EQ(Define(EXTERNAL_DECORATED_LIBRARY, "add2", 2, realText), -1);
    EXPECT_EQ(Extension_FunctionCount(), 1);
}

TEST_F(ExternalLibrary, RefusedDefinitionsGiveMinusOneAndTakeNoIndex) {
    const bool fifthIsText[] = {false, false, false, false, true};
    EXPECT_EQ(Define(EXTERNAL_TEST_LIBRARY, "sum16", 17), -1);
    // The export exists and is accepted with sixteen reals, so it is the text among five arguments
    // that gets this refused.
    EXPECT_EQ(Define(EXTERNAL_TEST_LIBRARY, "sum16", 5, fifthIsText), -1);
    EXPECT_EQ(Define(EXTERNAL_TEST_LIBRARY, "no_such_function", 0), -1);
    EXPECT_EQ(Define("/nowhere/missing.dll", "add", 2), -1);
    EXPECT_NE(guard_.OutputText().find("LoadLibraryA failed with error code"), std::string::npos);
    EXPECT_EQ(Extension_FunctionCount(), 0);
}

TEST_F(ExternalLibrary, CallsThatDoNotMatchTheDefinitionOrOutliveTheLibraryGiveZero) {
    const bool text[] = {true};
    const int first = Define(EXTERNAL_TEST_LIBRARY, "add", 2);
    const int second = Define(EXTERNAL_TEST_LIBRARY, "add", 2);
    const int echo = Define(EXTERNAL_TEST_LIBRARY, "echo", 1, text, true);
    ASSERT_NE(first, second);
    EXPECT_EQ(Extension_Record(first)->module, Extension_Record(second)->module);  // loaded once
    EXPECT_EQ(Call(first, {1.0, 2.0}), "3");
    EXPECT_EQ(Call(second, {1.0, 2.0}), "3");
    EXPECT_EQ(Call(first, {1.0}), "0");
    EXPECT_EQ(Call(first, {1.0, 2.0, 3.0}), "0");
    EXPECT_EQ(Call(-1, {}), "0");
    // The three definitions hold indices 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(Call(3, {1.0, 2.0}), "0");

    g_CommandLine.extensionCalls = false;  // -ext: nothing is called, a text result too
    EXPECT_EQ(Call(first, {1.0, 2.0}), "0");
    // The 0 has no quotes: the result is a real even though echo was defined to return text.
    EXPECT_EQ(Call(echo, {"x"}), "0");
    g_CommandLine.extensionCalls = true;

    Extension_FreeLibrary("/nowhere/else.so");  // no record carries it: nothing happens
    EXPECT_EQ(Call(first, {1.0, 2.0}), "3");
    Extension_FreeLibrary(EXTERNAL_TEST_LIBRARY);
    // Freeing by name unloads the library for each record that carries it. The records stay in the
    // table without a module, so old indices can still be looked up and their calls give 0.
    for (int id : {first, second, echo}) EXPECT_EQ(Extension_Record(id)->module, nullptr);
    EXPECT_EQ(Call(second, {1.0, 2.0}), "0");
    const int again = Define(EXTERNAL_TEST_LIBRARY, "add", 2);
    // Freed records are not reused: the new definition goes after the three old ones.
    EXPECT_EQ(again, 3);
    EXPECT_EQ(Call(again, {1.0, 2.0}), "3");
}

TEST_F(ExternalLibrary, ADllNameIsLookedUpAsSoInTheBundleBeforeTheSaveArea) {
    const kwtest::TempFolder folder("external_areas_");
    const std::string& root = folder.Path();
    // Both folders get a lib.so with different exports, so whether "add" is found tells which copy
    // was loaded.
    ASSERT_EQ(std::system(("mkdir -p '" + root + "/bundle' '" + root + "/save' && cp '" EXTERNAL_TEST_LIBRARY "' '" +
                           root + "/bundle/lib.so' && cp '" EXTERNAL_DECORATED_LIBRARY "' '" + root + "/save/lib.so'")
                              .c_str()),
              0);
    LoadSave_SetBundleFolder((root + "/bundle").c_str());
    LoadSave_SetSaveFolder((root + "/save").c_str());
    LoadSave_ResetAreas();
    char mapped[LOADSAVE_NAME_CAPACITY];
    Extension_MapLibraryName("lib.DLL", mapped, sizeof mapped);
    EXPECT_EQ(std::string(mapped), root + "/bundle/lib.so");
    const int id = Define("lib.dll", "add", 2);  // the save area's copy has no "add"
    EXPECT_EQ(Call(id, {2.0, 3.0}), "5");
    Extension_FreeLibrary("lib.dll");
    EXPECT_EQ(Call(id, {2.0, 3.0}), "0");
    // A name that does not end in .dll passes through unchanged.
    Extension_MapLibraryName("other.so", mapped, sizeof mapped);
    EXPECT_EQ(std::string(mapped), "other.so");
}

TEST_F(ExternalLibrary, TheRegisteredRoutinesQueueAMapThatArrivesAsAnEvent) {
    StartWithEvents({70});
    const bool textRealReal[] = {true, false, false};
    const int count = Define(EXTERNAL_TEST_LIBRARY, "registration_count", 0);
    // This export would add 100 to the count if it were run, so the 0 below shows that defining it
    // called nothing.
    ASSERT_GE(Define(EXTERNAL_TEST_LIBRARY, "testregistercallbacks", 4), 0);  // other case: not handed the routines
    EXPECT_EQ(Call(count, {}), "0");
    ASSERT_GE(Define(EXTERNAL_TEST_LIBRARY, "TestRegisterCallbacks", 4), 0);
    // Defining the exact name already ran the registration, without any Call from the script side.
    EXPECT_EQ(Call(count, {}), "1");
    const int queue = Define(EXTERNAL_TEST_LIBRARY, "queue_result", 3, textRealReal);
    Call(queue, {"ok", 12.0, 70.0});
    // The event is only queued by the call and waits for the next step to be delivered.
    EXPECT_TRUE(TakeEvents().empty());
    DoAStep();
    // The stray handles changed nothing and queued nothing.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"70 extra=1 name=\"ok\" score=12"}));
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace async_test
