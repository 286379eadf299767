// Variables named by text: the global object's and the running instance's, whole or by element.
#include "GameFixture.h"

#include "core/Variables.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {
using kwdata::DataFileWriter;
using kwdata::VariableRef;

// Globals score_x, list and grid and the instance variable hp are declared; one instance.
DataFileWriter VariablesGame() {
    // The number after the scope is the variable's slot, which the tests pass to Global: 0 is
    // score_x, 1 is list and 2 is grid. Slots count separately in each scope, so hp is 0 as well.
    DataFileWriter w;
    w.AddVariable(VariableRef{"score_x", kwdata::kScopeGlobal, 0, {}});
    w.AddVariable(VariableRef{"list", kwdata::kScopeGlobal, 1, {}});
    w.AddVariable(VariableRef{"grid", kwdata::kScopeGlobal, 2, {}});
    w.AddVariable(VariableRef{"hp", kwdata::kScopeInstance, 0, {}});
    w.AddObject(spine_test::GameTest::Object("thing", {}));
    kwdata::Room r;
    r.name = "room";
    // The tests rely on these numbers: SetUp finds the instance by 100001, and 25 is the x that
    // the local forms read back.
    r.instances = {spine_test::GameTest::Inst(0, 100001, 25, 30)};
    w.AddRoom(r);
    return w;
}

class VariableBuiltins : public MiscGameTest {
protected:
    void SetUp() override {
        MiscGameTest::SetUp();
        // The order matters: the instance can be looked up only once the game is loaded and
        // started. A failed assertion here also keeps the test body from running with a null
        // instance.
        ASSERT_TRUE(LoadGame(VariablesGame()));
        ASSERT_TRUE(Start());
        self_ = Instance_FindNotDestroyed(100001);
        ASSERT_NE(self_, nullptr);
        // Reports made while loading are dropped, so a test counts only those it causes itself.
        loader_test::Reports().clear();
    }
    // The global as the core holds it, whole.
    static Value Global(int32_t slot) {
        // ARRAY_INDEX_NONE asks for the whole variable instead of one element. Reading through the
        // core, not through a built-in, lets a test check a write independently of the matching
        // read.
        Value v;
        Global_GetVariable(VARIABLE_ID_BASE + slot, ARRAY_INDEX_NONE, &v);
        return v;
    }
    // The running instance passed as self to the calls; the fixture looks it up and does not free
    // it.
    CInstance* self_ = nullptr;
};

TEST_F(VariableBuiltins, PlainFormsAddressTheWholeVariable) {
    Call("variable_global_set", {Value("score_x"), Value(5.0)}, self_);
    EXPECT_EQ(Global(0).Kind(), VALUE_REAL);  // no array made
    EXPECT_EQ(Call("variable_global_get", {Value("score_x")}, self_).Real(), 5);
    EXPECT_EQ(Call("variable_global_exists", {Value("score_x")}, self_).Real(), 1);
    // A variable may change its kind, here from number to text, and the write itself sets no
    // result.
    EXPECT_TRUE(Call("variable_global_set", {Value("score_x"), Value("text")}, self_).LeftAsGiven());
    EXPECT_EQ(Call("variable_global_get", {Value("score_x")}, self_).Text(), "text");
    // A variable holding an array reads as that array.
    Call("variable_global_array_set", {Value("list"), Value(1.0), Value(8.0)}, self_);
    const Value list = Call("variable_global_get", {Value("list")}, self_);
    EXPECT_EQ(list.Kind(), VALUE_ARRAY);
    // Nothing reported, nothing ended.
    EXPECT_TRUE(loader_test::Reports().empty());
}

