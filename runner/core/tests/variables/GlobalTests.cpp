// The global object's variables and the object model's scope chain.
#include <gtest/gtest.h>

#include <vector>
#include "core/Builtins.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"

namespace {
namespace KW_LOCAL {

void Builtin_Probe(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetReal(result, 1); }

// Declares three globals and three instance variables and installs a global object with three
// slots. An id is 100000 plus the slot index, so 100001 is "lives" on the global object but "mana"
// in a scope object. Tests that need scopes call MakeChain, and TearDown releases those objects
// and resets the hooks.
class GlobalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Variable_FreeAll();
        g_VariablesDeclared = true;
        Code_Variable_Init(3, 3);
        Code_Variable_Add("score", VARIABLE_SCOPE_GLOBAL, 0);
        Code_Variable_Add("lives", VARIABLE_SCOPE_GLOBAL, 1);
        Code_Variable_Add("kwglobal_probe", VARIABLE_SCOPE_GLOBAL, 2);
        Code_Variable_Add("hp", VARIABLE_SCOPE_INSTANCE, 0);
        Code_Variable_Add("mana", VARIABLE_SCOPE_INSTANCE, 1);
        Code_Variable_Add("kwglobal_probe", VARIABLE_SCOPE_INSTANCE, 2);
        // TearDown leaves the function table alone, so the probe is added only if an earlier test
        // hasn't done so.
        if (!Code_Function_Find("kwglobal_probe", nullptr)) Function_Add("kwglobal_probe", Builtin_Probe, 0, 0);
        m_SavedGlobal = g_pGlobalObject;
        g_pGlobalObject = ZUObjectBase_Alloc(3, VALUE_UNSET);
    }
    void TearDown() override {
        for (ZUObjectBase* o : m_Scopes) ZUObjectBase_Release(o);
        // The hooks read m_Scopes through a static pointer, and that vector dies with the fixture,
        // so they must not stay installed.
        g_ScopeChainHooks = ScopeChainHooks{};
        ZUObjectBase_Release(g_pGlobalObject);
        g_pGlobalObject = m_SavedGlobal;
        Code_Variable_FreeAll();
        g_VariablesDeclared = false;
    }

    // A scope chain of n objects with 2 slots each, innermost first.
    void MakeChain(int n) {
        // Depth 0 is the innermost scope, because the hook uses the depth directly as an index
        // into this vector.
        for (int i = 0; i < n; ++i) m_Scopes.push_back(ZUObjectBase_Alloc(2, VALUE_UNSET));
        s_Scopes = &m_Scopes;
        g_ScopeChainHooks.count = [] { return static_cast<int32_t>(s_Scopes->size()); };
        g_ScopeChainHooks.scope = [](int32_t d) { return (*s_Scopes)[static_cast<size_t>(d)]; };
    }

    // The hook lambdas capture nothing and so have no access to the fixture's members; this static
    // pointer is their way to the current test's scopes.
    static std::vector<ZUObjectBase*>* s_Scopes;
    std::vector<ZUObjectBase*> m_Scopes;
    ZUObjectBase* m_SavedGlobal = nullptr;
};
std::vector<ZUObjectBase*>* GlobalTest::s_Scopes = nullptr;

TEST_F(GlobalTest, ReadsSlotThenPropertyListThenBuiltinFunction) {
    DynValue v = DynValue_Real(12);
    Global_SetVariable(100000, ARRAY_INDEX_NONE, &v);
    DynValue out = DynValue_Undefined();
    EXPECT_TRUE(Global_GetVariable(100000, ARRAY_INDEX_NONE, &out));
    EXPECT_DOUBLE_EQ(out.real, 12.0);

    // "lives" unset in its slot but present as a property.
    g_pGlobalObject->m_pProperties->Insert(VariableListEntry_NewNamed(&g_VariableEntryPool, "lives"));
    g_pGlobalObject->m_pProperties->FindByName("lives")->value = DynValue_Real(3);
    // Slot 1 was never written, so the lookup goes on to the property list and finds the 3 there.
    EXPECT_TRUE(Global_GetVariable(100001, ARRAY_INDEX_NONE, &out));
    EXPECT_DOUBLE_EQ(out.real, 3.0);

    // "kwglobal_probe" names a built-in: the answer is a function object carrying its handler.
    EXPECT_TRUE(Global_GetVariable(100002, ARRAY_INDEX_NONE, &out));
    ASSERT_EQ(out.Kind(), VALUE_OBJECT);
    EXPECT_NE(out.obj->m_pProperties->FindByName("[[Call_Cpp]]"), nullptr);
    // out is a plain DynValue without a destructor, so the function object is released by hand.
    // Resetting out afterwards leaves no pointer to it behind.
    ZUObjectBase_Release(out.obj);
    DynValue_SetUndefinedRaw(&out);
}

