/*
 * Checks the state of the object model right after start-up: which properties the global and
 * library objects hold, with what attributes, and how constructors, prototypes and the scope chain
 * are linked. Most checks read stored entries directly, so accessors and empty prototypes are seen
 * as they are kept and not as a script would read them. The last two tests change the model, by
 * cutting links or building it again, and then run the collector to see which objects stay. They
 * rely on the entries the fixture registers, such as "twice" and "score".
 */
#include <cstring>
#include <string>

#include "core/ObjectGC.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/ModelBuilding.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/WellKnownObjects.h"
#include "script/tests/ModelFixture.h"

namespace {
namespace KW_LOCAL {

using ModelInitTest = ModelTest;

// Gives -999 for a missing or non-numeric length, which cannot be mistaken for the -1 of a
// built-in with any argument count.
double LengthOf(ZUObjectBase* function) {
    DynValue v = ModelTest::Stored(function, "length");
    return v.Kind() == VALUE_REAL ? v.real : -999;
}

TEST_F(ModelInitTest, TheGlobalObjectsOwnProperties) {
    ZUObjectBase* global = g_pGlobalObject;
    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t attributes;
    } cases[] = {
        {"undefined", VALUE_UNDEFINED, 0},  {"NaN", VALUE_REAL, 0},          {"Infinity", VALUE_REAL, 0},
        {"isNaN", VALUE_OBJECT, 6},         {"isFinite", VALUE_OBJECT, 6},   {"parseInt", VALUE_OBJECT, 6},
        {"parseFloat", VALUE_OBJECT, 6},    {"decodeURI", VALUE_OBJECT, 6},  {"decodeURIComponent", VALUE_OBJECT, 6},
        {"encodeURI", VALUE_OBJECT, 6},     {"encodeURIComponent", VALUE_OBJECT, 6},
        {"Function", VALUE_OBJECT, 0},      {"Object", VALUE_OBJECT, 0},     {"Array", VALUE_OBJECT, 0},
        {"kw", VALUE_OBJECT, 1},            {"global", VALUE_OBJECT, 1},
    };
    for (const Case& c : cases) {
        DynValue v = Stored(global, c.name);
        EXPECT_EQ(v.Kind(), c.kind) << c.name;
        EXPECT_EQ(v.flags, c.attributes) << c.name;
        // Picks out the plain global functions by their attributes. The constructors, "kw" and
        // "global" carry other attributes and must stay out: the Object constructor, for one, has
        // a length of 1 and would fail here.
        if (c.kind == VALUE_OBJECT && c.attributes == 6) {
            EXPECT_TRUE(JS_IsCallableObject(v.obj)) << c.name;
            EXPECT_EQ(LengthOf(v.obj), 0) << c.name;
        }
    }
    // Compared by bits because NaN is unequal to itself. This also fixes the exact pattern, a NaN
    // with a clear sign and all fraction bits set.
    EXPECT_EQ(Stored(global, "NaN").bits, 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(Stored(global, "Infinity").bits, 0x7FF0000000000000ull);
    EXPECT_EQ(Stored(global, "kw").obj, g_JSBuiltinsObject);
    EXPECT_EQ(Stored(global, "global").obj, global);
    EXPECT_EQ(Stored(global, "Object").obj, g_JSObjectConstructor);
    EXPECT_STREQ(JS_ClassOf(global), "Object");

    // At the first load the Object prototype did not exist yet when the global object was
    // given its prototype: an object value holding nothing, so nothing is inherited.
    DynValue* prototype = JS_OwnEntry(global, "[[Prototype]]");
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->Kind(), VALUE_OBJECT);
    EXPECT_EQ(prototype->obj, nullptr);
    // Starts unset and has to stay so, which shows that the lookup wrote nothing.
    DynValue found = JS_Unset();
    JS_GetProperty(global, &found, "hasOwnProperty");
    EXPECT_EQ(found.Kind(), VALUE_UNSET);

