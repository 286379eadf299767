// The compiled link: binding the test game's references and running its scripts and events.
#include <gtest/gtest.h>

#include "core/Code.h"
#include "core/tests/support/TestExit.h"
#include "core/tests/testgame/TestGame.h"
#include "core/tests/testgame/TestWorld.h"

namespace {
namespace KW_LOCAL {
using namespace testgame;

// Runs a small compiled game through the real binding: references get their ids by name, events
// and scripts run on instances, and misuse ends in a runtime error. Set-up starts the game before
// building the world, and tear-down undoes them in reverse. MakePlayer also runs the Create event,
// so the slots already hold the values the tests build on. Fatal errors are caught by CatchExit,
// which gives the exit code, while TestExitGuard collects the console text. The comparison test at
// the end of the helpers needs no game.
class CompiledGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestGame_Start();
        world = new TestWorld(INSTANCE_VARIABLE_COUNT);
        world->AddObject(OBJ_player, "obj_player");
    }
    void TearDown() override {
        delete world;
        TestGame_End();
    }
    // The instance starts at x = 4 and the Create event adds 1, so tests see 5. The same event
    // sets hp to 10 and makes the hits array.
    CInstance* MakePlayer() {
        CInstance* i = world->Make(OBJ_player, 4.0f, 0.0f);
        Code_Execute(i, i, Code_GetByIndex(CODE_obj_player_Create_0), nullptr, 0);
        return i;
    }
    TestWorld* world = nullptr;
};

TEST_F(CompiledGameTest, ReferencesAreBoundByName) {
    EXPECT_EQ(ref_v_x.id, Variable_BuiltIn_Find("x"));
    EXPECT_EQ(ref_v_hp.id, VariableName_FindUser("hp"));
    // User variables get ids from VARIABLE_ID_BASE upwards.
    EXPECT_GE(ref_v_hp.id, VARIABLE_ID_BASE);
    int add = -1;
    ASSERT_TRUE(Code_Function_Find("kwtest_add", &add));
    EXPECT_EQ(ref_f_kwtest_add.id, add);
    EXPECT_TRUE(g_CodeIsCompiled);
    EXPECT_EQ(g_InstanceVariableCount, INSTANCE_VARIABLE_COUNT);
}

TEST_F(CompiledGameTest, AnUnresolvedFunctionStaysMinusOneAndIsListed) {
    // SetUp has already bound the references, so the failed one can be inspected without binding
    // again.
    EXPECT_EQ(ref_f_kwtest_missing.id, -1);
    ASSERT_EQ(Code_UnresolvedFunctionCount(), 1);
    EXPECT_STREQ(Code_UnresolvedFunctionName(0), "kwtest_missing");
    EXPECT_EQ(Code_UnresolvedFunctionName(1), nullptr);
    // Binding again lists it on the main console.
    TestExitGuard guard;
    // The result is the number of references left unresolved. The guard was made just above, so it
    // holds only the text of this second binding.
    EXPECT_EQ(Code_BindReferences(), 1);
    EXPECT_NE(guard.MainText().find("Unresolved function reference: kwtest_missing"), std::string::npos);
}

TEST_F(CompiledGameTest, CallingAnUnresolvedFunctionIsARuntimeErrorNamingIt) {
    CInstance* p = MakePlayer();
    TestExitGuard guard;
    CompiledLocal result;
    // The script runs inside the lambda so that the fatal exit unwinds to CatchExit, which answers
    // the exit code 1 instead of ending the test program.
    EXPECT_EQ(CatchExit([&] { ksc_Script_scr_broken(p, p, &result, 0, nullptr); }), 1);
    const std::string text = guard.MainText();
    EXPECT_NE(text.find("Call to unresolved function 'kwtest_missing'"), std::string::npos) << text;
    EXPECT_NE(text.find("called from - ksc_Script_scr_broken (line 1)"), std::string::npos) << text;
    EXPECT_EQ(g_pStackTraceHead, nullptr);  // the entry popped while unwinding
}

