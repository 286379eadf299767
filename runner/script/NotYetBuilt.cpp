// Routines of the object model that later work builds: the interpreter's call levels, the
// wrapper objects of numbers, strings and bools, and the start-up of the built-in objects.
// Until then each raises the run-time error naming itself and answers the result that makes its
// caller stop. No interpreter frame exists before the interpreter does, so the frame routines
// are reached only through a frame. Each one leaves this file when it is built.
#include "core/Unbuilt.h"
#include "script/Exceptions.h"
#include "script/Interpreter.h"
#include "script/ObjectModelInit.h"
#include "script/ScriptObject.h"
#include "script/WrapperObjects.h"

int32_t VM_ReturnFromCall(VMFrame*) {
    Unbuilt_Raise("VM_ReturnFromCall");
    return 0;
}

void JS_ConstructNumber(DynValue* out, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    Unbuilt_Raise("JS_ConstructNumber");
    JS_SetUnset(out);
}

void JS_ConstructString(DynValue* out, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    Unbuilt_Raise("JS_ConstructString");
    JS_SetUnset(out);
}

void JS_ConstructBoolean(DynValue* out, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    Unbuilt_Raise("JS_ConstructBoolean");
    JS_SetUnset(out);
}

void JS_InitString() { Unbuilt_Raise("JS_InitString"); }

void JS_InitMath() { Unbuilt_Raise("JS_InitMath"); }

void JS_InitBoolean() { Unbuilt_Raise("JS_InitBoolean"); }

void JS_InitErrors() { Unbuilt_Raise("JS_InitErrors"); }

void JS_InitNumber() { Unbuilt_Raise("JS_InitNumber"); }

void JS_InitJSON() { Unbuilt_Raise("JS_InitJSON"); }

void JS_ParseInt(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    Unbuilt_Raise("JS_ParseInt");
    if (result) JS_SetUnset(result);
}

void JS_ParseFloat(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    Unbuilt_Raise("JS_ParseFloat");
    if (result) JS_SetUnset(result);
}