TEST_F(VariableBuiltins, ExistsOnlyForVariablesThatHoldSomething) {
    EXPECT_EQ(Call("variable_global_exists", {Value("never_declared")}, self_).Real(), 0);
    EXPECT_EQ(Call("variable_global_exists", {Value("x")}, self_).Real(), 0);  // built-in, not a global
    EXPECT_TRUE(Call("variable_global_get", {Value("never_declared")}, self_).LeftAsGiven());
    // hp is declared by the game but holds nothing yet, so it does not exist until the write below
    // gives it a value.
    EXPECT_EQ(Call("variable_local_exists", {Value("hp")}, self_).Real(), 0);
    Call("variable_local_set", {Value("hp"), Value(3.0)}, self_);
    EXPECT_EQ(Call("variable_local_exists", {Value("hp")}, self_).Real(), 1);
    EXPECT_EQ(Call("variable_local_get", {Value("hp")}, self_).Real(), 3);
    EXPECT_EQ(Call("variable_local_exists", {Value("nope")}, self_).Real(), 0);
    // Asking for or reading an unknown name is no error and reports nothing; only the writes below
    // do.
    EXPECT_TRUE(loader_test::Reports().empty());
    // A name the game declares nowhere, or a built-in variable's among the globals, has no
    // variable to write: the write is refused, not lost quietly.
    Call("variable_global_set", {Value("never_declared"), Value(1.0)}, self_);
    Call("variable_global_set", {Value("x"), Value(1.0)}, self_);
    // One report for each refused write. The size is asserted because the first report is read
    // next.
    ASSERT_EQ(loader_test::Reports().size(), 2u);
    EXPECT_EQ(loader_test::Reports()[0].message, "variable_global_set: there is no global variable named never_declared");
    EXPECT_FALSE(loader_test::Reports()[0].fatal);
    EXPECT_EQ(Call("variable_global_exists", {Value("never_declared")}, self_).Real(), 0);
}

TEST_F(VariableBuiltins, LocalFormsReachBuiltInVariables) {
    EXPECT_EQ(Call("variable_local_exists", {Value("x")}, self_).Real(), 1);
    EXPECT_EQ(Call("variable_local_get", {Value("x")}, self_).Real(), 25);
    // The write reaches the instance's own position, not a separate variable that happens to be
    // named x.
    Call("variable_local_set", {Value("x"), Value(50.0)}, self_);
    EXPECT_EQ(self_->m_X, 50.0f);
    // A read-only built-in stays as it is.
    const double id = Call("variable_local_get", {Value("id")}, self_).Real();
    Call("variable_local_set", {Value("id"), Value(7.0)}, self_);
    EXPECT_EQ(Call("variable_local_get", {Value("id")}, self_).Real(), id);
}

TEST_F(VariableBuiltins, ArrayFormsRefuseIndexesFrom32000) {
    // 31999 is the highest index accepted; 32000, tried next, is the first one refused.
    Call("variable_global_array_set", {Value("list"), Value(31999.0), Value(4.0)}, self_);
    EXPECT_EQ(Call("variable_global_array_get", {Value("list"), Value(31999.0)}, self_).Real(), 4);
    EXPECT_TRUE(loader_test::Reports().empty());
    EXPECT_TRUE(Call("variable_global_array_get", {Value("list"), Value(32000.0)}, self_).LeftAsGiven());
    // Here the column is too large and in the next call the row, so both indexes have the limit.
    // With the read before them that makes three reports.
    Call("variable_global_array2_set", {Value("list"), Value(0.0), Value(32000.0), Value(1.0)}, self_);
    Call("variable_local_array2_get", {Value("hp"), Value(32000.0), Value(0.0)}, self_);
    ASSERT_EQ(loader_test::Reports().size(), 3u);
    for (const loader_test::ReportedError& e : loader_test::Reports()) {
        EXPECT_EQ(e.message, "Array index >= 32000");
        EXPECT_FALSE(e.fatal);
    }
}

