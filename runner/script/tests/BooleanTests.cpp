/*
 * Checks the Boolean built-in in its three roles: called as a function it converts to a plain
 * bool, constructed it wraps one in an object, and its prototype acts as a Boolean holding false.
 * Calls go through the fixture's helpers, which release the arguments they are given, while
 * results belong to the test.
 */
#include <string>

#include "script/BooleanObjects.h"
#include "script/Conversions.h"
#include "script/ObjectModelInit.h"
#include "script/WrapperObjects.h"
#include "script/tests/BuiltinObjectFixture.h"

namespace {
namespace KW_LOCAL {

class BooleanTest : public BuiltinObjectTest {
protected:
    void SetUp() override {
        // The base must run first: it clears the prototype pointers and makes the global object in
        // which JS_InitBoolean's "Boolean" is then found.
        BuiltinObjectTest::SetUp();
        JS_InitBoolean();
    }
};

TEST_F(BooleanTest, CalledAsAFunction) {
    ZUObjectBase* boolean = Global("Boolean");
    ASSERT_NE(boolean, nullptr);
    struct Case {
        std::initializer_list<DynValue> args;
        bool result;
    } cases[] = {
        {{}, false}, {{String("")}, false}, {{String("x")}, true}, {{DynValue_Real(0)}, false},
        {{DynValue_Real(-2)}, true}, {{Undefined()}, false},
    };
    // Call releases the arguments, so a case can run only once. Any non-zero number is true, as -2
    // shows, while the empty text and a missing argument are false.
    for (const auto& c : cases) {
        DynValue r = Call(boolean, nullptr, c.args);
        // The kind is checked on its own because JS_ToBoolean converts other kinds as well and
        // would hide a result that is not a bool.
        EXPECT_EQ(r.Kind(), VALUE_BOOL);
        EXPECT_EQ(JS_ToBoolean(&r), c.result);
    }
}

TEST_F(BooleanTest, ObjectsWrapTheirBool) {
    DynValue wrapped = Construct(Global("Boolean"), {DynValue_Real(0)});
    ZUObjectBase* o = JS_ObjectOf(&wrapped);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(JS_ClassOf(o), "Boolean");
    EXPECT_EQ(JS_PrototypeOf(o), g_JSBooleanPrototype);
    // valueOf hands back the plain bool false made from the 0, not the wrapping object.
    DynValue value = CallMethod(o, "valueOf");
    EXPECT_EQ(value.Kind(), VALUE_BOOL);
    EXPECT_FALSE(JS_ToBoolean(&value));
    EXPECT_EQ(TakeText(CallMethod(o, "toString")), "false");
    // Slot 0 holds an object whose "constructor" is the Boolean object itself.
    ZUObjectBase* slot = JS_ObjectOf(&o->m_pSlots[0]);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(JS_ObjectOf(JS_OwnEntry(slot, "constructor")), o);

    // ToObject of true makes the same kind of object.
    DynValue t = JS_BoolValue(true), object = JS_Unset();
    // 0 is the success answer; the object then holds a value of its own that is freed separately
    // from the constructed one.
    ASSERT_EQ(JS_ToObject(&object, &t), 0);
    EXPECT_EQ(TakeText(CallMethod(JS_ObjectOf(&object), "toString")), "true");
    DynValue_Free(&object);
    DynValue_Free(&wrapped);
}

TEST_F(BooleanTest, ThePrototypeIsFalseAndOtherObjectsAreRefused) {
    EXPECT_EQ(TakeText(CallMethod(g_JSBooleanPrototype, "toString")), "false");
    // The routines are fetched as function objects so that they can be run on a self that is not a
    // Boolean.
    ZUObjectBase* toString = JS_ObjectOf(JS_OwnEntry(g_JSBooleanPrototype, "toString"));
    ZUObjectBase* valueOf = JS_ObjectOf(JS_OwnEntry(g_JSBooleanPrototype, "valueOf"));
    EXPECT_EQ(Thrown([&] { Call(toString, Ordinary()); }), "TypeError: Boolean.toString : object is not a Boolean");
    EXPECT_EQ(Thrown([&] { Call(valueOf, Ordinary()); }), "TypeError: Boolean.valueOf : object is not a Boolean");
    // A Boolean object that lost its value.
    ZUObjectBase* hollow = Ordinary(g_JSBooleanPrototype, "Boolean");
    // Class and prototype are right and only the value is absent, so toString answers a
    // placeholder text where an ordinary object gets a TypeError.
    EXPECT_EQ(TakeText(CallMethod(hollow, "toString")), "unknown-bool");
}

}  // namespace KW_LOCAL
}  // namespace
