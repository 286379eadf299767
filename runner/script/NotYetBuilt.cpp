// Routines of the object model that later work builds: the wrapper objects of numbers, strings
// and bools, and the start-up of the built-in objects. Until then each raises the run-time error
// naming itself and answers the result that makes its caller stop. Each one leaves this file
// when it is built.
#include "core/Unbuilt.h"
#include "script/Exceptions.h"
#include "script/Interpreter.h"
#include "script/ObjectModelInit.h"
#include "script/ScriptObject.h"
#include "script/WrapperObjects.h"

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

void JS_Init() { Unbuilt_Raise("JS_Init"); }

void JS_InitFunctionPrototype() { Unbuilt_Raise("JS_InitFunctionPrototype"); }

void JS_InitGlobalObject() { Unbuilt_Raise("JS_InitGlobalObject"); }

void JS_InitObject() { Unbuilt_Raise("JS_InitObject"); }

void JS_InitArray() { Unbuilt_Raise("JS_InitArray"); }

void JS_InitString() { Unbuilt_Raise("JS_InitString"); }

void JS_InitMath() { Unbuilt_Raise("JS_InitMath"); }

void JS_InitBoolean() { Unbuilt_Raise("JS_InitBoolean"); }

void JS_InitErrors() { Unbuilt_Raise("JS_InitErrors"); }

void JS_InitNumber() { Unbuilt_Raise("JS_InitNumber"); }

void JS_InitDate() { Unbuilt_Raise("JS_InitDate"); }

void JS_InitRegExp() { Unbuilt_Raise("JS_InitRegExp"); }

void JS_InitJSON() { Unbuilt_Raise("JS_InitJSON"); }
