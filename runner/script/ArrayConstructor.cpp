/*
 * Makes script arrays from native argument lists and sets up the Array constructor and its
 * prototype. The constructor and the literal routine share one helper, which creates an array of
 * the wanted length and then fills its element store value by value, under the attributes its
 * caller picks. JS_InitArray builds the prototype with its methods first, then the constructor,
 * links the two and stores both in globals.
 */
#include "script/ArrayConstructor.h"

#include <cstring>

#include "core/Builtins.h"
#include "core/ObjectBase.h"
#include "script/ArrayMethods.h"
#include "script/ArrayObjects.h"
#include "script/ElementStore.h"
#include "script/FunctionCalls.h"
#include "script/ModelBuilding.h"
#include "script/ObjectModelInit.h"
#include "script/WellKnownObjects.h"

namespace {
namespace KW_LOCAL {

// An array holding copies of the values with the attributes.
void ArrayOf(DynValue* result, int32_t argc, const DynValue* args, uint32_t attributes) {
    if (!JS_NewArrayOfLength(result, argc)) return;
    ZUObjectBase* store = JS_ArrayStore(JS_ObjectOf(result));
    for (int32_t i = 0; i < argc; ++i) ElementStore_Set(store, i, &args[i], attributes);
}

}  // namespace KW_LOCAL
}  // namespace

void JS_ConstructArray(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    // With the single argument 3 this branch makes an array of length 3; with 3 and 4 the code
    // goes on and makes two elements.
    if (argc == 1 && args) {
        JS_NewArrayOfLength(result, Arg_GetUInt32(args, 0));
        return;
    }
    // Null args counts as no arguments, so the fill loop does not read through it.
    KW_LOCAL::ArrayOf(result, args ? argc : 0, args, ELEMENT_ATTRIBUTES);
}

void JS_ArrayIsArray(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    // A missing argument, or one that holds no object, leaves o null and answers false without
    // raising an error.
    ZUObjectBase* o = argc >= 1 && args ? JS_ObjectOf(&args[0]) : nullptr;
    DynValue_Free(result);
    *result = JS_BoolValue(o && std::strcmp(JS_ClassOf(o), "Array") == 0);
}

void JS_NewArrayLiteral(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    // A single argument is an element here, not a length: 3 gives one element, where the
    // constructor would make three holes.
    KW_LOCAL::ArrayOf(result, args ? argc : 0, args, JS_ATTRIBUTE_BITS);
}

void JS_InitArray() {
    ZUObjectBase* prototype = JS_NewPrototypeObject("[[Array]]");
    struct Method {
        const char* name;
        JSNativeRoutine routine;
        int32_t length;
    };
    const Method methods[] = {
        {"toString", JS_ArrayToString, 0},       {"toLocaleString", JS_ArrayToLocaleString, 0},
        {"concat", JS_ArrayConcat, 1},           {"join", JS_ArrayJoin, 0},
        {"pop", JS_ArrayPop, 0},                 {"push", JS_ArrayPush, 1},
        {"reverse", JS_ArrayReverse, 0},         {"shift", JS_ArrayShift, 0},
        {"slice", JS_ArraySlice, 2},             {"sort", JS_ArraySort, 1},
        {"splice", JS_ArraySplice, 2},           {"unshift", JS_ArrayUnshift, 1},
        {"indexOf", JS_ArrayIndexOf, 1},         {"lastIndexOf", JS_ArrayLastIndexOf, 1},
        {"every", JS_ArrayEvery, 1},             {"some", JS_ArraySome, 1},
        {"forEach", JS_ArrayForEach, 1},         {"map", JS_ArrayMap, 1},
        {"filter", JS_ArrayFilter, 1},           {"reduce", JS_ArrayReduce, 1},
        {"reduceRight", JS_ArrayReduceRight, 1},
    };
    for (const Method& m : methods) JS_AddMethod(prototype, m.name, m.routine, m.length);

    ZUObjectBase* constructor = JS_MakeNativeFunction(JS_ConstructArray, 0, false);
    // The same routine serves calls and construction, so both read their arguments alike.
    constructor->AddInternalMethod("[[Construct]]", reinterpret_cast<void*>(&JS_ConstructArray), 0);
    JS_AddMethod(constructor, "isArray", JS_ArrayIsArray, 0, 0);
    JS_LinkConstructor(constructor, prototype, "Array", 0, JS_METHOD_ATTRIBUTES);
    g_JSArrayPrototype = prototype;
    g_JSArrayConstructor = constructor;
}
