// The Object.prototype routines that rest on property access (native routines; the Object
// constructor's set-up puts them on the Object prototype).
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// "[object <Class>]".
void JS_ObjectToString(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// self as an object value.
void JS_ObjectValueOf(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// A bool: self has an own property named by the first argument's text (even an undefined one).
void JS_ObjectHasOwnProperty(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// The real 1 when that own property holds a value other than undefined and is enumerable, else 0.
void JS_ObjectPropertyIsEnumerable(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc,
                                   DynValue* args);
// The real 1 when the first argument is an object with self on its "[[Prototype]]" chain, else 0.
void JS_ObjectIsPrototypeOf(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
