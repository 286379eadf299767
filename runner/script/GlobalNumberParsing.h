// parseInt and parseFloat of the global object (native routines).
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// The leading integer of a text in a radix from 2 to 36 (0: 10, or 16 after "0x"), read in
// wrapping 32-bit arithmetic; NaN when the text holds none.
void JS_ParseInt(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// The leading decimal number of a text; NaN when the text holds none or it overflows.
void JS_ParseFloat(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
