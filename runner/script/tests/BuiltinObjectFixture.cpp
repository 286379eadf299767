/*
 * Sets up and clears the state that built-in object tests share, and calls functions, methods and
 * constructors for them. Arguments belong to the call and are released after it; a result belongs
 * to the caller, who frees it directly or through TakeText and TakeReal. A thrown error stays in
 * g_JSException, where PendingError reads it.
 */
#include "script/tests/BuiltinObjectFixture.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/ObjectBase.h"
#include "script/BooleanObjects.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/NumberObjects.h"
#include "script/PropertyAccess.h"
#include "script/StringObjects.h"
#include "script/WellKnownObjects.h"

namespace {
namespace KW_LOCAL {

// These globals outlive a single test. Left set, they would hand the next test prototypes that
// belong to the previous one's object model.
void ResetPrototypes() {
    g_JSBooleanPrototype = nullptr;
    g_JSNumberPrototype = nullptr;
    g_JSStringPrototype = nullptr;
    for (auto& p : g_JSErrorPrototypes) p = nullptr;
}

// The arguments of a call, released after it, also when a throw leaves the call.
struct CallArguments {
    std::vector<DynValue> values;
    // Copies the values as they are, without adding references, so the destructor releases the
    // very ones the caller wrote in the braces.
    explicit CallArguments(std::initializer_list<DynValue> args) : values(args) {}
    ~CallArguments() {
        for (DynValue& v : values) DynValue_Free(&v);
    }
    // A copy would release the same values a second time.
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;
    int32_t Count() const { return static_cast<int32_t>(values.size()); }
};

}  // namespace KW_LOCAL
}  // namespace

void BuiltinObjectTest::SetUp() {
    ScriptObjectTest::SetUp();
    // Runs before the derived fixture's own setup, so a prototype made there by an init routine is
    // not cleared again.
    KW_LOCAL::ResetPrototypes();
    g_pGlobalObject = Ordinary();
}

void BuiltinObjectTest::TearDown() {
    KW_LOCAL::ResetPrototypes();
    ScriptObjectTest::TearDown();
}

ZUObjectBase* BuiltinObjectTest::Global(const char* name) {
    DynValue* entry = JS_OwnEntry(g_pGlobalObject, name);
    return entry ? JS_ObjectOf(entry) : nullptr;
}

DynValue BuiltinObjectTest::Call(ZUObjectBase* function, ZUObjectBase* self, std::initializer_list<DynValue> args) {
    KW_LOCAL::CallArguments arguments(args);
    DynValue result = JS_Unset();
    JS_Call(self, &result, function, arguments.Count(), arguments.values.data());
    return result;
}

DynValue BuiltinObjectTest::CallMethod(ZUObjectBase* self, const char* name, std::initializer_list<DynValue> args) {
    DynValue method = JS_Unset();
    JS_GetValue(self, &method, name);
    ZUObjectBase* function = JS_ObjectOf(&method);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that answers one. The next line therefore still has to handle null.
    EXPECT_NE(function, nullptr) << name;
    DynValue result = function ? Call(function, self, args) : JS_Unset();
    // The fetched method is held until the call is over, so the function cannot go away while it
    // runs.
    DynValue_Free(&method);
    return result;
}

DynValue BuiltinObjectTest::Construct(ZUObjectBase* constructor, std::initializer_list<DynValue> args) {
    KW_LOCAL::CallArguments arguments(args);
    DynValue result = JS_Unset();
    // The entry holds a bare native routine, not a function object, so it is called directly and
    // not through JS_Call.
    auto construct = reinterpret_cast<JSNativeRoutine>(JS_OwnPointer(constructor, "[[Construct]]"));
    EXPECT_NE(construct, nullptr);
    if (construct) construct(&result, constructor, constructor, arguments.Count(), arguments.values.data());
    return result;
}

std::string BuiltinObjectTest::TakeText(DynValue v) {
    // The text is copied out before the value is freed. Another kind gives its number, such as
    // "<kind 0>", so a failed comparison shows what came back.
    const std::string text = v.Kind() == VALUE_STRING ? Text(v) : "<kind " + std::to_string(v.Kind()) + ">";
    DynValue_Free(&v);
    return text;
}

double BuiltinObjectTest::TakeReal(DynValue v) {
    // NaN equals nothing, itself included, so an equality check on a result of the wrong kind
    // fails.
    const double d = v.Kind() == VALUE_REAL ? v.real : NAN;
    DynValue_Free(&v);
    return d;
}

std::string BuiltinObjectTest::PendingError() {
    ZUObjectBase* error = JS_ObjectOf(&g_JSException.pending);
    // A script may throw any value; one that is not an object has no name or message to read.
    if (!error) return "not an error";
    return StoredText(error, "name") + ": " + StoredText(error, "message");
}

std::string JsNumber(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    char text[32];
    // 17 significant digits bring back the exact same double: 0.1 is written 0.10000000000000001.
    // The longest result, such as -1.7976931348623157e+308, has 24 characters and fits the buffer.
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}
