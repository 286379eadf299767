// Function objects, calls and arguments objects.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// True for an object value whose object can be called.
bool JS_IsCallable(const DynValue* value);
// out: a new arguments object of the call (callee, the argument values; "callee" unless the
// no-callee flag is set).
void JS_MakeArgumentsObject(DynValue* out, ZUObjectBase* callee, int32_t argc, const DynValue* args, bool noCallee);

// The largest local-variable count the data file's variable chunk declares: the slot count of
// a call environment. The data-file loader sets it.
extern int32_t g_JSLocalVariableCount;
