// Routines of the object model that later work builds: the interpreter's call levels. Until
// then each raises the run-time error naming itself and answers the result that makes its
// caller stop. No interpreter frame exists before the interpreter does, so the frame routines
// are reached only through a frame. Each one leaves this file when it is built.
#include "core/Unbuilt.h"
#include "script/Interpreter.h"

int32_t VM_ReturnFromCall(VMFrame*) {
    Unbuilt_Raise("VM_ReturnFromCall");
    return 0;
}
