// Routines of the object model that later work builds: the interpreter's call levels, the
// arrays other built-ins make, and the start-up of the built-in objects.
// Until then each raises the run-time error naming itself and answers the result that makes its
// caller stop. No interpreter frame exists before the interpreter does, so the frame routines
// are reached only through a frame. Each one leaves this file when it is built.
#include "core/Unbuilt.h"
#include "script/Exceptions.h"
#include "script/Interpreter.h"
#include "script/NewArrays.h"
#include "script/ObjectModelInit.h"
#include "script/ScriptObject.h"

int32_t VM_ReturnFromCall(VMFrame*) {
    Unbuilt_Raise("VM_ReturnFromCall");
    return 0;
}

void JS_NewArray(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    Unbuilt_Raise("JS_NewArray");
    JS_SetUnset(result);
}

void JS_ArrayPut(ZUObjectBase*, const DynValue*, const char*) { Unbuilt_Raise("JS_ArrayPut"); }

void JS_Init() { Unbuilt_Raise("JS_Init"); }

void JS_InitFunctionPrototype() { Unbuilt_Raise("JS_InitFunctionPrototype"); }

void JS_InitGlobalObject() { Unbuilt_Raise("JS_InitGlobalObject"); }

void JS_InitObject() { Unbuilt_Raise("JS_InitObject"); }

void JS_InitArray() { Unbuilt_Raise("JS_InitArray"); }

void JS_InitDate() { Unbuilt_Raise("JS_InitDate"); }

void JS_InitRegExp() { Unbuilt_Raise("JS_InitRegExp"); }
