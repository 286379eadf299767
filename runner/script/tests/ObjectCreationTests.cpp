/*
 * Checks how script objects come into being: plain objects, literals, accessor properties, the
 * accessors for an instance's built-in variables, and the global object that maps resource names
 * to indices. It also covers the hook through which the core gets an object's text, and the
 * conversion of an object to a number. The code under test reads global pointers, tables and
 * hooks, so tests set these before the call that depends on them, and some put them back
 * afterwards.
 */
#include <cmath>
#include <string>

#include "core/Instance.h"
#include "core/Variables.h"
#include "script/Conversions.h"
#include "script/FunctionCalls.h"
#include "script/ObjectCreation.h"
#include "script/PropertyAccess.h"
#include "script/WellKnownObjects.h"
#include "script/tests/ScriptObjectFixture.h"

namespace {
namespace KW_LOCAL {

using ObjectCreationTest = ScriptObjectTest;

TEST_F(ObjectCreationTest, NewObjectsAreOrdinary) {
    ZUObjectBase* objectPrototype = Ordinary();
    // JS_NewObject takes the prototype from this global at the time of the call, so it has to be
    // set first. The second half of the test clears it to see the other case.
    g_JSObjectPrototype = objectPrototype;
    DynValue out = JS_Unset();
    JS_NewObject(&out);
    ZUObjectBase* o = JS_ObjectOf(&out);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(JS_PrototypeOf(o), objectPrototype);
    EXPECT_STREQ(JS_ClassOf(o), "Object");
    EXPECT_EQ(Stored(o, "[[Extensible]]").real, 1);
    // Internal methods are kept as ordinary entries holding a routine's address, so the test
    // compares addresses to see which routine was installed.
    EXPECT_EQ(JS_OwnPointer(o, "[[GetOwnProperty]]"), reinterpret_cast<void*>(&JS_GetOwnPropertyOrdinary));
    EXPECT_EQ(JS_OwnPointer(o, "[[Delete]]"), reinterpret_cast<void*>(&JS_Delete));
    EXPECT_EQ(JS_OwnPointer(o, "[[DefineOwnProperty]]"), reinterpret_cast<void*>(&JS_DefineOwnProperty));
    EXPECT_GE(o->m_SlotCount, 2);

    // Before the Object prototype exists the prototype is null.
    g_JSObjectPrototype = nullptr;
    JS_NewObject(&out);
    DynValue* proto = JS_OwnEntry(JS_ObjectOf(&out), "[[Prototype]]");
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->Kind(), VALUE_NULL);
}

TEST_F(ObjectCreationTest, ObjectLiteralsAccessorsThisAndDelete) {
    DynValue pairs[] = {String("a"), DynValue_Real(1), String("b"), String("text"), String("a"), DynValue_Real(2)};
    DynValue out = JS_Unset();
    // The 6 counts values, not pairs: names and values alternate in the array.
    JS_NewObjectLiteral(&out, nullptr, nullptr, 6, pairs);
    ZUObjectBase* o = JS_ObjectOf(&out);
    ASSERT_NE(o, nullptr);
    // Two entries named "a"; a lookup finds one of them.
    int32_t named = 0;
    // Walks the whole table because a lookup by name would stop at one of the two entries and
    // could not show that both are there.
    for (BucketIterator it = BucketIterator_Begin(o->m_pProperties); it.current; BucketIterator_Next(&it))
        if (Text(it.current->key) == "a") {
            ++named;
            EXPECT_EQ(it.current->value.flags, 7u);
        }
    EXPECT_EQ(named, 2);
    // One reference belongs to the pairs array and one to the object's entry: the text is shared,
    // not copied.
    EXPECT_EQ(pairs[3].str->refCount, 2);
    DynValue v = JS_Unset();
    JS_GetValue(o, &v, "a");
    EXPECT_TRUE(v.real == 1 || v.real == 2);
    JS_GetValue(o, &v, "b");
    EXPECT_EQ(Text(v), "text");

    ZUObjectBase* getter = JS_MakeNativeFunction([](DynValue* r, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
        DynValue_SetReal(r, 5);
    }, 0, false);
    DynValue accessorArgs[] = {DynValue_Real(0), JS_ObjectValue(getter)};  // (setter, getter)
    // The result is a value that carries a holder with two slots, one for each function. The plain
    // 0 given as setter leaves its slot empty instead of raising an error.
    JS_NewProperty(&v, nullptr, nullptr, 2, accessorArgs);
    ZUObjectBase* holder = JS_HolderOf(&v);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(JS_AccessorFunction(holder, ACCESSOR_GETTER_SLOT), getter);
    EXPECT_EQ(JS_AccessorFunction(holder, ACCESSOR_SETTER_SLOT), nullptr) << "not a function: unset";

    JS_This(&v, o, o, 0, nullptr);
    EXPECT_EQ(JS_ObjectOf(&v), o);
    g_pGlobalObject = ZUObjectBase_NewEmpty(2);
    // The global object comes back even though o is passed as this.
    JS_GlobalScope(&v, o, o, 0, nullptr);
    EXPECT_EQ(JS_ObjectOf(&v), g_pGlobalObject);

    v = JS_Unset();
    // Works on the caller's own slot: pairs[3] itself turns undefined, and so does the result.
    JS_DeleteValue(&v, nullptr, nullptr, 1, &pairs[3]);
    EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(pairs[3].Kind(), VALUE_UNDEFINED);
    for (DynValue& p : pairs) DynValue_Free(&p);
}

// Starts at -1 so that the index 0 expected below can only come from a call of the getter.
int32_t g_GetterIndex = -1;
CInstance* g_GetterInstance = nullptr;

// Records what it was called with and answers 12, a value the test stores nowhere else, so reading
// 12 proves that the getter ran.
bool XGetter(CInstance* instance, int32_t arrayIndex, DynValue* result) {
    g_GetterInstance = instance;
    g_GetterIndex = arrayIndex;
    DynValue_SetReal(result, 12);
    return true;
}

TEST_F(ObjectCreationTest, AnInstancesBuiltInVariableReadsThroughItsGetter) {
    // Empties the table first so that it holds just the two variables added here.
    Variable_BuiltIn_FreeAll();
    Variable_BuiltIn_Add("x", XGetter, nullptr);
    Variable_BuiltIn_Add("room_speed", XGetter, nullptr);  // a global name: no accessor on instances
    Variable_InstallInstanceHooks();
    // The copy is taken after the hooks are installed, so restoring it later removes the accessor
    // maker but keeps those installed hooks.
    const InstanceHooks savedHooks = g_InstanceHooks;
    g_InstanceHooks.makeBuiltinAccessor = JS_MakeBuiltinVariableAccessor;
    g_ObjectModelEnabled = true;

    // The accessor is expected on the instance without a further call, so the hook and the object
    // model flag are set before the instance is made.
    auto* instance = new CInstance(0, 0, 100001, 0, false);
    DynValue v = JS_Unset();
    JS_GetValue(instance, &v, "x");
    EXPECT_EQ(v.real, 12);
    EXPECT_EQ(g_GetterIndex, 0);
    EXPECT_EQ(g_GetterInstance, instance);
    // Enumerable alone: the variable was added without a setter, so the property is not writable,
    // and its setter slot is empty below.
    EXPECT_EQ(Stored(instance, "x").flags, static_cast<uint32_t>(PROP_ENUMERABLE));
    EXPECT_EQ(JS_OwnEntry(instance, "room_speed"), nullptr);
    ZUObjectBase* getter = JS_AccessorFunction(JS_HolderOf(JS_OwnEntry(instance, "x")), ACCESSOR_GETTER_SLOT);
    ASSERT_NE(getter, nullptr);
    EXPECT_EQ(Stored(getter, "length").real, 0);
    EXPECT_EQ(JS_AccessorFunction(JS_HolderOf(JS_OwnEntry(instance, "x")), ACCESSOR_SETTER_SLOT), nullptr);

    // The instance is deleted while the hooks and flag it was made under still stand; only then
    // are they put back.
    delete instance;
    g_ObjectModelEnabled = false;
    g_InstanceHooks = savedHooks;
    Variable_BuiltIn_FreeAll();

    EXPECT_TRUE(Variable_IsBuiltinName("kilnworks_version"));
    // The table is empty again, so this name is recognised without being registered, while x was
    // known only through its entry.
    EXPECT_TRUE(Variable_IsBuiltinName("room_speed"));
    EXPECT_FALSE(Variable_IsBuiltinName("x"));
}

// Stands in for one kind of resource. A null name marks an index without a resource, which must be
// skipped without shifting the later indices.
struct FakeKind {
    int32_t count;
    const char* names[4];
};
FakeKind g_Objects = {2, {"a", "obj"}};
// "a" is also in the first kind at index 0. The later kind replaces it, so the expected index is
// 3, its position here.
FakeKind g_Sprites = {4, {"spr0", nullptr, "spr2", "a"}};

TEST_F(ObjectCreationTest, TheResourceObjectNamesEveryResourceTheLaterKindWinning) {
    // The three functions of a kind are plain function pointers, so the lambdas capture nothing
    // and read the fake lists from globals.
    static const JSResourceKind kinds[] = {
        {[] { return g_Objects.count; }, [](int32_t i) { return g_Objects.names[i] != nullptr; },
         [](int32_t i) { return g_Objects.names[i]; }},
        {[] { return g_Sprites.count; }, [](int32_t i) { return g_Sprites.names[i] != nullptr; },
         [](int32_t i) { return g_Sprites.names[i]; }},
    };
    g_JSResourceKinds = kinds;
    g_JSResourceKindCount = 2;
    g_pGlobalObject = ZUObjectBase_NewEmpty(2);
    JS_CreateResourceObject();
    DynValue* resource = JS_OwnEntry(g_pGlobalObject, "resource");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->flags, static_cast<uint32_t>(PROP_ENUMERABLE));
    ZUObjectBase* r = JS_ObjectOf(resource);
    ASSERT_NE(r, nullptr);
    struct Case {
        const char* name;
        double index;
    } cases[] = {{"a", 3}, {"obj", 1}, {"spr0", 0}, {"spr2", 2}};
    for (const auto& c : cases) {
        const DynValue v = Stored(r, c.name);
        EXPECT_EQ(v.real, c.index) << c.name;
        EXPECT_EQ(v.flags, static_cast<uint32_t>(PROP_ENUMERABLE)) << c.name;
    }
    // Cleared so that later tests do not see these fake kinds.
    g_JSResourceKinds = nullptr;
    g_JSResourceKindCount = 0;
}

