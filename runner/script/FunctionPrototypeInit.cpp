// The Function prototype, which every function object made afterwards takes as its prototype,
// and the Function constructor, which cannot build functions from source text: calling or
// constructing with it does nothing.
#include "core/ObjectBase.h"
#include "script/FunctionCalls.h"
#include "script/ModelBuilding.h"
#include "script/ObjectCreation.h"
#include "script/ObjectModelInit.h"
#include "script/WellKnownObjects.h"

namespace {
namespace KW_LOCAL {

// Calling the prototype itself answers undefined.
void CallPrototype(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    if (!result) return;
    DynValue_Free(result);
    DynValue_SetUndefinedRaw(result);
}

// The Function constructor's call and construction: no function is made, the result is left
// as it is.
void MakeNoFunction(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {}

}  // namespace KW_LOCAL
}  // namespace

void JS_InitFunctionPrototype() {
    using namespace KW_LOCAL;
    DynValue made = JS_Unset();
    JS_NewObject(&made);
    ZUObjectBase* prototype = JS_ObjectOf(&made);
    prototype->SetStringProperty("[[Class]]", "[[Function]]", 0);
    prototype->SetBoolProperty("[[Extensible]]", true, 0);
    prototype->AddInternalMethod("[[Call_Cpp]]", reinterpret_cast<void*>(&CallPrototype), 0);
    prototype->SetRealProperty("length", 0, 0);
    g_JSFunctionPrototype = prototype;

    JS_AddMethod(prototype, "toString", JS_FunctionToString, 0);
    JS_AddMethod(prototype, "apply", JS_FunctionApply, 1);
    JS_AddMethod(prototype, "call", JS_FunctionCall, 1);
    JS_AddMethod(prototype, "bind", JS_Unimplemented, 0);

    ZUObjectBase* constructor = ZUObjectBase_NewEmpty(JS_ObjectSlotCount());
    JS_SetStandardEntries(constructor, prototype, "Function");
    constructor->AddInternalMethod("[[Call_Cpp]]", reinterpret_cast<void*>(&MakeNoFunction), 0);
    constructor->AddInternalMethod("[[Construct]]", reinterpret_cast<void*>(&MakeNoFunction), 0);
    constructor->AddInternalMethod("[[HasInstance]]", reinterpret_cast<void*>(&JS_HasInstance), 0);
    constructor->SetRealProperty("length", 0, 0);
    JS_LinkConstructor(constructor, prototype, "Function", 0, JS_METHOD_ATTRIBUTES);
    g_JSFunctionConstructor = constructor;
}
