// The Boolean constructor, its prototype and the Boolean objects that wrap a bool.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// The prototype of Boolean objects (null until the Boolean built-ins are made).
extern ZUObjectBase* g_JSBooleanPrototype;

// Boolean called as a function: false without an argument, else ToBoolean of the first.
void JS_BooleanCall(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// The prototype's toString ("true", "false") and valueOf (the bool).
void JS_BooleanToString(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_BooleanValueOf(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
