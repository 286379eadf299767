// The JSON object: parse and stringify over json-c. JS_InitJSON (ObjectModelInit.h) builds it.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;
struct json_object;

// How deep parse lets objects and arrays nest.
constexpr int32_t JS_JSON_NESTING_LIMIT = 1000;

// JSON.parse: an object of the text's members; a scalar text gives its value.
void JS_JSONParse(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// JSON.stringify: the text of the first argument's own enumerable properties.
void JS_JSONStringify(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// result: a new ordinary object with the members of a parsed JSON object: scalars as their
// values, nested objects as nested objects (at any depth, without native recursion), arrays
// and nulls as the real 0.
void JS_ObjectFromJSON(json_object* json, DynValue* result);
