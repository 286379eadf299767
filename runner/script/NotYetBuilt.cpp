// Routines of the object model that later work builds: the interpreter's call levels, and
// the wrapper objects of numbers, strings and bools. Until then each raises the run-time error
// naming itself and answers the result that makes its caller stop. No interpreter frame exists
// before the interpreter does, so the frame routines are reached only through a frame. Each
// one leaves this file when it is built.
#include "core/Unbuilt.h"
#include "script/Exceptions.h"
#include "script/Interpreter.h"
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
