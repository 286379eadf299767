// The value operators that compiled code calls: assignment, element access, arithmetic.
#pragma once
#include "core/DynValue.h"

DynValue* DynValue_ArrayRead(DynValue* v, int32_t index);

void DynValue_AddVV(DynValue* result, const DynValue* l, const DynValue* r);
void DynValue_AddVR(DynValue* result, const DynValue* l, double r);
void DynValue_AddVI(DynValue* result, const DynValue* l, int32_t r);
void DynValue_AddRV(DynValue* result, double l, const DynValue* r);
void DynValue_AddIV(DynValue* result, int32_t l, const DynValue* r);
void DynValue_SubVV(DynValue* result, const DynValue* l, const DynValue* r);
void DynValue_SubVI(DynValue* result, const DynValue* l, int32_t r);
void DynValue_SubRV(DynValue* result, double l, const DynValue* r);
void DynValue_SubIV(DynValue* result, int32_t l, const DynValue* r);
void DynValue_MulVV(DynValue* result, const DynValue* l, const DynValue* r);
void DynValue_MulVR(DynValue* result, const DynValue* l, double r);
void DynValue_MulVI(DynValue* result, const DynValue* l, int32_t r);
void DynValue_MulRV(DynValue* result, double l, const DynValue* r);
void DynValue_MulIV(DynValue* result, int32_t l, const DynValue* r);
void DynValue_DivVV(DynValue* result, const DynValue* l, const DynValue* r);
void DynValue_DivVR(DynValue* result, const DynValue* l, double r);
void DynValue_DivRV(DynValue* result, double l, const DynValue* r);

void DynValue_OperatorTypeError(const char* op, const DynValue* l, const DynValue* r);

// Must start as {nullptr, 0, 0}. capacity counts the terminator and length does not, so length + 1
// <= capacity once text is set. Whoever holds the builder releases text with MEM_FREE.
struct TextBuilder {
    char* text;
    int capacity;
    int length;
};
void TextBuilder_AppendValue(TextBuilder* builder, const DynValue* v);
