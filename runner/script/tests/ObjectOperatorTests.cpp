/*
 * Calls the native routines behind instanceof, new, for-in and property assignment directly from
 * C++, without running any script words. Operator passes the operands as a routine's argument
 * array and hands back what it wrote, while NewObject supplies ordinary objects to work on.
 * Failing calls go through Thrown, whose text is empty when nothing was thrown, so one table can
 * mix throwing and returning rows. The last test empties the function table and registers the
 * helpers again, so that their indices count from zero.
 */
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "script/ArrayObjects.h"
#include "script/FunctionCalls.h"
#include "script/ObjectCreation.h"
#include "script/ObjectOperators.h"
#include "script/PropertyAccess.h"
#include "script/PropertyIterator.h"
#include "script/PutValue.h"
#include "script/WellKnownObjects.h"
#include "script/tests/ModelFixture.h"
#include "core/tests/support/BuiltinCall.h"

namespace {
namespace KW_LOCAL {

using ObjectOperatorTest = ModelTest;

// The arguments come by value because the routine takes a mutable array. The result starts as
// undefined, so a routine that writes nothing reads as undefined, and an empty list is passed as
// count 0 with a null pointer.
DynValue Operator(JSNativeRoutine routine, std::vector<DynValue> args) {
    DynValue result = DynValue_Undefined();
    routine(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.empty() ? nullptr : args.data());
    return result;
}

ZUObjectBase* NewObject() {
    DynValue made = JS_Unset();
    JS_NewObject(&made);
    return JS_ObjectOf(&made);
}

// The constructor is the first argument and the tested value the second. With both unset the error
// names the lhs, so the value is checked before the constructor.
TEST_F(ObjectOperatorTest, InstanceOf) {
    ZUObjectBase* arrayValue = Array({DynValue_Real(1)});
    const DynValue array = JS_ObjectValue(arrayValue);
    const DynValue plain = JS_ObjectValue(NewObject());
    // An object kind with a null pointer inside. As a constructor it gives false, whereas a number
    // in the same place throws.
    const DynValue nothing = JS_ObjectValue(nullptr);
    struct Case {
        const char* what;
        DynValue constructor;
        DynValue value;
        std::string thrown;
        std::string result;
    } cases[] = {
        {"both unset", JS_Unset(), JS_Unset(), "ReferenceError: lhs of instanceof does not exist", ""},
        {"constructor unset", JS_Unset(), array, "ReferenceError: rhs of instanceof does not exist", ""},
        {"a number", DynValue_Real(1), array, "TypeError: Trying to look for instances of something which isn't an object", ""},
        {"an object value holding nothing", nothing, array, "", "false"},
        {"not a function", plain, array, "TypeError: Trying to find instances of something which isn't a function (2)", ""},
        {"Array", JS_ObjectValue(g_JSArrayConstructor), array, "", "true"},
        {"Object", JS_ObjectValue(g_JSObjectConstructor), array, "", "true"},
        {"Function", JS_ObjectValue(g_JSFunctionConstructor), array, "", "false"},
        {"a primitive", JS_ObjectValue(g_JSArrayConstructor), DynValue_Real(3), "", "false"},
    };
    for (const Case& c : cases) {
        DynValue r = DynValue_Undefined();
        // The result is assigned inside the lambda, so after a throw r keeps its undefined. It is
        // compared only for rows that expect no exception.
        const std::string thrown = Thrown([&] { r = Operator(JS_InstanceOf, {c.constructor, c.value}); });
        EXPECT_EQ(thrown, c.thrown) << c.what;
        if (c.thrown.empty()) {
            EXPECT_EQ(Describe(r), c.result) << c.what;
        }
    }
    // A prototype slot holding no object.
    ZUObjectBase* broken = JS_MakeNativeFunction(JS_NewObject, 0, true);
    // instanceof reads the function's prototype from slot 0. A number there makes the call throw,
    // though the function itself passes the earlier checks.
    broken->m_pSlots[0] = DynValue_Real(0);
    EXPECT_EQ(Thrown([&] { Operator(JS_InstanceOf, {JS_ObjectValue(broken), array}); }),
              "TypeError: Left-hand side of instanceof is not an object");
}

TEST_F(ObjectOperatorTest, NewRunsTheConstructorsOwnConstruct) {
    // Arguments after the constructor go on to its construct routine. A single number is a length
    // for Array, so 3 gives three holes and not the one element 3.
    DynValue made = Operator(JS_New, {JS_ObjectValue(g_JSArrayConstructor), DynValue_Real(3)});
    EXPECT_EQ(Elements(made.obj), (std::vector<std::string>{"<hole>", "<hole>", "<hole>"}));
    made = Operator(JS_New, {JS_ObjectValue(g_JSObjectConstructor)});
    EXPECT_EQ(JS_PrototypeOf(made.obj), g_JSObjectPrototype);

    // An object that only inherits [[Construct]] is no constructor.
    ZUObjectBase* heir = NewObject();
    heir->SetObjectProperty("[[Prototype]]", g_JSArrayConstructor, 0);
    struct Case {
        const char* what;
        DynValue constructor;
        std::string thrown;
    } cases[] = {
        {"inherited", JS_ObjectValue(heir), "TypeError: Trying to construct something that isn't a function"},
        {"unset", JS_Unset(), "ReferenceError: Trying to find a constructor which does not exist"},
        {"a number", DynValue_Real(2), "TypeError: Trying to construct something which isn't an object"},
        {"no argument", JS_Unset(), "ReferenceError: Trying to find a constructor which does not exist"},
    };
    for (const Case& c : cases) {
        std::vector<DynValue> args;
        // The label picks out this row: its list stays empty, so JS_New sees count 0 and must
        // report the same error as for an unset constructor. Renaming the label would silently
        // turn it into a second "unset" row.
        if (std::string(c.what) != "no argument") args.push_back(c.constructor);
        EXPECT_EQ(Thrown([&] { Operator(JS_New, args); }), c.thrown) << c.what;
    }
}

TEST_F(ObjectOperatorTest, ForInIterators) {
    DynValue null = JS_Unset();
    null.kind = VALUE_NULL;
    // Null and undefined give no iterator and no exception.
    EXPECT_EQ(Operator(JS_ForInIterator, {null}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Operator(JS_ForInIterator, {DynValue_Undefined()}).Kind(), VALUE_UNDEFINED);

    ZUObjectBase* o = NewObject();
    // Attributes 7 and 6 differ only in bit 0, the enumerable bit, so "a" is listed and "hidden"
    // is skipped.
    o->SetRealProperty("a", 1, 7);
    o->SetRealProperty("hidden", 1, 6);
    DynValue iterator = Operator(JS_ForInIterator, {JS_ObjectValue(o)});
    ASSERT_EQ(iterator.Kind(), VALUE_ITERATOR);
    DynValue name = Operator(JS_ForInIteratorGetNext, {iterator});
    EXPECT_EQ(Text(name), "a");
    DynValue_Free(&name);
    // The iterator value is copied into each argument list, yet the position is shared: this
    // second call goes on after "a", and undefined marks the end.
    EXPECT_EQ(Operator(JS_ForInIteratorGetNext, {iterator}).Kind(), VALUE_UNDEFINED)
        << "the prototypes' methods are not enumerable";
    JS_ForInIteratorDelete(nullptr, nullptr, nullptr, 1, &iterator);
}

TEST_F(ObjectOperatorTest, PutValue) {
    int setterCalls = 0;
    // A lambda that becomes a plain function pointer can't capture, so it reaches the counter
    // through this static. The pointer is set on each run because the counter is a local.
    static int* calls = nullptr;
    calls = &setterCalls;
    ZUObjectBase* setter = JS_MakeNativeFunction([](DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
        ++*calls;
    }, 1, false);
    ZUObjectBase* parent = NewObject();
    const DynValue accessor = Accessor(nullptr, setter, 6);
    parent->SetValueProperty("viaSetter", &accessor, 6);
    ZUObjectBase* o = NewObject();
    o->SetObjectProperty("[[Prototype]]", parent, 0);
    const DynValue undefined = DynValue_Undefined();
    o->SetValueProperty("viaSetter", &undefined, 7);  // an own undefined counts as absent
    o->SetValueProperty("cleared", &undefined, 0);
    o->SetRealProperty("kept", 1, 4);
    o->SetRealProperty("fixed", 1, 0);

    const DynValue five = DynValue_Real(5);
    // The object's own undefined entry doesn't stop the lookup, which goes on to the parent's
    // accessor and runs its setter once.
    JS_PutValue(o, &five, "viaSetter", false);
    EXPECT_EQ(setterCalls, 1);
    JS_PutValue(o, &five, "kept", false);
    EXPECT_EQ(Stored(o, "kept").real, 5);
    EXPECT_EQ(Stored(o, "kept").flags, 4u) << "the attributes stay";
    JS_PutValue(o, &five, "fresh", false);
    EXPECT_EQ(Stored(o, "fresh").flags, 7u);
    // The last argument decides what a refused store does: with false the value 1 silently stays,
    // with true the same store throws a TypeError.
    JS_PutValue(o, &five, "fixed", false);
    EXPECT_EQ(Stored(o, "fixed").real, 1);
    EXPECT_EQ(Thrown([&] { JS_PutValue(o, &five, "fixed", true); }), "TypeError: NoMessage");

    // An array's "length" is an accessor of its own; assigning it calls the setter.
    ZUObjectBase* array = Array({DynValue_Real(1), DynValue_Real(2), DynValue_Real(3)});
    const DynValue one = DynValue_Real(1);
    // The setter cuts the array from three elements to one. The entry must still be an accessor
    // afterwards, not a plain number 1.
    JS_PutValue(array, &one, "length", false);
    EXPECT_EQ(Elements(array), (std::vector<std::string>{"1"}));
    EXPECT_NE(JS_HolderOf(JS_OwnEntry(array, "length")), nullptr);
    // The text key "2" counts as an index and grows the array to three elements. The skipped index
    // 1 shows as undefined, not as the "<hole>" that constructing with a length gives.
    JS_PutValue(array, &five, "2", false);
    EXPECT_EQ(Elements(array), (std::vector<std::string>{"1", "undefined", "5"}));
}

TEST_F(ObjectOperatorTest, TheHelpersAreRegisteredInOrder) {
    // Emptying the table first makes index 0 the first helper, so the names can be compared by
    // position.
    Function_FreeAll();
    JS_RegisterHelpers();
    const char* const names[] = {
        "$ERROR", "ERROR", "testFailed", "@@typeof@@", "@@new@@", "@@delete@@", "@@try_hook@@", "@@try_unhook@@",
        "@@throw@@", "@@finish_catch@@", "@@finish_finally@@", "@@script_ref@@", "@@instanceof@@", "@@This@@",
        "@@GlobalScope@@", "@@NewArray@@", "@@NewObject@@", "@@NewProperty@@", "@@ForInIterator@@",
        "@@ForInIteratorGetNext@@", "@@ForInIteratorDelete@@",
    };
    // Runs parallel to names. The count is no upper limit: "@@NewArray@@" is registered with 0 and
    // is called with two arguments below.
    const int counts[] = {1, 1, 1, 1, 1, 1, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(Function_Count(), 21);
    for (int i = 0; i < 21; ++i) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        int argc = 0;
        int flag = 0;
        Function_GetInfo(i, &name, &handler, &argc, &flag);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(argc, counts[i]) << names[i];
        EXPECT_EQ(flag, 1) << names[i];
        EXPECT_NE(handler, nullptr) << names[i];
    }
    // Called by index like any built-in: an array literal.
    DynValue args[] = {DynValue_Real(4), DynValue_Real(5)};
    // This call path takes an array of pointers to values, unlike the routines themselves, which
    // take the values side by side.
    DynValue* argv[] = {&args[0], &args[1]};
    DynValue result = DynValue_Undefined();
    int index = -1;
    ASSERT_TRUE(Code_Function_Find("@@NewArray@@", &index));
    kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, 2, index, argv);
    EXPECT_EQ(Elements(JS_ObjectOf(&result)), (std::vector<std::string>{"4", "5"}));
}

}  // namespace KW_LOCAL
}  // namespace
