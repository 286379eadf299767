// The code table, code entries and Code_Execute.
#include <gtest/gtest.h>

#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/tests/support/TestExit.h"

namespace {
namespace KW_LOCAL {

// Tests how code entries are added, bound and run. The fixture installs a link of twelve identical
// compiled events; one test swaps it for bytecode hooks instead. Code_Add binds an entry to
// whichever source is present, and Code_Execute then runs the event, hands bytecode to the runner,
// copies a constant or does nothing, which the two run counters make visible. A new link provider
// is followed by Compiled_TakeLink each time, and TearDown frees the entries before withdrawing
// the link they point into.
int g_EventRuns = 0;
void Event_Count(CInstance*, CInstance*) { ++g_EventRuns; }

CompiledCodeEntry g_Table[12];

// The twelve entries share one name and one function, so tests tell them apart by address. The 12
// in the link info is the code count that sets the table's first capacity.
CompiledLinkInfo* TwelveEntries(CompiledLinkInfo* info) {
    for (int i = 0; i < 12; ++i) g_Table[i] = Compiled_Event("ksc_Object_obj_e_Step_0", Event_Count);
    *info = CompiledLinkInfo{nullptr, 0, 0, 0, 12, nullptr, nullptr, g_Table};
    return info;
}

int g_BytecodeRuns = 0;
int32_t BytecodeCount() { return 20; }
// The code index doubles as the bytecode length, so index 3 gets length 3 and counts as runnable.
void BindBytecode(CCode* code, int32_t index) {
    code->m_pName = "gml_Script_bytecode";
    code->m_pBytecode = new VMBuffer();
    code->m_pBytecode->m_Length = index;  // entry 0 has empty bytecode
}
bool RunBytecode(ZUObjectBase*, ZUObjectBase*, CCode*, DynValue*, int, int32_t, DynValue*) {
    ++g_BytecodeRuns;
    return true;
}

class CodeTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counters are globals and would otherwise carry runs over from an earlier test.
        g_EventRuns = g_BytecodeRuns = 0;
        Compiled_SetLinkProvider(TwelveEntries);
        Compiled_TakeLink();
    }
    void TearDown() override {
        Code_FreeAll();
        Compiled_SetLinkProvider(nullptr);
        Compiled_TakeLink();
        g_CodeSourceHooks = CodeSourceHooks{};
        g_BytecodeRunner = nullptr;
        g_CodeExecutionEnabled = true;
    }
};

TEST_F(CodeTableTest, CapacityStartsAtTheCodeCountAndGrowsByHalf) {
    EXPECT_EQ(Code_Capacity(), 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Code_Add(i, false), i);
    EXPECT_EQ(Code_Capacity(), 12);
    // The null entry still takes a position, 12, and so forces the growth: 37 / 2 = 18 in whole
    // numbers.
    EXPECT_EQ(Code_Add(-1, false), 12);  // (12 * 3 + 1) / 2
    EXPECT_EQ(Code_Capacity(), 18);
    EXPECT_EQ(Code_GetByIndex(12), nullptr);  // index -1: a null entry
    EXPECT_EQ(Code_GetByIndex(13), nullptr);
    EXPECT_EQ(Code_GetByIndex(-1), nullptr);
    // The list holds only real entries, so the null one at position 12 is not counted.
    EXPECT_EQ(Code_ListCount(), 12);
}

TEST_F(CodeTableTest, GrowsFromTenToFifteen) {
    // A data file of 10 code entries.
    Compiled_SetLinkProvider([](CompiledLinkInfo* info) {
        // Only the count is lowered; g_Table keeps its twelve entries. Growing from 10 then gives
        // (10 * 3 + 1) / 2 = 15.
        TwelveEntries(info);
        info->codeEntryCount = 10;
        return info;
    });
    Compiled_TakeLink();
    for (int i = 0; i < 10; ++i) Code_Add(i, false);
    EXPECT_EQ(Code_Capacity(), 10);
    Code_Add(-1, false);
    EXPECT_EQ(Code_Capacity(), 15);
}

TEST_F(CodeTableTest, CompiledEntriesBindTheirTableEntryWithoutBytecode) {
    for (int i = 0; i < 6; ++i) Code_Add(i, i == 5);
    CCode* code = Code_GetByIndex(5);
    ASSERT_NE(code, nullptr);
    // The address is compared because the name is the same for the whole table.
    EXPECT_EQ(code->m_pCompiled, &g_Table[5]);
    EXPECT_STREQ(code->m_pName, "ksc_Object_obj_e_Step_0");
    EXPECT_EQ(code->m_pBytecode, nullptr);
    EXPECT_STREQ(code->m_pSourceText, "");
    EXPECT_EQ(code->m_Kind, CODE_KIND_CODE_FLAGGED);
    EXPECT_EQ(Code_GetByIndex(0)->m_Kind, CODE_KIND_CODE);
    // Null instances are fine here because Event_Count uses neither of them.
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, code, nullptr, 0));
    EXPECT_EQ(g_EventRuns, 1);
}

