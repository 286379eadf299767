// The Number constructor, its constants, the Number objects that wrap a real and the
// prototype's methods that print numbers in a radix or with a given count of digits.
// JS_InitNumber (ObjectModelInit.h) builds them.
#pragma once
#include <cstdint>
#include <string>
#include "core/DynValue.h"

struct ZUObjectBase;

// The prototype of Number objects (null until the Number built-ins are made).
extern ZUObjectBase* g_JSNumberPrototype;

// Number called as a function: 0 without an argument, else ToNumber of the first.
void JS_NumberCall(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// toString with an optional radix from 2 to 36.
void JS_NumberToString(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

// The text of a finite or infinite number in a radix from 2 to 36 (lower-case digits), at
// most JS_RADIX_TEXT_LIMIT bytes: a fraction that does not end sooner stops there.
constexpr int32_t JS_RADIX_TEXT_LIMIT = 1279;
std::string JS_NumberToRadixText(double x, int32_t radix);
