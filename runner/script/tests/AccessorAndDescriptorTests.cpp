/*
 * Tests how accessors are read and written, how property descriptors convert to and from objects,
 * and the Object.prototype routines. The setter tests pass a native routine that leaves its
 * arguments in globals, which the test then compares; the getter test runs a small piece of
 * bytecode instead. The descriptor tests go through a real object in both directions and check the
 * status, the value and the flags. Reference counts show whether a list of pending definitions
 * gives back what it holds.
 */
#include <string>

#include "core/tests/support/TestExit.h"
#include "core/Code.h"
#include "script/Accessors.h"
#include "script/FunctionCalls.h"
#include "script/ObjectPrototypeRoutines.h"
#include "script/PropertyAccess.h"
#include "script/PropertyDescriptor.h"
#include "script/tests/ScriptObjectFixture.h"

namespace {
namespace KW_LOCAL {

ZUObjectBase* g_SetterSelf = nullptr;
double g_SetterValue = 0;
// Starts at -1 so that "not called" differs from a call with no arguments.
int32_t g_SetterArgc = -1;

// A native routine has no captured state, so it reports through the globals above. The count is
// checked before args[0] is read, because args may be null when argc is 0.
void RecordingSetter(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    g_SetterSelf = self;
    g_SetterArgc = argc;
    g_SetterValue = argc > 0 ? args[0].real : 0;
    DynValue_SetReal(result, -1);
}

using AccessorTest = ScriptObjectTest;

TEST_F(AccessorTest, ANativeSetterReceivesSelfAndTheOneValue) {
    ZUObjectBase* o = Ordinary();
    const DynValue accessor = Accessor(nullptr, NativeFunction(RecordingSetter), 3);
    const DynValue value = DynValue_Real(8);
    JS_AccessorSet(o, &value, &accessor);
    EXPECT_EQ(g_SetterSelf, o);
    EXPECT_EQ(g_SetterArgc, 1);
    EXPECT_EQ(g_SetterValue, 8);

    // The scope chain's form: the holder found in a scope, with the scope as self.
    ZUObjectBase* scope = Ordinary();
    // Here self is the second argument and the value the third, unlike JS_AccessorSet, which takes
    // self first.
    JS_AccessorSetHolder(JS_HolderOf(&accessor), scope, &value);
    EXPECT_EQ(g_SetterSelf, scope);

    // No setter: nothing is called; not an accessor: nothing happens.
    g_SetterSelf = nullptr;
    // Both functions are null in this accessor, so a set finds nothing to call. The global was
    // emptied first because the earlier calls left a scope in it.
    const DynValue getterOnly = Accessor(nullptr, nullptr, 3);
    JS_AccessorSet(o, &value, &getterOnly);
    JS_AccessorSet(o, &value, &value);
    EXPECT_EQ(g_SetterSelf, nullptr);
}

TEST_F(AccessorTest, AScriptAccessorRunsItsCodeInTheInterpreter) {
    // The getter's code is "push.l" of local slot 0: it answers its arguments object.
    static const uint32_t words[] = {0xC1450000u, 100000u};
    CCode code(0, false);
    code.m_pBytecode = new VMBuffer();
    code.m_pBytecode->m_pData = reinterpret_cast<const uint8_t*>(words);
    code.m_pBytecode->m_Length = sizeof words;
    ZUObjectBase* script = Ordinary(nullptr, "Function");
    // The object is its own "[[Call_Script]]" entry and takes its bytecode from "[[Code]]". That
    // entry is the address of a local, so code must outlive the get below.
    script->AddInternalMethod("[[Call_Script]]", script, 0);
    script->AddInternalMethod("[[Code]]", &code, 0);
    const DynValue accessor = Accessor(script, script, 3);
    ZUObjectBase* o = Ordinary();
    // The bytecode reads local slot 0, so one local has to exist while it runs. The count goes
    // back to 0 straight after the get, before a failing assertion could leave the test and carry
    // it over.
    g_JSLocalVariableCount = 1;
    DynValue out = JS_Unset();
    JS_AccessorGet(o, &out, &accessor);
    g_JSLocalVariableCount = 0;
    ZUObjectBase* arguments = JS_ObjectOf(&out);
    ASSERT_NE(arguments, nullptr);
    EXPECT_STREQ(JS_ClassOf(arguments), "Arguments");
    // A getter is called with no arguments, so its arguments object is empty.
    EXPECT_EQ(Stored(arguments, "length").real, 0);
}

using DescriptorTest = ScriptObjectTest;

TEST_F(DescriptorTest, ToPropertyDescriptorReadsValueAndAccessorFields) {
    DynValue out = JS_Unset();
    const DynValue notObject = DynValue_Real(1);
    EXPECT_EQ(JS_ToPropertyDescriptor(&out, &notObject), JS_STATUS_CANNOT);

    ZUObjectBase* d = Ordinary();
    d->SetRealProperty("value", 4, 7);
    const DynValue descriptor = JS_ObjectValue(d);
    EXPECT_EQ(JS_ToPropertyDescriptor(&out, &descriptor), JS_STATUS_DONE);
    EXPECT_EQ(out.real, 4);
    // The 7 belongs to the "value" field of the descriptor object and does not carry over: with no
    // boolean field present, the described property gets no flags.
    EXPECT_EQ(out.flags, 0u);

    // A value with an accessor field is no descriptor.
    d->SetNullProperty("get", 7);
    EXPECT_EQ(JS_ToPropertyDescriptor(&out, &descriptor), JS_STATUS_CANNOT);

    ZUObjectBase* a = Ordinary();
    const DynValue undefined = DynValue_Undefined();
    a->SetValueProperty("get", &undefined, 7);
    // This value refers to a itself, so the fields changed further down are seen through it.
    const DynValue accessorDescriptor = JS_ObjectValue(a);
    EXPECT_EQ(JS_ToPropertyDescriptor(&out, &accessorDescriptor), JS_STATUS_DONE);
    ASSERT_TRUE(JS_IsAccessorValue(&out));
    // An undefined "get" is accepted and leaves the getter slot null. The holder still has two
    // slots, though the descriptor names no setter.
    EXPECT_EQ(JS_AccessorFunction(JS_HolderOf(&out), ACCESSOR_GETTER_SLOT), nullptr);
    EXPECT_EQ(JS_HolderOf(&out)->m_SlotCount, 2);

    // The boolean fields convert by ToBoolean; a "get" that is not callable is refused.
    a->SetRealProperty("enumerable", 1, 7);
    a->SetStringProperty("configurable", "", 7);
    EXPECT_EQ(JS_ToPropertyDescriptor(&out, &accessorDescriptor), JS_STATUS_DONE);
    EXPECT_EQ(out.flags, static_cast<uint32_t>(PROP_ENUMERABLE));
    a->SetRealProperty("get", 5, 7);
    EXPECT_EQ(JS_ToPropertyDescriptor(&out, &accessorDescriptor), JS_STATUS_CANNOT);
    DynValue_Free(&out);
}

TEST_F(DescriptorTest, FromPropertyDescriptorMakesADescriptorObject) {
    DynValue out = JS_Unset();
    const DynValue undefined = DynValue_Undefined();
    JS_FromPropertyDescriptor(&out, &undefined);
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);

