// The bytecode interpreter as the object model calls it.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

class CCode;
struct ZUObjectBase;

// Runs the code object's bytecode for self and other with the locals object (null: a fresh
// one) and the arguments; the code's result goes to result (may be null). Bit 0 of flags puts
// self on the scope chain for the run; the arguments object goes to local slot 0.
void VM_ExecScript(CCode* code, ZUObjectBase* self, ZUObjectBase* other, DynValue* result, ZUObjectBase* locals,
                   int32_t argc, DynValue* args, int32_t flags, ZUObjectBase* argumentsObject);
