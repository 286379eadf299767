// Routines of the object model that later work builds: the interpreter's runs and frames, and
// the wrapper objects of numbers, strings and bools. Until then each raises the run-time error
// naming itself and answers the result that makes its caller stop. No interpreter frame exists
// before the interpreter does, so the frame routines are reached only through a frame. Each
// one leaves this file when it is built.
#include "core/Unbuilt.h"
#include "script/Exceptions.h"
#include "script/Interpreter.h"
#include "script/ScriptObject.h"
#include "script/WrapperObjects.h"

VMFrame* g_pVMCurrentFrame = nullptr;

void VM_ExecScript(CCode*, ZUObjectBase*, ZUObjectBase*, DynValue*, ZUObjectBase*, int32_t, DynValue*, int32_t,
                   ZUObjectBase*) {
    Unbuilt_Raise("VM_ExecScript");
}

VMFrame* VM_CallerFrame(VMFrame*) {
    Unbuilt_Raise("VM_CallerFrame");
    return nullptr;
}

int32_t VM_CallDepth(VMFrame*) {
    Unbuilt_Raise("VM_CallDepth");
    return 0;
}

TryHandlerRecord*& VM_TryRecords(VMFrame*) {
    static TryHandlerRecord* none = nullptr;
    Unbuilt_Raise("VM_TryRecords");
    none = nullptr;
    return none;
}

int32_t VM_ReturnFromCall(VMFrame*) {
    Unbuilt_Raise("VM_ReturnFromCall");
    return 0;
}

int32_t VM_StackPosition(VMFrame*) {
    Unbuilt_Raise("VM_StackPosition");
    return 0;
}

void VM_SetResumePosition(VMFrame*, int32_t) { Unbuilt_Raise("VM_SetResumePosition"); }

ZUObjectBase* VM_KeepCurrentLocals() {
    if (g_pVMCurrentFrame) Unbuilt_Raise("VM_KeepCurrentLocals");
    return nullptr;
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