    // The library ends the scope chain.
    EXPECT_EQ(global->m_pLink, g_JSBuiltinsObject);
    // The whole chain is the global object, the library, then null.
    EXPECT_EQ(g_JSBuiltinsObject->m_pLink, nullptr);
    EXPECT_EQ(g_ScopeChainHead, global);
}

TEST_F(ModelInitTest, TheLibraryObjectHoldsFunctionsConstantsAndGameVariables) {
    ZUObjectBase* kw = g_JSBuiltinsObject;
    DynValue twice = Stored(kw, "twice");
    ASSERT_EQ(twice.Kind(), VALUE_OBJECT);
    EXPECT_EQ(twice.flags, 1u);
    // The length is the argument count given at registration, 1 for this function.
    EXPECT_EQ(LengthOf(twice.obj), 1);
    EXPECT_EQ(JS_OwnEntry(twice.obj, "length")->flags, 0u);
    // Without this entry the built-in has no routine for use with new, unlike the constructors
    // checked further down.
    EXPECT_EQ(JS_OwnEntry(twice.obj, "[[Construct]]"), nullptr);
    EXPECT_EQ(JS_PrototypeOf(twice.obj), g_JSFunctionPrototype);
    EXPECT_STREQ(JS_ClassOf(twice.obj), "Function");
    DynValue r = Call(twice.obj, kw, {DynValue_Real(21)});
    EXPECT_EQ(r.real, 42);
    EXPECT_EQ(LengthOf(Stored(kw, "any_count").obj), -1) << "a built-in of any argument count";

    DynValue blue = Stored(kw, "c_blue");
    EXPECT_EQ(blue.real, 16711680);
    EXPECT_EQ(blue.flags, 1u);
    EXPECT_EQ(JS_OwnEntry(kw, "global"), nullptr) << "the constant named global is left out";

    // Name, whether the library has it, whether it can be written. The last row is registered with
    // both a getter and a setter and must still be absent.
    struct VariableCase {
        const char* name;
        bool present;
        bool setter;
    } variables[] = {
        {"score", true, true},
        {"fps", true, false},
        {"undefined", true, false},
        {"image_xscale_test", false, false},  // an instance's variable
    };
    for (const VariableCase& c : variables) {
        // Reads the stored entry without running the getter. A variable is kept as a holder of
        // accessor functions, not as a number.
        DynValue v = Stored(kw, c.name);
        ZUObjectBase* holder = JS_HolderOf(&v);
        EXPECT_EQ(holder != nullptr, c.present) << c.name;
        // The checks below need a holder, so the row expected to be absent ends here.
        if (!holder) continue;
        EXPECT_EQ(v.flags, 1u) << c.name;
        EXPECT_NE(JS_AccessorFunction(holder, ACCESSOR_GETTER_SLOT), nullptr) << c.name;
        // "fps" was registered with a null setter, so its setter slot has to be empty.
        EXPECT_EQ(JS_AccessorFunction(holder, ACCESSOR_SETTER_SLOT) != nullptr, c.setter) << c.name;
    }
    DynValue score = Get(kw, "score");
    EXPECT_EQ(score.real, 7) << "reading the property calls the variable's getter";
    // The global object's own "undefined" comes before the library's variable.
    DynValue undefined = JS_Unset();
    JS_GetProperty(g_pGlobalObject, &undefined, "undefined");
    EXPECT_EQ(undefined.Kind(), VALUE_UNDEFINED);
}

TEST_F(ModelInitTest, ConstructorsAndPrototypesAreLinked) {
    // The last two columns are the constructor's length and the attributes of the prototype's
    // "constructor" entry. The Object row differs from the other two in both.
    struct Case {
        ZUObjectBase* constructor;
        ZUObjectBase* prototype;
        const char* cls;
        double length;
        uint32_t constructorAttributes;
    } cases[] = {
        {g_JSFunctionConstructor, g_JSFunctionPrototype, "[[Function]]", 0, 0},
        {g_JSObjectConstructor, g_JSObjectPrototype, "Object", 1, 6},
        {g_JSArrayConstructor, g_JSArrayPrototype, "[[Array]]", 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.constructor, nullptr) << c.cls;
        EXPECT_STREQ(JS_ClassOf(c.prototype), c.cls);
        // Slot 0 of a constructor is where its prototype is kept. The collection test below
        // depends on this position when it cuts the link.
        EXPECT_EQ(JS_ObjectOf(&c.constructor->m_pSlots[0]), c.prototype) << c.cls;
        EXPECT_EQ(c.constructor->m_pSlots[0].flags, 6u) << c.cls;
        DynValue back = Stored(c.prototype, "constructor");
        EXPECT_EQ(back.obj, c.constructor) << c.cls;
        EXPECT_EQ(back.flags, c.constructorAttributes) << c.cls;
        EXPECT_EQ(LengthOf(c.constructor), c.length) << c.cls;
        EXPECT_NE(JS_OwnPointer(c.constructor, "[[Construct]]"), nullptr) << c.cls;
    }
    // Step 3 gave the Function prototype its prototype; the Object prototype has none.
    EXPECT_EQ(JS_PrototypeOf(g_JSFunctionPrototype), g_JSObjectPrototype);
    DynValue* root = JS_OwnEntry(g_JSObjectPrototype, "[[Prototype]]");
    // The root of the chain is a null value, unlike the global object's prototype, which is an
    // object value with a null pointer.
    EXPECT_EQ(root->Kind(), VALUE_NULL);
    EXPECT_EQ(root->flags, 6u);
    EXPECT_EQ(JS_PrototypeOf(g_JSArrayPrototype), g_JSObjectPrototype);
}

TEST_F(ModelInitTest, TheFunctionPrototypeAndConstructor) {
    DynValue r = Call(g_JSFunctionPrototype, nullptr);
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << "calling the prototype itself";
    // The 3 is a marker placed in the result beforehand. Both the call and the construct routine
    // must leave it untouched, so a stray write would show up as another value.
    DynValue marker = DynValue_Real(3);
    JS_Call(nullptr, &marker, g_JSFunctionConstructor, 0, nullptr);
    EXPECT_EQ(marker.real, 3) << "Function() makes no function";
    // The construct routine is stored as a bare pointer, so it is cast back to its function type
    // and called directly, without going through JS_Call.
    reinterpret_cast<JSNativeRoutine>(JS_OwnPointer(g_JSFunctionConstructor, "[[Construct]]"))(&marker, nullptr,
                                                                                                nullptr, 0, nullptr);
    EXPECT_EQ(marker.real, 3) << "new Function makes no function";

    ZUObjectBase* toString = Function(g_JSFunctionPrototype, "toString");
    DynValue text = Call(toString, g_JSObjectConstructor);
    EXPECT_EQ(Text(text), "function () {}");
    DynValue_Free(&text);
    // The Function prototype can be called, as shown above, yet toString refuses it as self.
    EXPECT_EQ(Thrown([&] { Call(toString, g_JSFunctionPrototype); }), "TypeError: NoMessage");
    // The property exists and is found as a function; the error comes only when it is called.
    EXPECT_EQ(Thrown([&] { Invoke(g_JSFunctionPrototype, "bind"); }), "ReferenceError: unimplemented function");
    EXPECT_EQ(Thrown([&] { Invoke(g_pGlobalObject, "decodeURI"); }), "ReferenceError: unimplemented function");
}

TEST_F(ModelInitTest, PrototypesSurviveACollectionAfterTheirConstructorsLoseThem) {
    // Both tests that collect turn the object model on first, and TearDown turns it off again.
    g_ObjectModelEnabled = true;
    ZUObjectBase* prototypes[] = {g_JSObjectPrototype, g_JSFunctionPrototype, g_JSArrayPrototype};
    for (ZUObjectBase* constructor : {g_JSObjectConstructor, g_JSFunctionConstructor, g_JSArrayConstructor}) {
        // Frees the old prototype value before overwriting it with a number. From then on the
        // constructor no longer leads to its prototype, so whatever keeps the prototype alive must
        // be something else.
        DynValue_Free(&constructor->m_pSlots[0]);
        constructor->m_pSlots[0] = DynValue_Real(1);
    }
    // A control object that nothing refers to. If it stayed, the survival of the prototypes would
    // prove nothing.
    ZUObjectBase* loose = Ordinary();
    // Read before the collection, because the object may be gone afterwards. Later only the
    // pointer's value is compared and it is not followed.
    const int32_t looseIndex = loose->m_RegistryIndex;
    ObjectGC_Collect(nullptr);
    EXPECT_NE(g_ObjectRegistry.entries[looseIndex], loose) << "an unreachable object is collected";
    for (ZUObjectBase* p : prototypes) {
        // A negative index must not be used as a subscript into the registry.
        ASSERT_GE(p->m_RegistryIndex, 0);
        EXPECT_EQ(g_ObjectRegistry.entries[p->m_RegistryIndex], p);
    }
    // Reads through a survivor, so its contents are checked as well as its registry entry.
    EXPECT_STREQ(JS_ClassOf(g_JSArrayPrototype), "[[Array]]");
}

TEST_F(ModelInitTest, ARestartBuildsAFreshModel) {
    g_ObjectModelEnabled = true;
    ZUObjectBase* firstLibrary = g_JSBuiltinsObject;
    // The last run left its global object non-extensible.
    JS_SetExtensible(g_pGlobalObject, false);
    // Builds on the same global object although it was just made non-extensible. The checks below
    // require the rebuild to replace its "kw" entry, empty its prototype again and link it to the
    // new library.
    BuildModel();
    EXPECT_NE(g_JSBuiltinsObject, firstLibrary);
    EXPECT_EQ(Stored(g_pGlobalObject, "kw").obj, g_JSBuiltinsObject);
    DynValue* prototype = JS_OwnEntry(g_pGlobalObject, "[[Prototype]]");
    EXPECT_EQ(prototype->Kind(), VALUE_OBJECT);
    EXPECT_EQ(prototype->obj, nullptr) << "as at the first load, not the last run's Object prototype";
    EXPECT_EQ(g_pGlobalObject->m_pLink, g_JSBuiltinsObject);
    // The last run's objects are no longer held by anything and go with the next collection;
    // the new ones stay.
    ObjectGC_Collect(nullptr);
    // Asks only that something was released, so the test does not depend on how many objects a
    // model consists of.
    EXPECT_GT(ObjectGC_LastReleasedCount(), 0);
    for (ZUObjectBase* o : {g_JSObjectPrototype, g_JSFunctionPrototype, g_JSArrayPrototype, g_JSBuiltinsObject})
        EXPECT_EQ(g_ObjectRegistry.entries[o->m_RegistryIndex], o);
    // Goes one level deeper than the registry checks: a function held by the new library must also
    // have survived and still be callable.
    DynValue twice = Get(g_JSBuiltinsObject, "twice");
    EXPECT_TRUE(JS_IsCallable(&twice));
}

}  // namespace KW_LOCAL
}  // namespace
