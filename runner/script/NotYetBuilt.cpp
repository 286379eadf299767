// Routines of the object model that later work builds (conversions, function calls, object
// creation, exceptions, the interpreter). Until then each raises the run-time error naming
// itself and answers the result that makes its caller stop: no value, not callable, not
// convertible. Each one leaves this file when it is built.
#include "core/Unbuilt.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/ObjectCreation.h"
#include "script/ScriptObject.h"

int32_t g_JSLocalVariableCount = 0;

bool JS_ToBoolean(const DynValue*) {
    Unbuilt_Raise("JS_ToBoolean");
    return false;
}

int32_t JS_ToString(DynValue*, const DynValue*) {
    Unbuilt_Raise("JS_ToString");
    return JS_STATUS_CANNOT;
}

bool JS_IsCallable(const DynValue*) {
    Unbuilt_Raise("JS_IsCallable");
    return false;
}

void JS_MakeArgumentsObject(DynValue* out, ZUObjectBase*, int32_t, const DynValue*, bool) {
    Unbuilt_Raise("JS_MakeArgumentsObject");
    JS_SetUnset(out);
}

void JS_NewObject(DynValue* out, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    Unbuilt_Raise("JS_NewObject");
    JS_SetUnset(out);
}

void JS_ThrowTypeError(const char*) { Unbuilt_Raise("JS_ThrowTypeError"); }

void VM_ExecScript(CCode*, ZUObjectBase*, ZUObjectBase*, DynValue*, ZUObjectBase*, int32_t, DynValue*, int32_t,
                   ZUObjectBase*) {
    Unbuilt_Raise("VM_ExecScript");
}
