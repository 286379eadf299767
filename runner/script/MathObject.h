// The Math object: its constants and functions. JS_InitMath (ObjectModelInit.h) builds it.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// The number functions as the object model computes them, apart from their argument handling.
// round: to the nearest 32-bit integer, halves to the even one; NaN and anything outside the
// 32-bit range give -2147483648.
double JS_MathRound(double x);
// pow with the standard's special cases, where "odd integer" and "integer" are judged on the
// exponent's 32-bit truncation: a negative base with an exponent that is no 32-bit integer
// gives NaN.
double JS_MathPow(double x, double y);

void JS_MathMax(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_MathMin(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_MathPowRoutine(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_MathAtan2(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// A value in [0, 1], 1 included, in steps of 1/32767.
void JS_MathRandom(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
