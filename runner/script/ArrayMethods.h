// The Array prototype's methods (native routines). The generic ones work through "length" and
// the index-named properties of any object; the direct ones read and write the element store of
// an array and raise TypeError "NoMessage" for any other this-value.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// Generic.
void JS_ArrayToString(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayToLocaleString(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayConcat(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayJoin(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayPop(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayPush(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayReverse(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayShift(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArraySlice(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArraySplice(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// Direct.
void JS_ArraySort(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayUnshift(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayIndexOf(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayLastIndexOf(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayEvery(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArraySome(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayForEach(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayMap(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayFilter(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayReduce(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayReduceRight(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

// Comparison results of the sort that end it: a pending exception, or an element without a text.
constexpr int32_t JS_SORT_THROWN = -4;
constexpr int32_t JS_SORT_NO_TEXT = -5;
using JSSortCompare = int32_t (*)(const DynValue* function, const DynValue* x, const DynValue* y);
// The comparisons of sort: by the texts of the values (undefined last), or by a comparator
// function's result (its sign; a non-number result goes through ToNumber, NaN is equal).
int32_t JS_SortCompareDefault(const DynValue* ignored, const DynValue* x, const DynValue* y);
int32_t JS_SortCompareUser(const DynValue* function, const DynValue* x, const DynValue* y);
// Sorts order[lo..hi] (indexes into values) by the comparison of the values they name; 0, or
// the first ending result.
int32_t JS_QuickSort(int32_t* order, const DynValue* values, int32_t lo, int32_t hi, const DynValue* function,
                     JSSortCompare compare);