TEST_F(GlobalTest, AnUnsetSlotGetsAllAttributesAndASetOneKeepsItsOwn) {
    DynValue v = DynValue_Real(1);
    Global_SetVariable(100000, ARRAY_INDEX_NONE, &v);
    EXPECT_EQ(g_pGlobalObject->m_pSlots[0].flags & 7u, 7u);
    // The flags are cut down to one bit so that the second write would be noticed if it handed out
    // all three again.
    g_pGlobalObject->m_pSlots[0].flags = PROP_ENUMERABLE;
    Global_SetVariable(100000, ARRAY_INDEX_NONE, &v);
    EXPECT_EQ(g_pGlobalObject->m_pSlots[0].flags & 7u, PROP_ENUMERABLE);
}

TEST_F(GlobalTest, ScopeChainFindsInnermostAndWritesWhereTheVariableLives) {
    MakeChain(2);
    DynValue v = DynValue_Real(5);
    // Only the outer scope has hp, so the read must pass the unset slot in scope 0. The write then
    // has to change this same slot and not create a second hp further in.
    DynValue_SetReal(&m_Scopes[1]->m_pSlots[0], 9);  // hp in the outer scope
    DynValue out = DynValue_Undefined();
    EXPECT_TRUE(ScopeChain_GetVariable(100000, ARRAY_INDEX_NONE, &out));
    EXPECT_DOUBLE_EQ(out.real, 9.0);
    ScopeChain_SetVariable(100000, ARRAY_INDEX_NONE, &v);
    EXPECT_DOUBLE_EQ(m_Scopes[1]->m_pSlots[0].real, 5.0);
    EXPECT_EQ(m_Scopes[0]->m_pSlots[0].Kind(), VALUE_UNSET);
    // Nobody has mana: the innermost scope gets it.
    ScopeChain_SetVariable(100001, ARRAY_INDEX_NONE, &v);
    EXPECT_DOUBLE_EQ(m_Scopes[0]->m_pSlots[1].real, 5.0);
    EXPECT_EQ(m_Scopes[0]->m_pSlots[1].flags & 7u, 7u);
}

TEST_F(GlobalTest, DeletingNeedsTheConfigurableAttribute) {
    MakeChain(1);
    DynValue v = DynValue_Real(5);
    ScopeChain_SetVariable(100000, ARRAY_INDEX_NONE, &v);
    // Without this bit the delete returns false. Once the bit is back, the same call succeeds and
    // the slot returns to VALUE_UNSET, not to undefined.
    m_Scopes[0]->m_pSlots[0].flags &= ~PROP_CONFIGURABLE;
    EXPECT_FALSE(ScopeChain_DeleteVariable(100000, ARRAY_INDEX_NONE));
    m_Scopes[0]->m_pSlots[0].flags |= PROP_CONFIGURABLE;
    EXPECT_TRUE(ScopeChain_DeleteVariable(100000, ARRAY_INDEX_NONE));
    EXPECT_EQ(m_Scopes[0]->m_pSlots[0].Kind(), VALUE_UNSET);
    EXPECT_TRUE(ScopeChain_DeleteVariable(100001, ARRAY_INDEX_NONE));  // nobody has it
    DynValue out = DynValue_Undefined();
    // After the delete the lookup reports failure, so a deleted variable behaves like one that was
    // never set.
    EXPECT_FALSE(ScopeChain_GetVariable(100000, ARRAY_INDEX_NONE, &out));
}

}  // namespace KW_LOCAL
}  // namespace