    // Writable and enumerable are set and configurable is not, which gives 1, 1 and 0 in the
    // fields below.
    const DynValue v = Real(1, PROP_WRITABLE | PROP_ENUMERABLE);
    JS_FromPropertyDescriptor(&out, &v);
    ZUObjectBase* d = JS_ObjectOf(&out);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Stored(d, "value").real, 1);
    // The fields of the new object have flags 7 whatever the flags of the described value are;
    // those become the boolean fields.
    EXPECT_EQ(Stored(d, "value").flags, 7u);
    EXPECT_EQ(Stored(d, "writable").real, 1);
    EXPECT_EQ(Stored(d, "enumerable").real, 1);
    EXPECT_EQ(Stored(d, "configurable").real, 0);
    EXPECT_EQ(Stored(d, "configurable").Kind(), VALUE_BOOL);
}

TEST_F(DescriptorTest, PendingDefinitionsKeepCopiesUntilCleared) {
    DynValue text = DynValue_Undefined();
    DynValue_InitString(&text, "described");
    {
        // The inner block makes the list's destructor run before the last count is checked.
        PendingDefinitionList list(PendingDefinitionList::FREE_ALL);
        list.Add("first", &text);
        list.Add("second", &text);
        EXPECT_EQ(list.Count(), 2);
        // One reference is the test's own and two belong to the entries, hence 3. Clearing with
        // FREE_VALUES drops it to 1, and adding "third" makes it 2 until the destructor runs.
        EXPECT_EQ(text.str->refCount, 3);
        EXPECT_EQ(Text(list.Head()->name), "first");
        EXPECT_EQ(Text(list.Head()->next->descriptor), "described");
        list.Clear(PendingDefinitionList::FREE_VALUES);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.Head(), nullptr);
        EXPECT_EQ(text.str->refCount, 1);
        list.Add("third", &text);
    }  // the destructor clears with the list's own mode
    EXPECT_EQ(text.str->refCount, 1);
    DynValue_Free(&text);
}

