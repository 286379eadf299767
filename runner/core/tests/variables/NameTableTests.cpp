// The variable-name tables.
#include <gtest/gtest.h>

#include "core/Variables.h"

namespace {
namespace KW_LOCAL {

// Stands in as a getter for the name tests, which look up names and indices but read no values.
bool GetNothing(CInstance*, int32_t, DynValue*) { return true; }

// Starts each test with two built-ins, x at index 0 and y at index 1, and no user names.
// g_VariablesDeclared is off, and a test that wants names looked up by scope has to turn it on.
class NameTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable_BuiltIn_FreeAll();
        Code_Variable_FreeAll();
        Variable_BuiltIn_Add("x", GetNothing, nullptr);
        Variable_BuiltIn_Add("y", GetNothing, nullptr);
        g_VariablesDeclared = false;
    }
    void TearDown() override {
        Code_Variable_FreeAll();
        Variable_BuiltIn_FreeAll();
        g_VariablesDeclared = false;
    }
};

TEST_F(NameTableTest, UserNamesGrowOnDemandAndBuiltinsKeepTheirIndex) {
    EXPECT_EQ(VariableName_FindUser("hp"), -1);
    // User ids are handed out from 100000 in the order of first use, and asking again for "hp"
    // returns the same id. The earlier FindUser call added nothing.
    EXPECT_EQ(VariableName_FindOrAddUser("hp"), 100000);
    EXPECT_EQ(VariableName_FindOrAddUser("ammo"), 100001);
    EXPECT_EQ(VariableName_FindOrAddUser("hp"), 100000);
    EXPECT_EQ(VariableName_FindUser("ammo"), 100001);
    // Built-ins are searched before the user names, so "y" keeps its small index, while "Y"
    // matches nothing and becomes the third user name.
    EXPECT_EQ(VariableName_FindOrAdd("y"), 1);
    EXPECT_EQ(VariableName_FindOrAdd("Y"), 100002);  // exact comparison
    EXPECT_EQ(VariableName_UserCount(), 3);
    EXPECT_STREQ(Code_Variable_NameOf("any", -1, 100001), "ammo");
    EXPECT_STREQ(Code_Variable_GetName("any", -1, 1), "y");
}

TEST_F(NameTableTest, DeclaredTablesAreFilledBySlotIndex) {
    // Makes room for 2 globals and 3 instance variables. Add returns 100000 plus the index even
    // when it stores nothing, so a valid id doesn't prove that the name was kept; only a built-in
    // name that isn't registered gives -1.
    Code_Variable_Init(2, 3);
    EXPECT_EQ(Code_Variable_Add("score", VARIABLE_SCOPE_GLOBAL, 1), 100001);
    EXPECT_EQ(Code_Variable_Add("hp", VARIABLE_SCOPE_INSTANCE, 2), 100002);
    EXPECT_EQ(Code_Variable_Add("x", VARIABLE_SCOPE_BUILTIN, 0), 0);
    EXPECT_EQ(Code_Variable_Add("nothing", VARIABLE_SCOPE_BUILTIN, 0), -1);
    EXPECT_EQ(Code_Variable_Add("odd", -9, 4), 100004);  // stores nothing
    EXPECT_EQ(Code_Variable_Add("far", VARIABLE_SCOPE_INSTANCE, 99), 100099);  // outside: not stored
    // The find functions return the bare slot index without the 100000.
    EXPECT_EQ(Code_Variable_FindGlobal("score"), 1);
    EXPECT_EQ(Code_Variable_FindInstance("hp"), 2);
    EXPECT_EQ(Code_Variable_FindInstance("score"), -1);
    EXPECT_EQ(Code_Variable_FindInstance("far"), -1);
}

TEST_F(NameTableTest, NamesOfDeclaredVariablesByScope) {
    g_VariablesDeclared = true;
    Code_Variable_Init(2, 3);
    // Only global slot 0 and instance slot 1 are filled, which leaves empty entries for the cases
    // below.
    Code_Variable_Add("score", VARIABLE_SCOPE_GLOBAL, 0);
    Code_Variable_Add("hp", VARIABLE_SCOPE_INSTANCE, 1);
    const char* const localNames[] = {"i", "j"};
    const CodeLocalsRecord locals[] = {{"gml_Script_a", 2, localNames}};
    Code_Variable_LoadLocals(locals, 1);
    struct Case {
        const char* code;
        int32_t scope;
        int32_t id;
        const char* name;
    };
    // Scope -5 reads the global table; -1, -9, -11 and any instance id such as 100005 read the
    // instance table; -7 and -12 read the locals of the named code. The index is the id minus
    // 100000, so 99999 gives -1 and must be turned away before it reaches a table.
    const Case cases[] = {
        {"gml_Script_a", -5, 100000, "score"},
        {"gml_Script_a", -5, 100002, "<unknown variable>"},   // beyond the global table
        {"gml_Script_a", -1, 100001, "hp"},
        {"gml_Script_a", -9, 100001, "hp"},
        {"gml_Script_a", -11, 100001, "hp"},
        {"gml_Script_a", 100005, 100001, "hp"},
        {"gml_Script_a", -1, 100000, "<unknown variable>"},   // empty entry
        {"gml_Script_a", -7, 100001, "j"},
        {"gml_Script_a", -12, 100000, "i"},
        {"gml_Script_a", -7, 100002, "<unknown variable>"},   // beyond the local list
        {"gml_Script_b", -7, 100000, "<unknown variable>"},   // no local list
        {"gml_Script_a", -3, 100000, "<unknown variable>"},   // other scope
        {"gml_Script_a", -1, 99999, "<unknown variable>"},    // negative index
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Code_Variable_NameOf(c.code, c.scope, c.id), c.name) << c.scope << " " << c.id;
    }
}

}  // namespace KW_LOCAL
}  // namespace
