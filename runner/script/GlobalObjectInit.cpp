// The global object's own properties, and the library object through which scripts reach the
// engine's built-in functions, constants and variables as ordinary properties. The library
// object ends the scope chain: a name the global object lacks resolves there.
#include <cstring>

#include "core/Builtins.h"
#include "core/Constants.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"
#include "script/Conversions.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/ModelBuilding.h"
#include "script/ObjectCreation.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/WellKnownObjects.h"

namespace {
namespace KW_LOCAL {

constexpr uint64_t NAN_BITS = 0x7FFFFFFFFFFFFFFFull;
constexpr uint64_t INFINITY_BITS = 0x7FF0000000000000ull;

// The library's properties are enumerable, neither writable nor configurable.
constexpr uint32_t LIBRARY_ATTRIBUTES = PROP_ENUMERABLE;

DynValue RealFromBits(uint64_t bits) {
    DynValue v = DynValue_Real(0);
    v.bits = bits;
    return v;
}

struct GlobalFunction {
    const char* name;
    JSNativeRoutine routine;
};

const GlobalFunction kGlobalFunctions[] = {
    {"isNaN", JS_GlobalIsNaN},
    {"isFinite", JS_GlobalIsFinite},
    {"parseInt", JS_ParseInt},
    {"parseFloat", JS_ParseFloat},
    {"decodeURI", JS_Unimplemented},
    {"decodeURIComponent", JS_Unimplemented},
    {"encodeURI", JS_Unimplemented},
    {"encodeURIComponent", JS_Unimplemented},
};

void AddBuiltinFunctions(ZUObjectBase* library) {
    for (int i = 0; i < Function_Count(); ++i) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        int argc = 0;
        int flag = 0;
        Function_GetInfo(i, &name, &handler, &argc, &flag);
        if (!name) continue;
        // Built-in handlers take the same arguments as native routines.
        ZUObjectBase* function = JS_MakeNativeFunction(reinterpret_cast<JSNativeRoutine>(handler), argc, false);
        library->SetObjectProperty(name, function, LIBRARY_ATTRIBUTES);
    }
}

void AddConstants(ZUObjectBase* library) {
    for (int i = 0; i < Code_Constant_Count(); ++i) {
        const char* name = Code_Constant_GetName(i);
        const DynValue* value = Code_Constant_GetValue(i);
        if (!name || !value || std::strcmp(name, "global") == 0) continue;
        library->SetValueProperty(name, value, LIBRARY_ATTRIBUTES);
    }
}

// Only the variables that belong to the game as a whole; the others are instances' own.
void AddVariables(ZUObjectBase* library) {
    for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i) {
        const BuiltinVariableEntry* entry = Variable_BuiltIn_GetEntry(i);
        if (!entry || !entry->name || !Variable_IsBuiltinName(entry->name)) continue;
        ZUObjectBase* holder =
            JS_MakeAccessor(reinterpret_cast<void*>(entry->getter), reinterpret_cast<void*>(entry->setter));
        library->SetObjectProperty(entry->name, holder, LIBRARY_ATTRIBUTES);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void JS_InitGlobalObject() {
    using namespace KW_LOCAL;
    ZUObjectBase* global = g_pGlobalObject;
    if (!global) return;
    // A script of the last run may have made the global object non-extensible; a new load
    // builds on it all the same.
    JS_SetExtensible(global, true);

    const DynValue undefined = DynValue_Undefined();
    const DynValue nan = RealFromBits(NAN_BITS);
    const DynValue infinity = RealFromBits(INFINITY_BITS);
    global->SetValueProperty("undefined", &undefined, 0);
    global->SetValueProperty("NaN", &nan, 0);
    global->SetValueProperty("Infinity", &infinity, 0);
    for (const GlobalFunction& f : kGlobalFunctions) JS_AddMethod(global, f.name, f.routine, 0);

    // The Object prototype does not exist yet at the first load: the prototype is an object
    // value holding no object, which ends every lookup here.
    global->SetObjectProperty("[[Prototype]]", g_JSObjectPrototype, 0);
    global->SetStringProperty("[[Class]]", "Object", 0);
    global->SetBoolProperty("[[Extensible]]", true, 0);
    global->AddInternalMethod("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_GetOwnPropertyOrdinary), 0);
    global->AddInternalMethod("[[Delete]]", reinterpret_cast<void*>(&JS_Delete), 0);
    global->AddInternalMethod("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_DefineOwnProperty), 0);

    DynValue made = JS_Unset();
    JS_NewObject(&made);
    ZUObjectBase* library = JS_ObjectOf(&made);
    AddBuiltinFunctions(library);
    AddConstants(library);
    AddVariables(library);
    g_JSBuiltinsObject = library;

    global->SetObjectProperty("kw", library, PROP_ENUMERABLE);
    global->SetObjectProperty("global", global, PROP_ENUMERABLE);

    ZUObjectBase* head = g_ScopeChainHead ? g_ScopeChainHead : global;
    head->m_pLink = library;
    library->m_pLink = nullptr;
}
