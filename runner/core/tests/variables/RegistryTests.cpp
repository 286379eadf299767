// The registry of built-in variables, the flag table and access by id on one instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "core/Variables.h"
#include "core/tests/support/TestExit.h"
#include "core/tests/testgame/TestWorld.h"

namespace {
namespace KW_LOCAL {

// Collects the messages that would otherwise go to a message box, so that tests can count and
// compare them.
std::vector<std::string> g_Shown;
void CaptureBox(const char* text) { g_Shown.push_back(text); }

float g_Speed = 0.0f;
bool GetSpeed(CInstance*, int32_t arrayIndex, DynValue* result) {
    // The answer -1 for an indexed read makes it visible if a plain read arrives without
    // ARRAY_INDEX_NONE.
    DynValue_SetReal(result, arrayIndex == ARRAY_INDEX_NONE ? g_Speed : -1.0);
    return true;
}
bool SetSpeed(CInstance*, int32_t, const DynValue* value) {
    g_Speed = static_cast<float>(DynValue_ToReal(value));
    return true;
}
bool GetConst(CInstance*, int32_t, DynValue* result) {
    DynValue_SetReal(result, 42);
    return true;
}

// Empties the registry before and after each test and routes its messages to CaptureBox. The
// previous message box is kept and put back, so other tests are not affected. g_Speed is not reset
// here, so a test has to set it before relying on it.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable_BuiltIn_FreeAll();
        g_Shown.clear();
        m_PreviousBox = Variable_SetMessageBox(CaptureBox);
    }
    void TearDown() override {
        Variable_SetMessageBox(m_PreviousBox);
        Variable_BuiltIn_FreeAll();
    }
    VariableMessageBox m_PreviousBox = nullptr;
};

TEST_F(RegistryTest, AddFindAndNameFollowRegistrationOrder) {
    EXPECT_EQ(Variable_BuiltIn_Add("speed", GetSpeed, SetSpeed), 0);
    EXPECT_EQ(Variable_BuiltIn_Add("answer", GetConst, nullptr), 1);
    EXPECT_EQ(Variable_BuiltIn_Find("answer"), 1);
    EXPECT_EQ(Variable_BuiltIn_Find("Answer"), -1);  // case-sensitive
    EXPECT_EQ(Variable_BuiltIn_Find("nothing"), -1);
    EXPECT_STREQ(Variable_BuiltIn_GetName(0), "speed");
    // Whether a variable can be set follows from its setter: "speed" has one, while "answer" was
    // added with a null setter.
    EXPECT_EQ(Variable_BuiltIn_GetEntry(0)->canSet, 1);
    EXPECT_EQ(Variable_BuiltIn_GetEntry(1)->canSet, 0);
    // These are the edges of the valid range: below the first index, the first unused index after
    // two entries, and the capacity of the table.
    for (int32_t bad : {-1, 2, 500}) EXPECT_STREQ(Variable_BuiltIn_GetName(bad), "<unknown built-in variable>");
}

// The table holds 500 entries with the indices 0 to 499. One more is refused with -1 and exactly
// one message, and it changes neither the count nor the names that can be found.
TEST_F(RegistryTest, The501stVariableIsRefusedWithAMessage) {
    for (int i = 0; i < BUILTIN_VARIABLE_MAX; ++i) {
        ASSERT_EQ(Variable_BuiltIn_Add(("v" + std::to_string(i)).c_str(), GetConst, nullptr), i);
    }
    EXPECT_TRUE(g_Shown.empty());
    EXPECT_EQ(Variable_BuiltIn_Add("one_too_many", GetConst, nullptr), -1);
    ASSERT_EQ(g_Shown.size(), 1u);
    EXPECT_EQ(g_Shown[0], "INTERNAL ERROR: Adding too many variables");
    EXPECT_EQ(Variable_BuiltIn_Count(), 500);
    EXPECT_EQ(Variable_BuiltIn_Find("one_too_many"), -1);
    EXPECT_STREQ(Variable_BuiltIn_GetName(500), "<unknown built-in variable>");
}

TEST_F(RegistryTest, InstanceHooksReadTheRegistry) {
    // The hooks are global and are saved here, because installing them replaces what other tests
    // may rely on.
    const InstanceHooks saved = g_InstanceHooks;
    Variable_BuiltIn_Add("speed", GetSpeed, SetSpeed);
    Variable_InstallInstanceHooks();
    EXPECT_EQ(g_InstanceHooks.builtinVariableCount(), 1);
    EXPECT_STREQ(g_InstanceHooks.builtinVariableName(0), "speed");
    g_InstanceHooks = saved;
}