using ObjectPrototypeTest = ScriptObjectTest;

TEST_F(ObjectPrototypeTest, ToStringValueOfAndIsPrototypeOf) {
    ZUObjectBase* proto = Ordinary();
    // The array's chain is array, an ordinary object, then proto, so isPrototypeOf has to walk
    // past the first link to answer 1.
    ZUObjectBase* array = Ordinary(Ordinary(proto), "Array");
    DynValue result = DynValue_Undefined();
    JS_ObjectToString(&result, array, array, 0, nullptr);
    EXPECT_EQ(Text(result), "[object Array]");
    JS_ObjectValueOf(&result, array, array, 0, nullptr);
    EXPECT_EQ(JS_ObjectOf(&result), array);

    DynValue argument = JS_ObjectValue(array);
    JS_ObjectIsPrototypeOf(&result, proto, proto, 1, &argument);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, 1);
    // An object is not on its own chain, so the answer is 0; a number as the argument gives 0 as
    // well.
    JS_ObjectIsPrototypeOf(&result, array, array, 1, &argument);
    EXPECT_EQ(result.real, 0);
    DynValue number = DynValue_Real(3);
    JS_ObjectIsPrototypeOf(&result, proto, proto, 1, &number);
    EXPECT_EQ(result.real, 0);

}

TEST_F(ObjectPrototypeTest, OwnPropertyTestsOfAnUndefinedProperty) {
    ZUObjectBase* o = Ordinary();
    const DynValue undefined = DynValue_Undefined();
    // An undefined value still counts as an own property, yet it is expected not to be enumerable
    // even with flags 7.
    o->SetValueProperty("u", &undefined, 7);
    o->SetRealProperty("7", 1, 6);
    struct Case {
        DynValue name;
        // The third row passes the number 7, which must find the property stored under the text
        // "7".
        bool own;
        double enumerable;
    } cases[] = {{String("u"), true, 0}, {String("absent"), false, 0}, {DynValue_Real(7), true, 0}};
    for (auto& c : cases) {
        DynValue result = JS_Unset();
        JS_ObjectHasOwnProperty(&result, o, o, 1, &c.name);
        // The two routines answer in different kinds: hasOwnProperty a boolean,
        // propertyIsEnumerable a real.
        EXPECT_EQ(result.Kind(), VALUE_BOOL);
        EXPECT_EQ(result.real == 1, c.own);
        JS_ObjectPropertyIsEnumerable(&result, o, o, 1, &c.name);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.real, c.enumerable);
        DynValue_Free(&c.name);
    }
}

}  // namespace KW_LOCAL
}  // namespace