TEST_F(CompiledGameTest, CreateEventWritesSlotsAndBuiltinVariables) {
    CInstance* p = MakePlayer();
    EXPECT_DOUBLE_EQ(p->m_pSlots[SLOT_hp].real, 10.0);
    EXPECT_EQ(p->m_pSlots[SLOT_hits].Kind(), VALUE_ARRAY);
    EXPECT_STREQ(DynValue_GetText(&p->m_pSlots[SLOT_name]), "player");
    EXPECT_FLOAT_EQ(p->m_X, 5.0f);  // x = x + 1 through the built-in variable
}

TEST_F(CompiledGameTest, ScriptsTakeArgumentsAndCallBuiltinsByReference) {
    CInstance* p = MakePlayer();
    CompiledLocal a, b, result;
    a = DynValue_Real(2);
    b = DynValue_Real(40);
    DynValue* args[] = {&a, &b};
    // The script reads its arguments through pointers and leaves its answer in result: 2 + 40 =
    // 42.
    ksc_Script_scr_add(p, p, &result, 2, args);
    EXPECT_DOUBLE_EQ(result.real, 42.0);

    // Too few arguments: the fatal argument error.
    TestExitGuard guard;
    // The missing argument reads as undefined, which the built-in then refuses.
    EXPECT_EQ(CatchExit([&] { ksc_Script_scr_add(p, p, &result, 1, args); }), 1);
    EXPECT_NE(guard.MainText().find("illegal access of argument, argument is not provided to script"),
              std::string::npos);
}

TEST_F(CompiledGameTest, StepEventRunsAScriptAndAWithLoop) {
    CInstance* p = MakePlayer();
    CInstance* q = MakePlayer();
    // Only p runs its Step event: its hp drops from 10 to 9 and the global score becomes 1.
    Code_Execute(p, p, Code_GetByIndex(CODE_obj_player_Step_0), nullptr, 0);
    EXPECT_DOUBLE_EQ(p->m_pSlots[SLOT_hp].real, 9.0);
    EXPECT_DOUBLE_EQ(g_pGlobalObject->m_pSlots[GLOBAL_score].real, 1.0);
    CompiledLocal hits, seen;
    Compiled_ReadElement(&hits, &p->m_pSlots[SLOT_hits], 0);
    EXPECT_DOUBLE_EQ(hits.real, 1.0);
    // with (all) hits[1] = other.hp: both instances got p's hp.
    for (CInstance* i : {p, q}) {
        // q did not run Step, so its own hp is still 10. Reading 9 from its hits shows that
        // "other" inside the loop was p.
        Compiled_ReadElement(&seen, &i->m_pSlots[SLOT_hits], 1);
        EXPECT_DOUBLE_EQ(seen.real, 9.0);
    }
    // A script run as a code entry gets no arguments and answers its result.
    CompiledLocal dead;
    TestExitGuard guard;
    // A code entry passes no arguments, so scr_add fails on its first one even though it worked
    // when called directly.
    EXPECT_EQ(CatchExit([&] { Code_Execute(p, p, Code_GetByIndex(CODE_scr_add), &dead, 0); }), 1);
    EXPECT_NE(guard.MainText().find("illegal access of argument"), std::string::npos);
}

TEST_F(CompiledGameTest, TargetHelpersResolveSelfAndOther) {
    CInstance* p = MakePlayer();
    CInstance* q = MakePlayer();
    EXPECT_EQ(Compiled_Target(p, q, TARGET_SELF), p->m_ID);
    EXPECT_EQ(Compiled_Target(p, q, TARGET_OTHER), q->m_ID);
    // Only the self and other markers are turned into instance ids; an object index passes through
    // unchanged.
    EXPECT_EQ(Compiled_Target(p, q, OBJ_player), OBJ_player);
    CompiledLocal v;
    v = DynValue_Real(3);
    // The write goes through an instance id rather than a pointer, and q's slot is then checked
    // directly.
    Compiled_WriteTargetSlot(Compiled_Target(p, q, TARGET_OTHER), SLOT_hp, &v);
    EXPECT_DOUBLE_EQ(q->m_pSlots[SLOT_hp].real, 3.0);
    CompiledLocal out;
    EXPECT_TRUE(Compiled_ReadTargetSlot(&out, q->m_ID, SLOT_hp));
    EXPECT_DOUBLE_EQ(out.real, 3.0);
    // Reading by the bound name reference must reach the same storage as reading by slot number.
    EXPECT_TRUE(Compiled_GetTargetVar(q->m_ID, ref_v_hp, &out));
    EXPECT_DOUBLE_EQ(out.real, 3.0);
}

