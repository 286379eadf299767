// The [[Construct]] routines of the Number, String and Boolean constructors: out becomes a
// new wrapper object of the first argument.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

void JS_ConstructNumber(DynValue* out, ZUObjectBase* function, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ConstructString(DynValue* out, ZUObjectBase* function, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ConstructBoolean(DynValue* out, ZUObjectBase* function, ZUObjectBase* other, int32_t argc, DynValue* args);
