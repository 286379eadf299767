/*
 * Checks when a property may be defined or redefined, and what the object holds afterwards.
 * JS_DefineOwnProperty answers with done, refused or throw; the last argument only turns a refusal
 * into throw and does not change what is stored. The tests therefore look at both the returned
 * code and the stored value with its flags. Existing properties are judged by their own flags, new
 * ones by the object's "[[Extensible]]" entry.
 */
#include "core/tests/support/TestExit.h"
#include "script/PropertyAccess.h"
#include "script/tests/ScriptObjectFixture.h"

namespace {
namespace KW_LOCAL {

void Getter(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) { DynValue_SetReal(result, 1); }

using PropertyDefinitionTest = ScriptObjectTest;

TEST_F(PropertyDefinitionTest, WithoutExtensibleTheBaseSettersAddButDefineRefuses) {
    ZUObjectBase* o = ZUObjectBase_NewEmpty(2);  // no "[[Extensible]]" entry
    o->SetRealProperty("added", 1, 7);
    EXPECT_NE(JS_OwnEntry(o, "added"), nullptr);

    const DynValue v = Real(2, 7);
    // A missing "[[Extensible]]" entry counts as not extensible here, although SetRealProperty has
    // just added a property to the same object.
    EXPECT_EQ(JS_DefineOwnProperty(o, "defined", &v, false), JS_DEFINE_REFUSED);
    EXPECT_EQ(JS_DefineOwnProperty(o, "defined", &v, true), JS_DEFINE_THROW);
    EXPECT_EQ(JS_OwnEntry(o, "defined"), nullptr);

    ZUObjectBase* extensible = Ordinary();
    EXPECT_EQ(JS_DefineProperty(extensible, "defined", &v, false), JS_DEFINE_DONE);
    DynValue stored = Stored(extensible, "defined");
    EXPECT_EQ(stored.real, 2);
    EXPECT_EQ(stored.flags, 7u);
}

// With flags 0, a descriptor passes only if it changes nothing: the same 5 with flags 0, or an
// unset one. Another value, or any one of the three flags switched on, is refused.
TEST_F(PropertyDefinitionTest, ANonConfigurableReadOnlyPropertyKeepsItsValue) {
    ZUObjectBase* o = Ordinary();
    const DynValue fixed = Real(5, 0);
    ASSERT_EQ(JS_DefineOwnProperty(o, "fixed", &fixed, false), JS_DEFINE_DONE);
    struct Case {
        DynValue desc;
        bool throwFlag;
        int32_t result;
    } cases[] = {
        {Real(5, 0), false, JS_DEFINE_DONE},
        {Real(6, 0), false, JS_DEFINE_REFUSED},
        {Real(6, 0), true, JS_DEFINE_THROW},
        {Real(5, PROP_WRITABLE), false, JS_DEFINE_REFUSED},
        {Real(5, PROP_CONFIGURABLE), true, JS_DEFINE_THROW},
        {Real(5, PROP_ENUMERABLE), false, JS_DEFINE_REFUSED},
        {JS_Unset(), false, JS_DEFINE_DONE},
    };
    // All rows run on one object, and value and flags are checked after each, so a refused change
    // that still got through shows at its own row.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(JS_DefineOwnProperty(o, "fixed", &cases[i].desc, cases[i].throwFlag), cases[i].result) << i;
        const DynValue stored = Stored(o, "fixed");
        EXPECT_EQ(stored.real, 5) << i;
        EXPECT_EQ(stored.flags, 0u) << i;
    }
}

TEST_F(PropertyDefinitionTest, RedefiningBetweenDataAndAccessorConvertsOnlyConfigurableProperties) {
    ZUObjectBase* getter = NativeFunction(Getter);
    // Built from the same native routine as the first getter but a separate function object, which
    // is enough to make the two accessors differ.
    ZUObjectBase* otherGetter = NativeFunction(Getter);
    const DynValue accessor = Accessor(getter, nullptr, PROP_CONFIGURABLE);
    const DynValue fixedAccessor = Accessor(getter, nullptr, 0);
    // Equal to fixedAccessor in functions and flags, so redefining with it passes even though the
    // property is not configurable. The stored value looks the same whether or not it is
    // rewritten.
    const DynValue sameFunctions = Accessor(getter, nullptr, 0);
    const DynValue otherFunctions = Accessor(otherGetter, nullptr, 0);
    const DynValue configurableData = Real(1, PROP_CONFIGURABLE | PROP_WRITABLE);
    const DynValue fixedData = Real(1, PROP_WRITABLE);
    const DynValue data = Real(9, PROP_WRITABLE);

    struct Case {
        const char* what;
        const DynValue* current;
        const DynValue* desc;
        bool throwFlag;
        int32_t result;
        bool replaced;
    } cases[] = {
        {"configurable data to accessor", &configurableData, &accessor, false, JS_DEFINE_DONE, true},
        {"non-configurable data to accessor", &fixedData, &fixedAccessor, false, JS_DEFINE_REFUSED, false},
        {"non-configurable data to accessor, throw", &fixedData, &fixedAccessor, true, JS_DEFINE_THROW, false},
        {"configurable accessor to data", &accessor, &data, false, JS_DEFINE_DONE, true},
        {"non-configurable accessor to data", &fixedAccessor, &data, true, JS_DEFINE_THROW, false},
        {"configurable accessor anew", &accessor, &otherFunctions, false, JS_DEFINE_DONE, true},
        {"non-configurable accessor, other functions", &fixedAccessor, &otherFunctions, false, JS_DEFINE_REFUSED, false},
        {"non-configurable accessor, same functions", &fixedAccessor, &sameFunctions, false, JS_DEFINE_DONE, true},
    };
    TestExitGuard guard;
    for (const Case& c : cases) {
        ZUObjectBase* o = Ordinary();
        o->SetValueProperty("p", c.current, c.current->flags);
        int32_t result = -1;
        // CatchExit yields -12345 when the call returns without ending the run. JS_DEFINE_THROW is
        // thus only a code handed back to the caller, and the empty text checked after the loop
        // confirms that nothing was reported.
        EXPECT_EQ(CatchExit([&] { result = JS_DefineOwnProperty(o, "p", c.desc, c.throwFlag); }), -12345) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        const DynValue stored = Stored(o, "p");
        // A successful change must leave the descriptor's flags as well as its value. Configurable
        // accessor to data, for example, ends with PROP_WRITABLE alone, so the property can't be
        // converted again.
        const DynValue* expected = c.replaced ? c.desc : c.current;
        EXPECT_TRUE(JS_SameValue(&stored, expected)) << c.what;
        EXPECT_EQ(stored.flags, expected->flags) << c.what;
    }
    EXPECT_EQ(guard.MainText(), "");
}

// The extensible entry guards only the adding of names. After it is set to 0, "p" still changes
// from 1 to 2 because its own flags allow it, while the new name "q" is refused.
TEST_F(PropertyDefinitionTest, RedefiningOnAnObjectThatTakesNoNewPropertiesStillChangesExistingOnes) {
    ZUObjectBase* o = Ordinary();
    const DynValue first = Real(1, 7), second = Real(2, 7);
    ASSERT_EQ(JS_DefineOwnProperty(o, "p", &first, false), JS_DEFINE_DONE);
    *JS_OwnEntry(o, "[[Extensible]]") = DynValue_Real(0);
    EXPECT_EQ(JS_DefineOwnProperty(o, "p", &second, false), JS_DEFINE_DONE);
    EXPECT_EQ(Stored(o, "p").real, 2);
    EXPECT_EQ(JS_DefineOwnProperty(o, "q", &second, false), JS_DEFINE_REFUSED);
}

}  // namespace KW_LOCAL
}  // namespace
