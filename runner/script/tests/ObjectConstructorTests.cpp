/*
 * Exercises the members of the script Object constructor and of the Object prototype. Tests build
 * plain objects and descriptor objects, call a member through ObjectCall, and then read the stored
 * entries and their attribute bits directly. In those bits 1 stands for enumerable, 2 for
 * configurable and 4 for writable, so 7 is an open property and 6 a hidden one. Refusals are
 * checked by the text of the error thrown.
 */
#include <string>
#include <vector>

#include <algorithm>

#include "script/ArrayObjects.h"
#include "script/Conversions.h"
#include "script/ObjectConstructor.h"
#include "script/ObjectCreation.h"
#include "script/PropertyAccess.h"
#include "script/WellKnownObjects.h"
#include "script/tests/ModelFixture.h"

namespace {
namespace KW_LOCAL {

using ObjectConstructorTest = ModelTest;

ZUObjectBase* NewObject() {
    DynValue made = JS_Unset();
    JS_NewObject(&made);
    return JS_ObjectOf(&made);
}

// A descriptor object {value: v, <flag>: true...}.
ZUObjectBase* Descriptor(double value, std::vector<const char*> trueFlags = {}) {
    // Flags not named in trueFlags are absent from the descriptor, not false. The 7 applies to the
    // descriptor's own fields and says nothing about the property being described.
    ZUObjectBase* d = NewObject();
    d->SetRealProperty("value", value, 7);
    const DynValue yes = JS_BoolValue(true);
    for (const char* flag : trueFlags) d->SetValueProperty(flag, &yes, 7);
    return d;
}

// Looks the member up on the constructor and passes the constructor as this, as the script call
// Object.member(...) does.
DynValue ObjectCall(const char* member, std::initializer_list<DynValue> args) {
    return ModelTest::Call(ModelTest::Function(g_JSObjectConstructor, member), g_JSObjectConstructor, args);
}

TEST_F(ObjectConstructorTest, KeysListTheEnumerableNamesAndGetOwnPropertyNamesAll) {
    ZUObjectBase* o = NewObject();
    o->SetRealProperty("shown", 1, 7);
    // 6 lacks the enumerable bit, so keys must leave this name out while getOwnPropertyNames still
    // lists it.
    o->SetRealProperty("hidden", 2, 6);
    DynValue keys = ObjectCall("keys", {JS_ObjectValue(o)});
    DynValue names = ObjectCall("getOwnPropertyNames", {JS_ObjectValue(o)});
    EXPECT_EQ(Elements(keys.obj), (std::vector<std::string>{"\"shown\""}));
    std::vector<std::string> all = Elements(names.obj);
    // Sorted so that the check does not depend on the order in which the names are listed.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"\"hidden\"", "\"shown\""})) << "no internal name";
    EXPECT_EQ(JS_ArrayStore(keys.obj)->m_pSlots[0].flags, 7u);
}

TEST_F(ObjectConstructorTest, MembersRefuseAnythingButAnObject) {
    for (const char* member : {"getPrototypeOf", "getOwnPropertyDescriptor", "getOwnPropertyNames", "create",
                               "defineProperty", "defineProperties", "seal", "freeze", "preventExtensions",
                               "isSealed", "isFrozen", "isExtensible", "keys"}) {
        EXPECT_EQ(Thrown([&] { ObjectCall(member, {DynValue_Real(5)}); }), "TypeError: NoMessage") << member;
        // A call without arguments is refused just like one with a number.
        EXPECT_EQ(Thrown([&] { ObjectCall(member, {}); }), "TypeError: NoMessage") << member;
    }
}

TEST_F(ObjectConstructorTest, CreateSetsThePrototypeAndDefinesTheProperties) {
    ZUObjectBase* p = NewObject();
    ZUObjectBase* properties = NewObject();
    // The descriptor names only enumerable, so the new property gets attribute 1; the two flags
    // left out count as false.
    properties->SetObjectProperty("a", Descriptor(4, {"enumerable"}), 7);
    DynValue made = ObjectCall("create", {JS_ObjectValue(p), JS_ObjectValue(properties)});
    ASSERT_NE(JS_ObjectOf(&made), nullptr);
    EXPECT_EQ(JS_PrototypeOf(made.obj), p);
    DynValue a = Stored(made.obj, "a");
    EXPECT_EQ(a.real, 4);
    EXPECT_EQ(a.flags, 1u);
    EXPECT_EQ(JS_OwnEntry(p, "a"), nullptr) << "the prototype is left alone";

    DynValue bare = ObjectCall("create", {[] {
        DynValue v = JS_Unset();
        v.kind = VALUE_NULL;
        return v;
    }()});
    // A null prototype is still recorded: the pointer reads as null, but the entry exists and
    // holds the null value.
    EXPECT_EQ(JS_PrototypeOf(bare.obj), nullptr);
    EXPECT_EQ(JS_OwnEntry(bare.obj, "[[Prototype]]")->Kind(), VALUE_NULL);
}

TEST_F(ObjectConstructorTest, DefinePropertiesKeepsTheDefinitionsMadeBeforeOneFails) {
    ZUObjectBase* target = NewObject();
    target->SetRealProperty("1", 0, 0);  // neither writable nor configurable
    // An array literal walks its elements in order: "0" is defined before "1" fails.
    ZUObjectBase* properties = Array({JS_ObjectValue(Descriptor(10)), JS_ObjectValue(Descriptor(11))});
    EXPECT_EQ(Thrown([&] { ObjectCall("defineProperties", {JS_ObjectValue(target), JS_ObjectValue(properties)}); }),
              "TypeError: NoMessage");
    EXPECT_EQ(Stored(target, "0").real, 10);
    // The refused definition leaves the old value 0 in place, and the "0" defined before it is not
    // rolled back.
    EXPECT_EQ(Stored(target, "1").real, 0);

    // A descriptor that cannot be read stops everything before any definition.
    ZUObjectBase* fresh = NewObject();
    // The first descriptor is good and the second is the number 2. Since "0" is missing
    // afterwards, the descriptors have to be read in full before the first definition is made.
    ZUObjectBase* bad = Array({JS_ObjectValue(Descriptor(1)), DynValue_Real(2)});
    EXPECT_EQ(Thrown([&] { ObjectCall("defineProperties", {JS_ObjectValue(fresh), JS_ObjectValue(bad)}); }),
              "TypeError: NoMessage");
    EXPECT_EQ(JS_OwnEntry(fresh, "0"), nullptr);
}

TEST_F(ObjectConstructorTest, DefinePropertyAndItsDescriptor) {
    ZUObjectBase* o = NewObject();
    DynValue r = ObjectCall("defineProperty", {JS_ObjectValue(o), Owned("x"), JS_ObjectValue(Descriptor(3, {"writable"}))});
    // defineProperty hands back the very object it was given.
    EXPECT_EQ(r.obj, o);
    // 4 is writable alone, because the descriptor leaves enumerable and configurable out.
    EXPECT_EQ(Stored(o, "x").flags, 4u);
    // The way back: the stored attributes come out as fields of a new descriptor object, the flags
    // among them readable as true or false.
    DynValue d = ObjectCall("getOwnPropertyDescriptor", {JS_ObjectValue(o), Owned("x")});
    ASSERT_NE(JS_ObjectOf(&d), nullptr);
    EXPECT_EQ(Get(d.obj, "value").real, 3);
    const DynValue writable = Get(d.obj, "writable");
    const DynValue enumerable = Get(d.obj, "enumerable");
    EXPECT_TRUE(JS_ToBoolean(&writable));
    EXPECT_FALSE(JS_ToBoolean(&enumerable));
    EXPECT_EQ(Thrown([&] { ObjectCall("defineProperty", {JS_ObjectValue(o), Owned("y"), DynValue_Real(1)}); }),
              "TypeError: NoMessage");
    DynValue proto = ObjectCall("getPrototypeOf", {JS_ObjectValue(o)});
    EXPECT_EQ(proto.obj, g_JSObjectPrototype);
    // The Object prototype ends the chain, and its missing prototype is reported as the null
    // value.
    proto = ObjectCall("getPrototypeOf", {JS_ObjectValue(g_JSObjectPrototype)});
    EXPECT_EQ(proto.Kind(), VALUE_NULL);
}

// A descriptor redefining a data property changes the fields it names and keeps the others:
// {writable: false} leaves the value and the other attributes as they were.
TEST_F(ObjectConstructorTest, ADescriptorChangesOnlyTheFieldsItHolds) {
    const DynValue no = JS_BoolValue(false);
    // Each object starts with value 1 and attributes 7, and a false flag takes away just its own
    // bit: writable leaves 7 - 4 = 3, enumerable 6, configurable 5. The value row changes 1 to 9
    // and keeps 7.
    struct Case {
        const char* field;     // the one field the descriptor holds
        double value;          // the property's value after
        uint32_t attributes;   // and its attributes
    } cases[] = {{"writable", 1, 3}, {"enumerable", 1, 6}, {"configurable", 1, 5}, {"value", 9, 7}};
    for (const Case& c : cases) {
        ZUObjectBase* o = NewObject();
        o->SetRealProperty("x", 1, 7);
        ZUObjectBase* d = NewObject();
        if (std::string(c.field) == "value") d->SetRealProperty("value", 9, 7);
        else d->SetValueProperty(c.field, &no, 7);
        ObjectCall("defineProperty", {JS_ObjectValue(o), Owned("x"), JS_ObjectValue(d)});
        EXPECT_EQ(Stored(o, "x").real, c.value) << c.field;
        // The mask keeps the comparison to the three attribute bits, whatever else the flags word
        // holds.
        EXPECT_EQ(Stored(o, "x").flags & 7u, c.attributes) << c.field;
    }
    // A name the object does not hold gets the fields the descriptor lacks as false.
    ZUObjectBase* fresh = NewObject();
    ZUObjectBase* d = NewObject();
    d->SetValueProperty("enumerable", &no, 7);
    // The array's one element defines the name "0", so the same rule is checked through
    // defineProperties. The property holds undefined because the descriptor has no value field.
    ObjectCall("defineProperties", {JS_ObjectValue(fresh), JS_ObjectValue(Array({JS_ObjectValue(d)}))});
    EXPECT_EQ(Stored(fresh, "0").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Stored(fresh, "0").flags & 7u, 0u);
}

TEST_F(ObjectConstructorTest, SealFreezeAndExtensibility) {
    // preventExtensions alone leaves the property configurable and writable, so the object is
    // neither sealed nor frozen. seal makes it sealed but still writable, and freeze gives both;
    // each of the three ends extensibility.
    struct Case {
        const char* action;  // null: none
        bool sealed, frozen, extensible;
    } cases[] = {
        {nullptr, false, false, true},
        {"preventExtensions", false, false, false},
        {"seal", true, false, false},
        {"freeze", true, true, false},
    };
    for (const Case& c : cases) {
        // Every row needs a new object, since an object made non-extensible by one row would spoil
        // the next.
        ZUObjectBase* o = NewObject();
        o->SetRealProperty("a", 1, 7);
        if (c.action) {
            EXPECT_EQ(ObjectCall(c.action, {JS_ObjectValue(o)}).obj, o) << c.action;
        }
        const char* what = c.action ? c.action : "untouched";
        EXPECT_EQ(ObjectCall("isSealed", {JS_ObjectValue(o)}).real != 0, c.sealed) << what;
        EXPECT_EQ(ObjectCall("isFrozen", {JS_ObjectValue(o)}).real != 0, c.frozen) << what;
        EXPECT_EQ(ObjectCall("isExtensible", {JS_ObjectValue(o)}).real != 0, c.extensible) << what;
        // The answer is a real boolean kind, although its value is read through the number field.
        EXPECT_EQ(ObjectCall("isExtensible", {JS_ObjectValue(o)}).Kind(), VALUE_BOOL);
    }
    // Only enumerable properties count: a non-extensible object whose one property is hidden
    // and configurable is sealed.
    ZUObjectBase* o = NewObject();
    o->SetRealProperty("hidden", 1, 6);
    ObjectCall("preventExtensions", {JS_ObjectValue(o)});
    EXPECT_NE(ObjectCall("isSealed", {JS_ObjectValue(o)}).real, 0);
    // A frozen test skips the writable bit of a property holding undefined.
    ZUObjectBase* u = NewObject();
    const DynValue undefined = DynValue_Undefined();
    // 5 is enumerable and writable but not configurable, so the writable bit is the only thing
    // that could keep this object from counting as frozen.
    u->SetValueProperty("u", &undefined, 5);
    ObjectCall("preventExtensions", {JS_ObjectValue(u)});
    EXPECT_NE(ObjectCall("isFrozen", {JS_ObjectValue(u)}).real, 0);
}

TEST_F(ObjectConstructorTest, ObjectCalledAndConstructed) {
    ZUObjectBase* o = NewObject();
    // Calls the constructor's internal routine directly, which is the path of new Object(...), as
    // opposed to the plain call at the end of the test.
    JSNativeRoutine construct = reinterpret_cast<JSNativeRoutine>(JS_OwnPointer(g_JSObjectConstructor, "[[Construct]]"));
    DynValue arg = JS_ObjectValue(o);
    DynValue r = DynValue_Undefined();
    construct(&r, g_JSObjectConstructor, nullptr, 1, &arg);
    EXPECT_EQ(r.obj, o) << "an object is its own new Object";
    // An undefined argument counts as none: a new object with the usual prototype is made.
    DynValue none = DynValue_Undefined();
    construct(&r, g_JSObjectConstructor, nullptr, 1, &none);
    ASSERT_NE(JS_ObjectOf(&r), nullptr);
    EXPECT_NE(r.obj, o);
    EXPECT_EQ(JS_PrototypeOf(r.obj), g_JSObjectPrototype);
    // Called as a plain function without arguments, Object still makes an object.
    r = Call(g_JSObjectConstructor, nullptr);
    EXPECT_STREQ(JS_ClassOf(JS_ObjectOf(&r)), "Object");
}

TEST_F(ObjectConstructorTest, PrototypeMembers) {
    ZUObjectBase* o = NewObject();
    o->SetRealProperty("a", 1, 7);
    o->SetRealProperty("h", 1, 6);
    // The expected texts also pin the kind of the result: hasOwnProperty prints as true or false,
    // the other two tests as 1 or 0. hasOwnProperty does not find the inherited toString, and an
    // object is not its own prototype.
    struct Case {
        const char* method;
        DynValue argument;
        std::string expected;
    } cases[] = {
        {"hasOwnProperty", String("a"), "true"},
        {"hasOwnProperty", String("toString"), "false"},
        {"propertyIsEnumerable", String("a"), "1"},
        {"propertyIsEnumerable", String("h"), "0"},
        {"isPrototypeOf", JS_ObjectValue(o), "0"},
        {"toString", DynValue_Undefined(), "\"[object Object]\""},
        {"toLocaleString", DynValue_Undefined(), "\"[object Object]\""},
    };
    for (Case& c : cases) {
        DynValue r = Invoke(o, c.method, {c.argument});
        EXPECT_EQ(Describe(r), c.expected) << c.method;
        DynValue_Free(&r);
        // The row owns its argument, which may be a string, so it is released here after the call;
        // this is why the loop variable is not const.
        DynValue_Free(&c.argument);
    }
    DynValue r = Invoke(g_JSObjectPrototype, "isPrototypeOf", {JS_ObjectValue(o)});
    EXPECT_EQ(Describe(r), "1");
    r = Invoke(o, "valueOf");
    EXPECT_EQ(r.obj, o);
}

}  // namespace KW_LOCAL
}  // namespace
