/*
 * Checks script function objects from creation to call: native and script functions, apply and
 * call, the arguments object, [[Construct]] and instanceof. The native routine Recording writes
 * what it was given into g_Recorded, and the tests compare that record with what they passed in.
 * SetUp clears the record before each test, so the count of calls starts at zero. The last test
 * makes a function from a script reference through the table hooks, then gives its code entry
 * bytecode and runs it in the interpreter.
 */
#include <cstring>
#include <string>
#include <vector>

#include "core/Code.h"
#include "core/tests/support/TestExit.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/ObjectCreation.h"
#include "script/PropertyAccess.h"
#include "script/PropertyIterator.h"
#include "script/WellKnownObjects.h"
#include "script/tests/ScriptObjectFixture.h"

namespace {
namespace KW_LOCAL {

// What Recording was given on its latest call, and how often it ran. Each call overwrites the
// other fields, but calls adds up over a test, which is how a test shows that the routine was not
// reached.
struct Recorded {
    ZUObjectBase* self = nullptr;
    ZUObjectBase* other = nullptr;
    std::vector<double> args;
    int32_t calls = 0;
};
Recorded g_Recorded;

void Recording(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args) {
    g_Recorded.self = self;
    g_Recorded.other = other;
    g_Recorded.args.clear();
    // -99 stands for an argument that is not a real, so an undefined element still takes its place
    // in the list and shows in the comparison.
    for (int32_t i = 0; i < argc; ++i) g_Recorded.args.push_back(args[i].Kind() == VALUE_REAL ? args[i].real : -99);
    ++g_Recorded.calls;
    // Answering the argument count shows the caller that the routine's own result came back: two
    // arguments give 2.
    DynValue_SetReal(result, argc);
}

class FunctionCallTest : public ScriptObjectTest {
protected:
    void SetUp() override {
        ScriptObjectTest::SetUp();
        g_Recorded = Recorded{};
        g_pGlobalObject = ZUObjectBase_NewEmpty(2);
    }
    void TearDown() override {
        // The hooks lead to a CCode on a test's stack, so they must not stay set once that test
        // has returned.
        g_JSScriptTableHooks = JSScriptTableHooks{};
        ScriptObjectTest::TearDown();
    }
};

TEST_F(FunctionCallTest, NativeFunctionObjectsAndTheirCalls) {
    // The 2 becomes the function's length, and false leaves out [[Construct]]; the last check of
    // this block passes true and finds one.
    ZUObjectBase* f = JS_MakeNativeFunction(Recording, 2, false);
    EXPECT_STREQ(JS_ClassOf(f), "Function");
    EXPECT_EQ(Stored(f, "length").real, 2);
    EXPECT_EQ(JS_OwnEntry(f, "[[Construct]]"), nullptr);
    EXPECT_NE(JS_OwnPointer(f, "[[HasInstance]]"), nullptr);
    EXPECT_NE(JS_OwnPointer(JS_MakeNativeFunction(Recording, 0, true), "[[Construct]]"), nullptr);

    ZUObjectBase* self = Ordinary();
    DynValue args[] = {DynValue_Real(4), DynValue_Real(5)};
    DynValue result = JS_Unset();
    // A direct call hands the same object to the routine as self and as other.
    EXPECT_EQ(JS_Call(self, &result, f, 2, args), JS_STATUS_DONE);
    EXPECT_EQ(g_Recorded.self, self);
    EXPECT_EQ(g_Recorded.other, self);
    EXPECT_EQ(g_Recorded.args, (std::vector<double>{4, 5}));
    EXPECT_EQ(result.real, 2);

    const DynValue value = JS_ObjectValue(f);
    EXPECT_TRUE(JS_IsCallable(&value));
    EXPECT_EQ(JS_CallValue(self, &result, &value, 0, nullptr), JS_STATUS_DONE);
    const DynValue number = DynValue_Real(1);
    EXPECT_FALSE(JS_IsCallable(&number));
    // A value that is not callable is refused by status, without an exception. The count of 2
    // below is the JS_Call and the first JS_CallValue, so this attempt did not run the routine.
    EXPECT_EQ(JS_CallValue(self, &result, &number, 0, nullptr), JS_STATUS_CANNOT);
    EXPECT_EQ(g_Recorded.calls, 2);

    // A built-in variable's function is called only through accessors.
    ZUObjectBase* builtin = JS_MakeBuiltinFunction(reinterpret_cast<void*>(&Recording), 1);
    // The status is DONE although the routine does not run, so the unchanged count of 2 is what
    // tells the two outcomes apart.
    EXPECT_EQ(JS_Call(self, &result, builtin, 0, nullptr), JS_STATUS_DONE);
    EXPECT_EQ(g_Recorded.calls, 2);
    EXPECT_NE(JS_OwnPointer(builtin, "[[Construct]]"), nullptr);
}

TEST_F(FunctionCallTest, ApplyReadsAnArrayLikeAndDefaultsThisToTheGlobalScope) {
    ZUObjectBase* f = JS_MakeNativeFunction(Recording, 0, false);
    ZUObjectBase* list = Ordinary();
    list->SetRealProperty("length", 2, 7);
    list->SetRealProperty("0", 1, 7);
    list->SetRealProperty("1", 2, 7);
    DynValue null = JS_Unset();
    null.kind = VALUE_NULL;
    // The arguments of apply: the this value first, then the array-like whose elements become the
    // arguments.
    DynValue args[] = {null, JS_ObjectValue(list)};
    DynValue result = JS_Unset();
    // The function to run is passed as self, the way a method call f.apply(...) would pass it.
    JS_FunctionApply(&result, f, f, 2, args);
    EXPECT_EQ(g_Recorded.self, g_pGlobalObject);
    EXPECT_EQ(g_Recorded.args, (std::vector<double>{1, 2}));

    // A this object is kept; a missing element reads undefined; undefined as the list passes none.
    ZUObjectBase* self = Ordinary();
    // The length grows to 3 while no element "2" is added, so the third argument has nothing
    // behind it and is recorded as -99.
    list->SetRealProperty("length", 3, 7);
    args[0] = JS_ObjectValue(self);
    JS_FunctionApply(&result, f, f, 2, args);
    EXPECT_EQ(g_Recorded.self, self);
    EXPECT_EQ(g_Recorded.args, (std::vector<double>{1, 2, -99}));
    // args[1] still holds the list, but a count of 1 leaves it out: the routine has to go by the
    // count and not by what lies in the array.
    JS_FunctionApply(&result, f, f, 1, args);
    EXPECT_TRUE(g_Recorded.args.empty());

    // call passes the arguments after the first.
    DynValue callArgs[] = {JS_ObjectValue(self), DynValue_Real(7)};
    JS_FunctionCall(&result, f, f, 2, callArgs);
    EXPECT_EQ(g_Recorded.self, self);
    EXPECT_EQ(g_Recorded.args, (std::vector<double>{7}));
    // With no arguments there is no this value to read, and the pointer is null; the global object
    // steps in as it does for a null this.
    JS_FunctionCall(&result, f, f, 0, nullptr);
    EXPECT_EQ(g_Recorded.self, g_pGlobalObject);

    JS_FunctionToString(&result, f, f, 0, nullptr);
    EXPECT_EQ(Text(result), "function () {}");
    // The result now holds a text, which is reference counted, so it is freed here.
    DynValue_Free(&result);
}

// Each case raises an exception that no script handles, which reports its message and ends the
// process with code 1.
TEST_F(FunctionCallTest, ApplyAndCallRefuseWhatTheyCannotUse) {
    ZUObjectBase* f = JS_MakeNativeFunction(Recording, 0, false);
    ZUObjectBase* huge = Ordinary();
    // 1e12 is far past the range of a 32-bit argument count, so apply must refuse the length
    // before it gathers any elements.
    huge->SetRealProperty("length", 1e12, 7);
    DynValue hugeArgs[] = {DynValue_Undefined(), JS_ObjectValue(huge)};
    DynValue text = String("ab");
    DynValue textArgs[] = {DynValue_Undefined(), text};
    ZUObjectBase* plain = Ordinary();
    DynValue result = JS_Unset();
    struct Case {
        const char* what;
        void (*routine)(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*);
        ZUObjectBase* self;
        DynValue* args;
        const char* message;
    } cases[] = {
        {"length 1e12", JS_FunctionApply, f, hugeArgs, "RangeError: NoMessage"},
        {"a text as the list", JS_FunctionApply, f, textArgs,
         "TypeError: Second argument to Function.prototype.apply is not an object"},
        {"apply on a plain object", JS_FunctionApply, plain, hugeArgs,
         "TypeError: Using Function.prototype.apply on a non-callable object"},
        {"call on a plain object", JS_FunctionCall, plain, hugeArgs,
         "TypeError: Using Function.prototype.call on a non-callable object"},
        {"toString of a plain object", JS_FunctionToString, plain, nullptr, "TypeError: NoMessage"},
    };
    TestExitGuard guard;
    for (const auto& c : cases) {
        // The reported text is cleared for each case, or a message left by an earlier case could
        // satisfy the search below.
        guard.ClearText();
        // The count is 2 even for toString, whose argument pointer is null, so that routine must
        // refuse its self without reading any arguments.
        EXPECT_EQ(CatchExit([&] { c.routine(&result, c.self, c.self, 2, c.args); }), 1) << c.what;
        EXPECT_NE(guard.MainText().find(std::string("Unable to find a handler for exception ") + c.message),
                  std::string::npos)
            << c.what << ": " << guard.MainText();
    }
    // None of the refusals got as far as running the function.
    EXPECT_EQ(g_Recorded.calls, 0);
    DynValue_Free(&text);
}

TEST_F(FunctionCallTest, ArgumentsObjectOfAThreeParameterFunctionCalledWithOne) {
    // Function objects find their "length" through the Function prototype's ordinary routines.
    g_JSFunctionPrototype = Ordinary();
    ZUObjectBase* callee = JS_MakeNativeFunction(Recording, 3, false);
    DynValue passed = String("first");
    DynValue arguments = JS_Unset();
    // One value is passed to a function with three parameters. The object's length is then 1, yet
    // "1" and "2" exist and read undefined, while "3" is past the parameters and reads unset.
    JS_MakeArgumentsObject(&arguments, callee, 1, &passed, false);
    ZUObjectBase* a = JS_ObjectOf(&arguments);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(JS_ClassOf(a), "Arguments");

    DynValue v = JS_Unset();
    JS_GetValue(a, &v, "length");
    EXPECT_EQ(v.real, 1);
    JS_GetValue(a, &v, "0");
    EXPECT_EQ(Text(v), "first");
    JS_GetValue(a, &v, "1");
    EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
    JS_GetValue(a, &v, "2");
    EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
    JS_GetValue(a, &v, "3");
    EXPECT_EQ(v.Kind(), VALUE_UNSET);
    JS_GetValue(a, &v, "callee");
    EXPECT_EQ(JS_ObjectOf(&v), callee);
    // Only the element that was really passed is enumerated; length, callee and the two undefined
    // elements stay out of for-in.
    EXPECT_EQ(ForInNames(a), std::vector<std::string>{"0"});

    // The elements are copies: the text is shared, not the binding.
    EXPECT_EQ(passed.str->refCount, 2);
    DynValue noCallee = JS_Unset();
    // The last argument, true here, leaves callee out of the object, so reading it gives unset and
    // not undefined.
    JS_MakeArgumentsObject(&noCallee, callee, 0, nullptr, true);
    JS_GetValue(JS_ObjectOf(&noCallee), &v, "callee");
    EXPECT_EQ(v.Kind(), VALUE_UNSET);
    DynValue_Free(&v);
    DynValue_Free(&passed);
}

TEST_F(FunctionCallTest, ConstructAndInstanceOf) {
    ZUObjectBase* F = JS_MakeNativeFunction(Recording, 0, true);
    ZUObjectBase* prototype = Ordinary();
    // Slot 0 of a function object holds its prototype value. It is set by hand here, with the same
    // flags 6 that a script function's own prototype carries.
    F->m_pSlots[0] = JS_ObjectValue(prototype, 6);
    DynValue made = JS_Unset();
    JS_ConstructScriptFunction(&made, F, nullptr, 0, nullptr);
    ZUObjectBase* instance = JS_ObjectOf(&made);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(JS_PrototypeOf(instance), prototype);
    EXPECT_STREQ(JS_ClassOf(instance), "Object");
    EXPECT_EQ(g_Recorded.calls, 0) << "only script bodies run under [[Construct]]";

    // The chain runs from derived to instance to prototype, so instanceof has to walk two links to
    // find it.
    const DynValue derived = JS_ObjectValue(Ordinary(instance));
    const DynValue unrelated = JS_ObjectValue(Ordinary());
    const DynValue number = DynValue_Real(1);
    EXPECT_EQ(JS_HasInstance(F, &made), 1);
    EXPECT_EQ(JS_HasInstance(F, &derived), 1);
    EXPECT_EQ(JS_HasInstance(F, &unrelated), 0);
    EXPECT_EQ(JS_HasInstance(F, &number), 0);

    // A prototype slot that holds no object: [[Construct]] gives a null prototype, instanceof 2.
    F->m_pSlots[0] = DynValue_Real(3);
    JS_ConstructScriptFunction(&made, F, nullptr, 0, nullptr);
    // The entry exists and holds null, which differs from having no [[Prototype]] entry at all.
    DynValue* proto = JS_OwnEntry(JS_ObjectOf(&made), "[[Prototype]]");
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->Kind(), VALUE_NULL);
    // 2 is a third answer beside yes and no: F offers no object to look for, so the question
    // cannot be answered, even for a value that gave 1 before.
    EXPECT_EQ(JS_HasInstance(F, &derived), 2);

