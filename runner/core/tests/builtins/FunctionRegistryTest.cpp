// The built-in function table: registration, growth, replacement, information and resolution.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "core/tests/builtins/RegistryFixture.h"
#include "core/tests/support/TestExit.h"

namespace {
namespace KW_LOCAL {

// Exercises the built-in function table through its global functions: adding entries, growing in
// steps of 500, swapping handlers, reading entries back and resolving a name to an id. The empty
// handlers only serve as distinct addresses to compare; no test here runs them. The table, the
// lookup hooks and the compiled flag are global state, so the fixture resets them around each test
// and the tests register the names they need. The resolution cases put two name maps behind the
// hooks and tell from the id's range which source answered.
void HandlerA(DynValue*, CInstance*, CInstance*, int, DynValue*) {}
void HandlerB(DynValue*, CInstance*, CInstance*, int, DynValue*) {}
bool QuickA(DynValue*, int, const DynValue*) { return false; }

// The lookup hooks receive only a name, so the map they search must be reachable without a
// parameter. It outlives a single test; the resolution fixture assigns it afresh in SetUp.
std::map<std::string, int>& Scripts() {
    static std::map<std::string, int> table;
    return table;
}
std::map<std::string, int>& Extensions() {
    static std::map<std::string, int> table;
    return table;
}
// A miss is -1 because 0 is a real index: "scr_move" sits at 0 and must still resolve.
int FindIn(std::map<std::string, int>& table, const char* name) {
    auto it = table.find(name);
    return it == table.end() ? -1 : it->second;
}
int FindScript(const char* name) { return FindIn(Scripts(), name); }
int FindExtension(const char* name) { return FindIn(Extensions(), name); }

using FunctionRegistry = RegistryTest;

TEST_F(FunctionRegistry, RegistrationStoresTheEntryAtTheNextIndex) {
    // Function_Add answers the count after adding, not the index: the entry at index 0 gives 1.
    EXPECT_EQ(Function_Add("first", HandlerA, 2, 1), 1);
    EXPECT_EQ(Function_Add("second", HandlerB, -1, 0), 2);
    EXPECT_EQ(Function_Count(), 2);

    BuiltinFunctionEntry* entry = Function_GetEntry(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "second");
    EXPECT_EQ(entry->handler, HandlerB);
    EXPECT_EQ(entry->argc, -1);
    EXPECT_EQ(entry->flag, 0);
    EXPECT_EQ(entry->reserved, -1);
    EXPECT_EQ(Function_GetEntry(0)->flag, 1);
    // The index is checked against the count, so 2 is already outside although the table has room
    // for more entries.
    EXPECT_EQ(Function_GetEntry(2), nullptr);
    EXPECT_EQ(Function_GetEntry(-1), nullptr);
}

TEST_F(FunctionRegistry, The501stEntryGrowsTheTableTo1000WithoutMovingIndexes) {
    EXPECT_EQ(Function_Capacity(), 0);
    // The buffer is overwritten on each pass, so the lookups further down succeed only if the
    // table keeps its own copy of the text.
    char name[32];
    for (int i = 0; i < 500; ++i) {
        std::snprintf(name, sizeof(name), "fn_%d", i);
        // Handler, argument count and flag vary with i so that an entry landing at the wrong index
        // shows: entry 250 has argc 250 % 7 = 5 and flag 0.
        Function_Add(name, (i % 2) ? HandlerA : HandlerB, i % 7, static_cast<uint8_t>(i & 1));
    }
    EXPECT_EQ(Function_Capacity(), 500);
    EXPECT_EQ(Function_Add("fn_500", HandlerA, 3, 0), 501);
    EXPECT_EQ(Function_Capacity(), 1000);

    // These are both ends and the middle of the first 500 entries, plus the first entry added by
    // the growth.
    for (int i : {0, 1, 250, 499, 500}) {
        std::snprintf(name, sizeof(name), "fn_%d", i);
        // -99 is neither an expected index nor the -1 of a miss, so a call that wrote nothing
        // would be noticed.
        int id = -99;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        EXPECT_EQ(id, i) << name;
        const char* storedName = nullptr;
        BuiltinHandler handler = nullptr;
        int argc = -99, flag = -99;
        Function_GetInfo(i, &storedName, &handler, &argc, &flag);
        EXPECT_STREQ(storedName, name);
        EXPECT_EQ(argc, i == 500 ? 3 : i % 7);
        EXPECT_EQ(flag, i == 500 ? 0 : (i & 1));
    }
}

TEST_F(FunctionRegistry, AHandlerThatRegistersWhileRunningKeepsItsCurrentEntry) {
    // Growing the table moves it; the entry being called must stay the current function.
    for (int i = 0; i < 500; ++i) Function_Add(("g" + std::to_string(i)).c_str(), HandlerA, 0, 0);
    // The table is exactly full here, so the next registration is the one that grows it.
    Function_SetCurrent(Function_GetEntry(7));
    Function_Add("g500", HandlerA, 0, 0);
    // The entry is fetched again instead of being kept from before the growth, as an earlier
    // pointer may refer to the old block.
    EXPECT_EQ(g_pCurrentFunction, Function_GetEntry(7));
    EXPECT_STREQ(g_CurrentFunctionName, "g7");
}

TEST_F(FunctionRegistry, ANameLongerThan63CharactersIsCutWithoutTouchingItsNeighbours) {
    // The guard has to exist before the first Function_Add, since that call writes the message
    // searched for at the end.
    TestExitGuard guard;
    const std::string longName(80, 'n');
    Function_Add(longName.c_str(), HandlerA, 0, 0);
    Function_Add("after", HandlerB, 1, 0);
    EXPECT_EQ(std::strlen(Function_GetEntry(0)->name), 63u);
    EXPECT_EQ(std::string(Function_GetEntry(0)->name), longName.substr(0, 63));
    EXPECT_STREQ(Function_GetEntry(1)->name, "after");
    EXPECT_NE(guard.MainText().find("too long"), std::string::npos);
}

TEST_F(FunctionRegistry, DuplicateNamesResolveAndReplaceTheFirst) {
    Function_Add("dup", HandlerA, 0, 0);
    Function_Add("dup", HandlerA, 0, 0);
    int id = -99;
    EXPECT_TRUE(Code_Function_Find("dup", &id));
    EXPECT_EQ(id, 0);

    // Both entries started with HandlerA, so the handlers afterwards show that only index 0 was
    // changed.
    Function_Replace("dup", HandlerB);
    EXPECT_EQ(Function_GetEntry(0)->handler, HandlerB);
    EXPECT_EQ(Function_GetEntry(1)->handler, HandlerA);
}

TEST_F(FunctionRegistry, ReplaceMatchesExactlyAndIgnoresUnknownNames) {
    Function_Add("draw_text", HandlerA, 3, 0);
    // The four calls differ from the stored name in case, in length, entirely, and by being null;
    // none may change the handler.
    Function_Replace("DRAW_TEXT", HandlerB);
    Function_Replace("draw_tex", HandlerB);
    Function_Replace("missing", HandlerB);
    Function_Replace(nullptr, HandlerB);
    EXPECT_EQ(Function_GetEntry(0)->handler, HandlerA);
}

// A quick form does its handler's work: a new handler drops it, and the first of a name gets it.
TEST_F(FunctionRegistry, AQuickFormGoesWithTheHandlerItWasGivenFor) {
    Function_Add("find", HandlerA, 2, 0);
    Function_Add("find", HandlerA, 2, 0);
    EXPECT_EQ(Function_GetEntry(0)->quick, nullptr);
    // The quick form goes to the first entry of that name, and the result tells whether a name
    // matched. Case counts here as it does for Function_Replace.
    EXPECT_TRUE(Function_SetQuick("find", QuickA));
    EXPECT_FALSE(Function_SetQuick("FIND", QuickA));
    EXPECT_FALSE(Function_SetQuick(nullptr, QuickA));
    EXPECT_EQ(Function_GetEntry(0)->quick, QuickA);
    EXPECT_EQ(Function_GetEntry(1)->quick, nullptr);
    // Replacing the handler must also clear the quick form, or calls could still take the old
    // handler's shortcut.
    Function_Replace("find", HandlerB);
    EXPECT_EQ(Function_GetEntry(0)->handler, HandlerB);
    EXPECT_EQ(Function_GetEntry(0)->quick, nullptr);
}

TEST_F(FunctionRegistry, GetInfoOutsideTheTableWritesNothing) {
    Function_Add("only", HandlerA, 4, 1);
    // With one entry, 1 is just past the end, -1 lies below the table and 1000 is beyond even the
    // capacity of 500.
    for (int index : {1, -1, 1000}) {
        // The starting values differ from the stored entry's HandlerA, 4 and 1, so a stray write
        // to one of them would show.
        const char* name = "untouched";
        BuiltinHandler handler = HandlerB;
        int argc = 77, flag = 88;
        Function_GetInfo(index, &name, &handler, &argc, &flag);
        EXPECT_STREQ(name, "untouched") << index;
        EXPECT_EQ(handler, HandlerB) << index;
        EXPECT_EQ(argc, 77) << index;
        EXPECT_EQ(flag, 88) << index;
    }
}

TEST_F(FunctionRegistry, FreeAllEmptiesTheTableAndForgetsTheCurrentEntry) {
    Function_Add("x", HandlerA, 0, 0);
    Function_SetCurrent(Function_GetEntry(0));
    // The current entry points into the table, so it has to be cleared along with it or it would
    // dangle.
    Function_FreeAll();
    EXPECT_EQ(Function_Count(), 0);
    EXPECT_EQ(Function_Capacity(), 0);
    EXPECT_EQ(g_pCurrentFunction, nullptr);
    EXPECT_STREQ(g_CurrentFunctionName, "");
    // A miss overwrites the id with -1; the 5 must not survive.
    int id = 5;
    EXPECT_FALSE(Code_Function_Find("x", &id));
    EXPECT_EQ(id, -1);
    // The table can be filled again afterwards.
    EXPECT_EQ(Function_Add("y", HandlerA, 0, 0), 1);
    EXPECT_EQ(Function_Capacity(), 500);
}

// One lookup and its outcome. The id is compared for misses too, where it must be -1.
struct ResolveCase {
    const char* label;
    const char* name;
    bool compiled;
    bool found;
    int id;
};

class FunctionResolution : public RegistryTest, public ::testing::WithParamInterface<ResolveCase> {
protected:
    void SetUp() override {
        // The base set-up clears the table and the hooks, so it must run before they are filled.
        RegistryTest::SetUp();
        // Names overlap on purpose: "shared" is script 3 and built-in 1, "both" is script 1 and
        // extension 9, and "draw_sprite" is extension 4 and built-in 0.
        Scripts() = {{"shared", 3}, {"scr_move", 0}, {"both", 1}};
        Extensions() = {{"ext_call", 2}, {"both", 9}, {"draw_sprite", 4}};
        g_FunctionLookupHooks.findScript = FindScript;
        g_FunctionLookupHooks.findExtensionFunction = FindExtension;
        Function_Add("draw_sprite", HandlerA, 4, 0);   // 0
        Function_Add("shared", HandlerA, 1, 0);        // 1
        Function_Add("script_execute", HandlerA, -1, 0);  // 2
        Function_Add("abs", HandlerA, 1, 0);           // 3
    }
};

// Scripts answer 100000 plus their index and extension functions 500000 plus theirs, while
// built-ins answer the bare index: "shared" gives 100003, "ext_call" 500002 and "abs" 3.
TEST_P(FunctionResolution, ResolvesScriptsThenExtensionsThenScriptExecuteThenBuiltins) {
    const ResolveCase& c = GetParam();
    g_CodeIsCompiled = c.compiled;
    int id = 12345;
    EXPECT_EQ(Code_Function_Find(c.name, &id), c.found);
    EXPECT_EQ(id, c.id);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionResolution,
    ::testing::Values(
        ResolveCase{"builtin", "abs", false, true, 3},
        ResolveCase{"script hides builtin", "shared", false, true, 100003},
        ResolveCase{"first script index", "scr_move", false, true, 100000},
        ResolveCase{"script before extension", "both", false, true, 100001},
        ResolveCase{"extension", "ext_call", false, true, 500002},
        ResolveCase{"extension hides builtin", "draw_sprite", false, true, 500004},
        ResolveCase{"script_execute interpreted", "script_execute", false, true, 499999},
        ResolveCase{"script_execute compiled", "script_execute", true, true, 2},
        ResolveCase{"case matters", "ABS", false, false, -1},
        ResolveCase{"prefix is not a match", "ab", false, false, -1},
        ResolveCase{"unknown", "nothing_here", false, false, -1},
        ResolveCase{"empty", "", false, false, -1},
        ResolveCase{"null", nullptr, false, false, -1}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) {
        // Test names in GoogleTest may not hold spaces, so "case matters" becomes "case_matters".
        // Labels must still differ after this replacement.
        std::string s = info.param.label;
        for (char& ch : s) {
            // The cast matters because isalnum is undefined for negative char values other than
            // EOF.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return s;
    });

TEST_F(FunctionRegistry, WithoutLookupsInstalledOnlyBuiltinsAndScriptExecuteResolve) {
    Function_Add("abs", HandlerA, 1, 0);
    int id = 0;
    EXPECT_TRUE(Code_Function_Find("abs", &id));
    EXPECT_EQ(id, 0);
    // Interpreted code gets a fixed id for this name although no such entry is registered.
    // Compiled code needs a real table entry, so the same lookup fails below.
    EXPECT_TRUE(Code_Function_Find("script_execute", &id));
    EXPECT_EQ(id, FUNCTION_ID_SCRIPT_EXECUTE);
    g_CodeIsCompiled = true;
    EXPECT_FALSE(Code_Function_Find("script_execute", &id));
    EXPECT_EQ(id, -1);
}

}  // namespace KW_LOCAL
}  // namespace
