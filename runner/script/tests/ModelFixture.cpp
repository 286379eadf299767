/*
 * Sets up a small built-in library and an object model over it before a test, and clears both
 * afterwards. Set-up empties the function, constant and variable tables, registers a few known
 * entries, allocates the global object and then builds the model from them. Tests can repeat that
 * last step to imitate a restart on the same global object. The remaining helpers look up and call
 * script functions, make arrays with holes and turn values or the pending error into comparable
 * text.
 */
#include "script/tests/ModelFixture.h"

#include <cstdio>

#include "core/Builtins.h"
#include "core/Constants.h"
#include "core/Variables.h"
#include "script/ArrayConstructor.h"
#include "script/ArrayObjects.h"
#include "script/ElementStore.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/WellKnownObjects.h"

namespace {
namespace KW_LOCAL {

void Doubler(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, argc > 0 ? Arg_GetReal(args, 0) * 2 : 0);
}

// The getter behind all the registered variables, so reading any of them through it gives 7.
bool GetScore(CInstance*, int32_t, DynValue* result) {
    DynValue_SetReal(result, 7);
    return true;
}
// Accepts a write but drops the value: a later read still gives 7.
bool SetScore(CInstance*, int32_t, const DynValue*) { return true; }

std::vector<DynValue> g_OwnedTexts;

}  // namespace KW_LOCAL
}  // namespace

DynValue ModelTest::Owned(const char* text) {
    KW_LOCAL::g_OwnedTexts.push_back(String(text));
    // The caller gets a plain copy of the stored entry and must not free it, because TearDown
    // frees the stored one.
    return KW_LOCAL::g_OwnedTexts.back();
}

void ModelTest::SetUp() {
    using namespace KW_LOCAL;
    ScriptObjectTest::SetUp();
    Function_FreeAll();
    Code_Constant_FreeAll();
    Variable_BuiltIn_FreeAll();
    Function_Add("twice", Doubler, 1, 0);
    // A count of -1 registers a function that takes any number of arguments.
    Function_Add("any_count", Doubler, -1, 0);
    Code_Constant_AddReal("c_blue", 16711680);
    // Shares its name with the global object's own "global" property, to show that the library
    // leaves such a constant out.
    Code_Constant_AddReal("global", -5);
    Variable_BuiltIn_Add("score", GetScore, SetScore);
    // Without a setter the variable can only be read.
    Variable_BuiltIn_Add("fps", GetScore, nullptr);
    Variable_BuiltIn_Add("undefined", GetScore, nullptr);
    Variable_BuiltIn_Add("image_xscale_test", GetScore, SetScore);
    // Allocated here and not in BuildModel, so a second build works on the same global object. It
    // must exist first, as BuildModel puts it at the head of the scope chain.
    g_pGlobalObject = ZUObjectBase_Alloc(4, VALUE_UNDEFINED);
    BuildModel();
}

void ModelTest::TearDown() {
    for (DynValue& v : KW_LOCAL::g_OwnedTexts) DynValue_Free(&v);
    KW_LOCAL::g_OwnedTexts.clear();
    ScriptObjectTest::TearDown();
    JS_ResetModelReferences();
    g_ScopeChainHead = nullptr;
    Function_FreeAll();
    Code_Constant_FreeAll();
    Variable_BuiltIn_FreeAll();
    // Some tests turn this on, so it is put back for the next one.
    g_ObjectModelEnabled = false;
}

void ModelTest::BuildModel() {
    // Lets go of the previous model's objects, so that after a rebuild a collection can release
    // them.
    JS_ResetModelReferences();
    g_ScopeChainHead = g_pGlobalObject;
    // The order matters. Library functions made in the second step take the Function prototype as
    // theirs, and the global object is set up before the Object prototype exists, which leaves its
    // own prototype empty.
    JS_InitFunctionPrototype();
    JS_InitGlobalObject();
    JS_InitObject();
    JS_InitArray();
}

DynValue ModelTest::Get(ZUObjectBase* object, const char* name) {
    DynValue v = JS_Unset();
    JS_GetValue(object, &v, name);
    return v;
}

ZUObjectBase* ModelTest::Function(ZUObjectBase* object, const char* name) {
    DynValue v = Get(object, name);
    ZUObjectBase* f = JS_ObjectOf(&v);
    // The returned pointer outlives this value, so it relies on the property still holding the
    // function.
    DynValue_Free(&v);
    EXPECT_NE(f, nullptr) << name;
    return f;
}

DynValue ModelTest::Call(ZUObjectBase* function, ZUObjectBase* self, std::initializer_list<DynValue> args) {
    // The copies are freed also when the call throws out of the test's reach.
    struct Copies {
        std::vector<DynValue> values;
        ~Copies() {
            for (DynValue& c : values) DynValue_Free(&c);
        }
    } copies;
    for (const DynValue& a : args) {
        DynValue c = JS_Unset();
        JS_CopyProperty(&c, &a);
        copies.values.push_back(c);
    }
    // A function that writes no result therefore reads as undefined.
    DynValue result = DynValue_Undefined();
    JS_Call(self, &result, function, static_cast<int32_t>(copies.values.size()),
            copies.values.empty() ? nullptr : copies.values.data());
    return result;
}

DynValue ModelTest::Invoke(ZUObjectBase* object, const char* method, std::initializer_list<DynValue> args) {
    return Call(Function(object, method), object, args);
}

ZUObjectBase* ModelTest::Array(std::initializer_list<DynValue> values) {
    std::vector<DynValue> v(values);
    DynValue made = JS_Unset();
    JS_NewArrayLiteral(&made, nullptr, nullptr, static_cast<int32_t>(v.size()), v.empty() ? nullptr : v.data());
    ZUObjectBase* array = JS_ObjectOf(&made);
    ZUObjectBase* store = JS_ArrayStore(array);
    // Puts the holes into the element store once the literal is made: 1, unset, 3 ends up as 1, a
    // hole, 3.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].Kind() == VALUE_UNSET) store->m_pSlots[i] = JS_Unset();
    return array;
}

std::string ModelTest::Describe(const DynValue& v) {
    char text[64];
    switch (v.Kind()) {
    case VALUE_UNSET: return "<hole>";
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_NULL: return "null";
    case VALUE_REAL:
        // %g keeps six significant digits: 2.5 gives 2.5, but 16711680 gives 1.67117e+07.
        std::snprintf(text, sizeof text, "%g", v.real);
        return text;
    case VALUE_BOOL: return v.real != 0 ? "true" : "false";
    case VALUE_STRING: return "\"" + Text(v) + "\"";
    // An object value may hold a null pointer, which is shown as [object none].
    case VALUE_OBJECT: return "[object " + std::string(v.obj ? JS_ClassOf(v.obj) : "none") + "]";
    default: return "<kind " + std::to_string(v.Kind()) + ">";
    }
}

std::vector<std::string> ModelTest::Elements(ZUObjectBase* array) {
    std::vector<std::string> out;
    ZUObjectBase* store = JS_ArrayStore(array);
    // An object without an element store gives an empty list.
    for (int32_t i = 0; store && i < store->m_SlotCount; ++i) out.push_back(Describe(store->m_pSlots[i]));
    return out;
}

std::string ModelTest::PendingError() {
    ZUObjectBase* error = JS_ObjectOf(&g_JSException.pending);
    if (!error) return "<no error object>";
    return StoredText(error, "name") + ": " + StoredText(error, "message");
}
