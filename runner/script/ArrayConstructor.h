// The Array constructor, isArray and the array literals of compiled scripts.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// new Array / Array(): one argument is the length (that many holes, whatever its kind); any
// other count gives an array of the arguments.
void JS_ConstructArray(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// Array.isArray: a bool, true for an object of class "Array".
void JS_ArrayIsArray(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// @@NewArray@@: an array of the arguments, each enumerable.
void JS_NewArrayLiteral(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