    // new of a native function is JS_NewObject: a plain object, the routine not called.
    auto construct = reinterpret_cast<void (*)(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*)>(
        JS_OwnPointer(JS_MakeNativeFunction(Recording, 0, true), "[[Construct]]"));
    // The internal entry keeps the routine as a plain pointer, so it was cast back to the native
    // signature before this call.
    construct(&made, F, nullptr, 0, nullptr);
    EXPECT_STREQ(JS_ClassOf(JS_ObjectOf(&made)), "Object");
    EXPECT_EQ(g_Recorded.calls, 0);
}

// The hook lambdas capture nothing, so they reach the test's code entry through this global.
CCode* g_TestCode = nullptr;
// Only the address matters: it stands for a script record and is compared, never read.
int g_TestRecord = 0;

TEST_F(FunctionCallTest, AScriptReferenceMakesAScriptFunction) {
    CCode code(7, false);
    code.m_HeaderArgs = 3;
    g_TestCode = &code;
    // References count from 100000, so 100004 asks for index 4 and gets the record, while 100005
    // asks for index 5 and gets null.
    g_JSScriptTableHooks.record = [](int32_t index) -> void* { return index == 4 ? &g_TestRecord : nullptr; };
    g_JSScriptTableHooks.code = [](void*) { return g_TestCode; };
    ZUObjectBase* functionPrototype = Ordinary();
    g_JSFunctionPrototype = functionPrototype;

    // The function's length comes from the code entry's m_HeaderArgs, 3 here, so the hooks and the
    // code must be set up first.
    ZUObjectBase* f = JS_MakeScriptFunction(100004);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(JS_OwnPointer(f, "[[Call_Script]]"), &g_TestRecord);
    EXPECT_EQ(JS_OwnPointer(f, "[[Code]]"), &code);
    EXPECT_EQ(JS_PrototypeOf(f), functionPrototype);
    EXPECT_STREQ(JS_ClassOf(f), "Function");
    EXPECT_EQ(Stored(f, "length").real, 3);
    EXPECT_EQ(JS_OwnPointer(f, "[[Construct]]"), reinterpret_cast<void*>(&JS_ConstructScriptFunction));
    ZUObjectBase* prototype = JS_ObjectOf(&f->m_pSlots[0]);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(f->m_pSlots[0].flags, 6u);
    // The function and its prototype object name each other, through slot 0 one way and
    // "constructor" the other.
    EXPECT_EQ(JS_ObjectOf(JS_OwnEntry(prototype, "constructor")), f);
    const DynValue fv = JS_ObjectValue(f);
    EXPECT_TRUE(JS_IsCallable(&fv));
    DynValue type = JS_Unset();

    // An index without a script leaves the result untouched.
    EXPECT_EQ(JS_MakeScriptFunction(100005), nullptr);
    DynValue untouched = DynValue_Real(9);
    DynValue id = DynValue_Real(100005);
    JS_ScriptRef(&untouched, nullptr, nullptr, 1, &id);
    EXPECT_EQ(untouched.real, 9);

    // Calling it runs its code in the interpreter: "push.l" of local slot 0 answers the
    // arguments object the call put there.
    const uint32_t words[] = {0xC1450000u, 100000u};
    // The words are copied to the heap because the buffer is marked as owning its data; nothing in
    // the test deletes them.
    auto* bytecode = new uint8_t[sizeof words];
    std::memcpy(bytecode, words, sizeof words);
    // The bytecode can be added after the function was made, because the function refers to the
    // code entry and the call reads it from there.
    code.m_pBytecode = new VMBuffer();
    code.m_pBytecode->m_pData = bytecode;
    code.m_pBytecode->m_Length = sizeof words;
    code.m_pBytecode->m_OwnsData = true;
    // One local is needed for slot 0, where the call puts the arguments object; the count goes
    // back to 0 after the call.
    g_JSLocalVariableCount = 1;
    DynValue two[2] = {DynValue_Real(1), DynValue_Real(2)};
    DynValue result = JS_Unset();
    JS_Call(f, &result, f, 2, two);
    g_JSLocalVariableCount = 0;
    ZUObjectBase* arguments = JS_ObjectOf(&result);
    ASSERT_NE(arguments, nullptr);
    EXPECT_STREQ(JS_ClassOf(arguments), "Arguments");
    // The length is the 2 arguments passed, not the 3 that the code entry declares.
    EXPECT_EQ(Stored(arguments, "length").real, 2);
    DynValue_Free(&type);
}

}  // namespace KW_LOCAL
}  // namespace
