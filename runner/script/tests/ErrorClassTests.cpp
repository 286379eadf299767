/*
 * The built-in error classes are checked from the outside: how their prototypes link up, what
 * calling and constructing them makes, and what toString gives. The fixture puts an Object
 * prototype in place and then runs the start-up routine that creates the classes, so each test
 * begins with a fresh set. Later tests rename errors and prototypes through ordinary assignment
 * and check that errors thrown by the engine itself use the same prototypes.
 */
#include <string>

#include "script/ErrorClasses.h"
#include "script/Exceptions.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/PutValue.h"
#include "script/WellKnownObjects.h"
#include "script/tests/BuiltinObjectFixture.h"

namespace {
namespace KW_LOCAL {

class ErrorClassTest : public BuiltinObjectTest {
protected:
    void SetUp() override {
        BuiltinObjectTest::SetUp();
        // This must be set before JS_InitErrors, because the prototype of Error is chained to the
        // object found here.
        g_JSObjectPrototype = Ordinary();
        JS_InitErrors();
    }
};

TEST_F(ErrorClassTest, PrototypesChainToErrorAndObject) {
    for (int32_t c = 0; c < JS_ERROR_CLASS_COUNT; ++c) {
        const char* name = kJSErrorClassNames[c];
        ZUObjectBase* constructor = Global(name);
        ASSERT_NE(constructor, nullptr) << name;
        EXPECT_EQ(JS_OwnEntry(g_pGlobalObject, name)->flags, 0u);
        ZUObjectBase* prototype = g_JSErrorPrototypes[c];
        // A constructor keeps its prototype object in slot 0, and that has to be the very object
        // in the global table, not an equal one.
        EXPECT_EQ(JS_ObjectOf(&constructor->m_pSlots[0]), prototype) << name;
        EXPECT_STREQ(JS_ClassOf(prototype), "Error");
        EXPECT_EQ(StoredText(prototype, "name"), name);
        EXPECT_EQ(JS_ObjectOf(JS_OwnEntry(prototype, "constructor")), constructor);
        // Only Error links straight to the Object prototype; the other classes go through Error's,
        // giving RangeError, then Error, then Object.
        EXPECT_EQ(JS_PrototypeOf(prototype), c == JS_ERROR ? g_JSObjectPrototype : g_JSErrorPrototypes[JS_ERROR]);
    }
}

TEST_F(ErrorClassTest, CalledOrConstructedTheClassMakesAnError) {
    ZUObjectBase* rangeError = Global("RangeError");
    // A plain call with no object to act on must still create a new error, just as construction
    // does.
    DynValue called = Call(rangeError, nullptr);
    DynValue constructed = Construct(rangeError, {String("r")});
    for (DynValue* made : {&called, &constructed}) {
        ZUObjectBase* e = JS_ObjectOf(made);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(JS_PrototypeOf(e), g_JSErrorPrototypes[JS_RANGE_ERROR]);
        EXPECT_EQ(JS_PrototypeOf(JS_PrototypeOf(e)), g_JSErrorPrototypes[JS_ERROR]);
        EXPECT_EQ(JS_PrototypeOf(JS_PrototypeOf(JS_PrototypeOf(e))), g_JSObjectPrototype);
    }
    // With no message the class name stands alone; the colon appears only when both parts have
    // text.
    EXPECT_EQ(TakeText(CallMethod(JS_ObjectOf(&called), "toString")), "RangeError");
    EXPECT_EQ(TakeText(CallMethod(JS_ObjectOf(&constructed), "toString")), "RangeError: r");
    DynValue_Free(&called);
    DynValue_Free(&constructed);
}

TEST_F(ErrorClassTest, TextForms) {
    // An empty name or message drops out together with the separator: "" and "only the message"
    // give the message alone, "Custom" and "" give "Custom", and two empty parts give an empty
    // text.
    struct Case {
        const char* name;     // null: leave the class's own name
        const char* message;  // null: no own message
        const char* text;
    } cases[] = {
        {nullptr, "x", "TypeError: x"},
        {nullptr, nullptr, "TypeError"},
        {"", "only the message", "only the message"},
        {"Custom", "", "Custom"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // A null message passes no argument at all, which is a different call from passing an
        // empty text.
        DynValue made = Construct(Global("TypeError"), c.message ? std::initializer_list<DynValue>{String(c.message)}
                                                                 : std::initializer_list<DynValue>{});
        ZUObjectBase* e = JS_ObjectOf(&made);
        ASSERT_NE(e, nullptr);
        // The name goes on this row's error, not on the prototype, so the other rows still see
        // "TypeError".
        if (c.name) e->SetStringProperty("name", c.name, 0);
        EXPECT_EQ(TakeText(CallMethod(e, "toString")), c.text) << c.text;
        DynValue_Free(&made);
    }
}

// "name" and "message" are writable (and neither enumerable nor configurable) on the prototypes
// and on every error made, so that the assignment of a script takes.
TEST_F(ErrorClassTest, ErrorsAndPrototypesTakeANewNameAndMessage) {
    DynValue made = Construct(Global("TypeError"), {String("m")});
    ZUObjectBase* error = JS_ObjectOf(&made);
    ASSERT_NE(error, nullptr);
    // The instance and both prototypes are each written directly, so a read-only property at any
    // level of the chain would be caught.
    for (ZUObjectBase* o : {error, g_JSErrorPrototypes[JS_TYPE_ERROR], g_JSErrorPrototypes[JS_ERROR]}) {
        for (const char* property : {"name", "message"}) {
            // The mask leaves out flag bits that are not property attributes.
            EXPECT_EQ(JS_OwnEntry(o, property)->flags & JS_ATTRIBUTE_BITS, PROP_WRITABLE) << property;
            DynValue text = String("renamed");
            // The last argument asks for strict behaviour, so a refused write would raise an
            // exception, which the pending flag below would show.
            JS_PutValue(o, &text, property, true);
            DynValue_Free(&text);
            EXPECT_FALSE(g_JSException.pendingFlag) << property;
            EXPECT_EQ(StoredText(o, property), "renamed") << property;
            // Assignment may change the value but must leave the attributes as they were.
            EXPECT_EQ(JS_OwnEntry(o, property)->flags & JS_ATTRIBUTE_BITS, PROP_WRITABLE) << property;
        }
    }
    DynValue_Free(&made);
}

TEST_F(ErrorClassTest, TheEnginesOwnThrowsUseTheClassPrototypes) {
    EXPECT_EQ(Thrown([] { JS_ThrowTypeError("bad"); }), "TypeError: bad");
    // The thrown value is still held in the global exception state after Thrown returns, so the
    // object itself can be examined.
    ZUObjectBase* error = JS_ObjectOf(&g_JSException.pending);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(JS_PrototypeOf(error), g_JSErrorPrototypes[JS_TYPE_ERROR]);
    EXPECT_EQ(TakeText(CallMethod(error, "toString")), "TypeError: bad");
}

TEST_F(ErrorClassTest, ToStringOfAnObjectThatIsNoErrorThrows) {
    ZUObjectBase* toString = JS_ObjectOf(JS_OwnEntry(g_JSErrorPrototypes[JS_ERROR], "toString"));
    // An ordinary object and no object at all must be refused alike; toString does not fall back
    // to a generic text.
    EXPECT_EQ(Thrown([&] { Call(toString, Ordinary()); }), "TypeError: NoMessage");
    EXPECT_EQ(Thrown([&] { Call(toString, nullptr); }), "TypeError: NoMessage");
}

}  // namespace KW_LOCAL
}  // namespace
