// Conversions of values by the object model's rules.
#pragma once
#include "core/DynValue.h"

bool JS_ToBoolean(const DynValue* value);
// out: the value's text; a status result (0, 1 not convertible, 2 exception pending).
int32_t JS_ToString(DynValue* out, const DynValue* value);