void ReturnsHi(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) { DynValue_SetString(result, "hi"); }

TEST_F(ObjectCreationTest, TheCoresTextAndNumberOfAnObject) {
    ZUObjectBase* o = Ordinary();
    o->SetObjectProperty("toString", NativeFunction(ReturnsHi), 6);
    // The core's text routine reaches an object's toString through this hook; it is taken out
    // again right after the check.
    DynValue_SetObjectTextHook(JS_AppendObjectText);
    TextBuffer buffer;
    TextBuffer_Init(&buffer, 16);
    const DynValue value = JS_ObjectValue(o);
    DynValue_AppendText(&buffer, &value);
    EXPECT_STREQ(buffer.start, "hi");
    TextBuffer_Free(&buffer);
    DynValue_SetObjectTextHook(nullptr);

    // valueOf is asked before toString, whose "hi" would give NaN. Its text is converted in turn:
    // blanks are ignored and 0x10 is read as hexadecimal, giving 16.
    o->SetObjectProperty("valueOf", NativeFunction([](DynValue* r, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
        DynValue_SetString(r, " 0x10 ");
    }), 6);
    EXPECT_EQ(JS_ObjectToNumber(o), 16);
    // An object with neither method gives NaN here, not an error.
    EXPECT_TRUE(std::isnan(JS_ObjectToNumber(Ordinary())));
}

}  // namespace KW_LOCAL
}  // namespace
