// What other built-ins build arrays with (the Array built-ins make them): a new array, and
// the store of a value under a name.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// result: a new array of argc holes.
void JS_NewArray(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// Stores the value under the name: an index name as that element, any other name as a property.
void JS_ArrayPut(ZUObjectBase* object, const DynValue* value, const char* name);
