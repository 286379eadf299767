// The comparisons of the object model: ==, === and <. Values of the integer kinds (int32,
// int64) compare by value with each other and with reals.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

// ==: writes the real 1 or 0 into out's payload (the caller sets the kind); a status result. A
// conversion that fails throws a TypeError naming the side.
int32_t JS_Equals(DynValue* out, const DynValue* x, const DynValue* y);
// ===
bool JS_StrictEquals(const DynValue* x, const DynValue* y);
// x < y: result becomes the real 1 or 0, or undefined when either number is NaN. leftFirst
// picks which side is converted to a primitive first. A status result.
int32_t JS_RelationalCompare(DynValue* result, const DynValue* x, const DynValue* y, bool leftFirst);