TEST_F(RegistryTest, FlagTableStartsWithTenThousandZeroes) {
    EXPECT_EQ(InstanceVariable_GetFlag(100000), 0);  // no table yet
    Variable_InitFlagTable();
    EXPECT_EQ(InstanceVariable_FlagTableSize(), 10000);
    // Index 0, the last index 9999, one past the end, and two ids that give negative indices.
    // Those outside the table also read as 0, so callers can't tell them from a flag that is not
    // set.
    for (int32_t id : {100000, 109999, 110000, 99999, -5}) EXPECT_EQ(InstanceVariable_GetFlag(id), 0) << id;
    // Freeing the built-ins also drops the flag table, so the table has to be set up again
    // afterwards.
    Variable_BuiltIn_FreeAll();
    EXPECT_EQ(InstanceVariable_FlagTableSize(), 0);
}

// Inherits the clean registry and the captured message box, and only gives the access tests a
// suite name of their own.
class DirectAccessTest : public RegistryTest {};

TEST_F(DirectAccessTest, BuiltinIdsGoThroughGetterAndSetter) {
    TestWorld world(2);
    world.AddObject(0, "obj");
    CInstance* i = world.Make(0);
    // Built-in ids are plain registration indices, here 0 and 1, and so lie far below the user ids
    // that start at 100000.
    const int32_t speed = Variable_BuiltIn_Add("speed", GetSpeed, SetSpeed);
    const int32_t answer = Variable_BuiltIn_Add("answer", GetConst, nullptr);
    DynValue v = DynValue_Real(3.5);
    EXPECT_TRUE(Variable_SetValue_Direct(i, speed, ARRAY_INDEX_NONE, &v));
    EXPECT_FLOAT_EQ(g_Speed, 3.5f);
    DynValue out = DynValue_Undefined();
    EXPECT_TRUE(Variable_GetValue_Direct(i, speed, ARRAY_INDEX_NONE, &out));
    EXPECT_DOUBLE_EQ(out.real, 3.5);
    // A read-only variable refuses silently; an id of no registered variable reads nothing.
    EXPECT_FALSE(Variable_SetValue_Direct(i, answer, ARRAY_INDEX_NONE, &v));
    EXPECT_FALSE(Variable_GetValue_Direct(i, 77, ARRAY_INDEX_NONE, &out));
}

TEST_F(DirectAccessTest, SlotsAndVariableListsByIdWithElements) {
    struct Case {
        int32_t slotCount;
        const char* what;
    };
    // The same steps run against both kinds of storage. With three slots, id 100002 is the last
    // slot; with none, the value has to go into the instance's variable list.
    for (const Case& c : {Case{3, "slot array"}, Case{0, "variable list"}}) {
        TestWorld world(c.slotCount);
        world.AddObject(0, "obj");
        CInstance* i = world.Make(0);
        DynValue v = DynValue_Real(7);
        // Writing row 1, column 2 to a variable that doesn't exist yet creates it as an array, and
        // the read with the same index returns the 7.
        EXPECT_TRUE(Variable_SetValue_Direct(i, 100002, ArrayIndex(1, 2), &v)) << c.what;
        DynValue out = DynValue_Undefined();
        EXPECT_TRUE(Variable_GetValue_Direct(i, 100002, ArrayIndex(1, 2), &out)) << c.what;
        EXPECT_EQ(out.Kind(), VALUE_REAL);
        EXPECT_DOUBLE_EQ(out.real, 7.0) << c.what;
        DynValue_Free(&out);
        if (c.slotCount > 0) {
            EXPECT_EQ(i->m_pSlots[2].Kind(), VALUE_ARRAY);
        } else {
            EXPECT_TRUE(i->m_pProperties->HasId(100002));
        }
    }
}

TEST_F(DirectAccessTest, AnIdBeyondTheSlotArrayIsKeptInTheVariableList) {
    TestWorld world(2);
    world.AddObject(0, "obj");
    CInstance* i = world.Make(0);
    DynValue v = DynValue_Real(9);
    // Id 100050 means index 50, but the instance has only two slots. The write must not touch
    // memory behind them, and the read has to look in the same list.
    EXPECT_TRUE(Variable_SetValue_Direct(i, 100050, ARRAY_INDEX_NONE, &v));
    EXPECT_TRUE(i->m_pProperties->HasId(100050));
    DynValue out = DynValue_Undefined();
    EXPECT_TRUE(Variable_GetValue_Direct(i, 100050, ARRAY_INDEX_NONE, &out));
    EXPECT_DOUBLE_EQ(out.real, 9.0);
}

}  // namespace KW_LOCAL
}  // namespace