TEST_F(CodeTableTest, ACodeIndexBeyondTheCompiledTableGivesAnEmptyEntry) {
    TestExitGuard guard;
    // The result is the position in the code table, not the code index, so an entry exists at id
    // even though 40 lies beyond the twelve compiled ones.
    const int32_t id = Code_Add(40, false);
    CCode* code = Code_GetByIndex(id);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->m_pCompiled, nullptr);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, code, nullptr, 0));
    EXPECT_EQ(g_EventRuns, 0);
    EXPECT_NE(guard.MainText().find("Code index 40 is outside the compiled code table"), std::string::npos);
}

TEST_F(CodeTableTest, ConstantEntriesGiveIndependentCopies) {
    Code_Add(0, false);
    CCode* code = Code_GetByIndex(0);
    // The kind is changed by hand after binding. Code_Execute goes by the kind, so it now copies
    // the constant into the result instead of running the bound event.
    code->m_Kind = CODE_KIND_CONSTANT;
    DynValue_SetString(&code->m_Constant, "value");
    CompiledLocal first, second;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, code, &first, 0));
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, code, &second, 0));
    EXPECT_STREQ(DynValue_GetText(&first), "value");
    // Changing one result would show in the other, or in the constant, if they shared the same
    // value.
    DynValue_SetString(&first, "changed");
    EXPECT_STREQ(DynValue_GetText(&second), "value");
    EXPECT_STREQ(DynValue_GetText(&code->m_Constant), "value");
}

TEST_F(CodeTableTest, SwitchedOffOrEmptyEntriesRunNothing) {
    Code_Add(0, false);
    CCode* code = Code_GetByIndex(0);
    g_CodeExecutionEnabled = false;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, code, nullptr, 0));
    EXPECT_EQ(g_EventRuns, 0);
    g_CodeExecutionEnabled = true;
    // The compiled event is still bound; kind 0 alone keeps it from running.
    code->m_Kind = 0;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, code, nullptr, 0));
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(g_EventRuns, 0);
}

TEST_F(CodeTableTest, BytecodeEntriesRunThroughTheInterpreter) {
    // With the compiled link gone, Code_Add turns to the source hooks, and the first capacity
    // comes from BytecodeCount.
    Compiled_SetLinkProvider(nullptr);
    Compiled_TakeLink();
    g_CodeSourceHooks.entryCount = BytecodeCount;
    g_CodeSourceHooks.bind = BindBytecode;
    g_BytecodeRunner = RunBytecode;
    EXPECT_EQ(Code_Add(0, false), 0);
    EXPECT_EQ(Code_Capacity(), 20);
    Code_Add(3, false);
    Code_Add(25, false);  // outside the chunk: empty
    EXPECT_STREQ(Code_GetByIndex(1)->m_pName, "gml_Script_bytecode");
    EXPECT_EQ(Code_GetByIndex(2)->m_pBytecode, nullptr);
    // Positions 0, 1 and 2 hold code indexes 0, 3 and 25: empty bytecode, bytecode of length 3,
    // and no bytecode.
    for (int i = 0; i < 3; ++i) Code_Execute(nullptr, nullptr, Code_GetByIndex(i), nullptr, 0);
    EXPECT_EQ(g_BytecodeRuns, 1);  // only entry 3 has bytecode of length above 0
}

TEST_F(CodeTableTest, DestroyUnlinksUnlessKeptLinked) {
    Code_Add(0, false);
    Code_Add(1, false);
    CCode* a = Code_GetByIndex(0);
    CCode* b = Code_GetByIndex(1);
    // New entries go to the front of the list, so the one added last is the head.
    EXPECT_EQ(Code_ListHead(), b);
    b->m_KeepLinked = 1;
    b->Destroy();
    EXPECT_EQ(Code_ListCount(), 2);
    a->Destroy();
    EXPECT_EQ(Code_ListCount(), 1);
    EXPECT_EQ(Code_ListHead(), b);
    // Once the mark is cleared, a later Destroy can take b out of the list.
    b->m_KeepLinked = 0;
}

}  // namespace KW_LOCAL
}  // namespace