TEST_F(VariableBuiltins, TwoIndexFormsUseRowTimes32000PlusColumn) {
    Call("variable_global_array2_set", {Value("grid"), Value(2.0), Value(3.0), Value(9.0)}, self_);
    Value element;
    // Row 2, column 3 is the single index 2 * 32000 + 3 = 64003, which is read directly from the
    // core to prove the packing.
    ASSERT_TRUE(Global_GetVariable(VARIABLE_ID_BASE + 2, 2 * 32000 + 3, &element));
    EXPECT_EQ(element.Real(), 9);
    EXPECT_EQ(Call("variable_global_array2_get", {Value("grid"), Value(2.0), Value(3.0)}, self_).Real(), 9);
    // Row 1, column 0 packs into 32000. The limit applies to each index by itself, so this is
    // accepted although the one-index form refuses that number.
    Call("variable_local_array2_set", {Value("hp"), Value(1.0), Value(0.0), Value(6.0)}, self_);
    EXPECT_EQ(Call("variable_local_array2_get", {Value("hp"), Value(1.0), Value(0.0)}, self_).Real(), 6);
}

TEST_F(VariableBuiltins, NegativeRowsAndColumnsStayNegativeIndexes) {
    Call("variable_global_array2_set", {Value("grid"), Value(2.0), Value(3.0), Value(9.0)}, self_);
    // row -67108, column -27648 would pack into 0x80000000, the whole-variable marker; row 1,
    // column -5 into the positive 31995.
    struct Case {
        double row, column;
    };
    // The third pair has only a negative row. In the last one the row is the lowest 32-bit
    // integer, and multiplying it by 32000 would not fit into 32 bits.
    for (const Case& c : {Case{-67108, -27648}, Case{1, -5}, Case{-1, 0}, Case{-2147483648.0, 5}}) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        // Cleared in each round, or a failure recorded for an earlier pair would satisfy the check
        // for this one.
        ArrayBoundsError.failed = false;
        // The core answers an element outside the array with 0 and records where it was asked.
        EXPECT_EQ(Call("variable_global_array2_get", {Value("grid"), Value(c.row), Value(c.column)}, self_).Real(), 0);
        EXPECT_TRUE(ArrayBoundsError.failed);
        // At least one recorded index must still be negative, which shows that the pair was not
        // folded into some valid position.
        EXPECT_TRUE(ArrayBoundsError.row < 0 || ArrayBoundsError.column < 0);
        // The write gets the same pair, since a wrongly packed index could replace the whole array
        // or change another element.
        Call("variable_global_array2_set", {Value("grid"), Value(c.row), Value(c.column), Value(1.0)}, self_);
        // The variable is still the same array, its element untouched.
        ASSERT_EQ(Global(2).Kind(), VALUE_ARRAY);
        EXPECT_EQ(Call("variable_global_array2_get", {Value("grid"), Value(2.0), Value(3.0)}, self_).Real(), 9);
    }
    // Out-of-range elements are recorded in ArrayBoundsError only, so the error reports stay
    // empty.
    EXPECT_TRUE(loader_test::Reports().empty());
}

TEST_F(VariableBuiltins, DebugMessagesPrintTheTextFormOfTheValue) {
    guard_.ClearText();
    Call("show_debug_message", {Value(2.5)}, self_);
    Call("show_debug_message", {Value(3.0)}, self_);
    Call("show_debug_message", {Value("sky 100%")}, self_);
    // A number with a fraction prints two decimals and a whole one prints none. The percent sign
    // comes out as it is, so the text is not taken for a format string.
    EXPECT_EQ(guard_.OutputText(), "2.50\n3\nsky 100%\n");
    Call("show_debug_overlay", {Value(1.0)}, self_);
    // The overlay is one bit of the flags, the one worth 2. Masking it keeps the check independent
    // of the other bits.
    EXPECT_EQ(g_RunnerSettings.debugOverlayFlags & 2, 2);
    Call("show_debug_overlay", {Value(0.0)}, self_);
    EXPECT_EQ(g_RunnerSettings.debugOverlayFlags & 2, 0);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
