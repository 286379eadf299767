// The object operators of compiled scripts (instanceof, new, for-in), and the registration of
// the 21 helper built-ins through which compiled scripts reach the object model.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// @@instanceof@@ (constructor, value): a bool.
void JS_InstanceOf(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// @@new@@ (constructor, its arguments...): runs the constructor's own [[Construct]].
void JS_New(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// @@ForInIterator@@ (subject): an iterator over the enumerable properties, prototypes included;
// undefined for undefined and null.
void JS_ForInIterator(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

// Registers the helpers in their fixed order, each with flag 1.
void JS_RegisterHelpers();