TEST_F(CompiledGameTest, SlotHelpersReportOutOfRangeSlots) {
    CInstance* p = MakePlayer();
    TestExitGuard guard;
    // Slots run from 0 to INSTANCE_VARIABLE_COUNT - 1, so the count itself is the first one out of
    // range.
    EXPECT_EQ(CatchExit([&] { Compiled_Slot(p, INSTANCE_VARIABLE_COUNT); }), 1);
    EXPECT_EQ(CatchExit([&] { Compiled_GlobalSlot(-1); }), 1);
    CompiledLocal arr, v;
    v = DynValue_Real(1);
    // A negative element index is refused even though arr is not an array yet.
    EXPECT_EQ(CatchExit([&] { Compiled_WriteElement(&arr, -1, &v); }), 1);
}

TEST(CompiledHelpersTest, ComparisonsAndTruth) {
    // The tolerance is a global that other tests rely on, so it is put back once the comparisons
    // are done.
    const double saved = g_MathEpsilon;
    g_MathEpsilon = 0.001;
    struct Case {
        double a, b;
        bool eq, lt, le, gt, ge;
    };
    // 1.0 and 1.0005 differ by less than 0.001 and count as equal, so neither is less, yet both
    // "or equal" forms hold. 1.0 and 1.01 differ by 0.01 and are ordered normally.
    const Case cases[] = {
        {1.0, 1.0005, true, false, true, false, true},
        {1.0, 1.01, false, true, true, false, false},
        {2.0, 1.0, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compiled_EqualReal(c.a, c.b), c.eq) << c.a << " " << c.b;
        EXPECT_EQ(Compiled_NotEqualReal(c.a, c.b), !c.eq);
        EXPECT_EQ(Compiled_LessReal(c.a, c.b), c.lt);
        EXPECT_EQ(Compiled_LessEqualReal(c.a, c.b), c.le);
        EXPECT_EQ(Compiled_GreaterReal(c.a, c.b), c.gt);
        EXPECT_EQ(Compiled_GreaterEqualReal(c.a, c.b), c.ge);
    }
    DynValue a = DynValue_Real(1.0), b = DynValue_Real(1.0005);
    EXPECT_TRUE(Compiled_Equal(&a, &b));
    g_MathEpsilon = saved;
    // Truth needs a value above 0.5: 0.5 itself is false and 0.51 is true. Negative numbers such
    // as -1 are false as well.
    for (double d : {0.5, 0.0, -1.0}) EXPECT_FALSE(Compiled_IsTrueReal(d)) << d;
    for (double d : {0.51, 1.0}) EXPECT_TRUE(Compiled_IsTrueReal(d)) << d;
    DynValue t = DynValue_Real(0.75);
    EXPECT_TRUE(Compiled_IsTrue(&t));
}

// A second compiled game in the same program: the provider set last is the one bound.
CompiledNameRef g_OtherRef = {"kwtest_add", 0};
// The list of references ends with a null pointer, and the binding walks it up to there.
CompiledNameRef* const g_OtherRefs[] = {&g_OtherRef, nullptr};
// This link has one function reference, no code entries and 7 instance variables, a count the test
// can recognise after binding.
CompiledLinkInfo* OtherGame(CompiledLinkInfo* info) {
    *info = CompiledLinkInfo{nullptr, 0, 0, 7, 0, nullptr, g_OtherRefs, nullptr};
    return info;
}

TEST_F(CompiledGameTest, AnotherProviderCanBeBoundInTheSameProgram) {
    Compiled_SetLinkProvider(OtherGame);
    Compiled_TakeLink();
    // Nothing is left unresolved, because kwtest_add is still registered from the running test
    // game.
    EXPECT_EQ(Code_BindReferences(), 0);
    EXPECT_EQ(g_OtherRef.id, ref_f_kwtest_add.id);
    EXPECT_EQ(g_InstanceVariableCount, 7);
    // The test game's own link is put back before TearDown ends that game.
    Compiled_SetLinkProvider(TestGame_GetLinkInfo);
    Compiled_TakeLink();
}

}  // namespace KW_LOCAL
}  // namespace
