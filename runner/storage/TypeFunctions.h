// Kind tests, array built-ins and conversions of the maths family.
#pragma once
#include "storage/MathFunctions.h"

// Kinds that only the kind tests name.
constexpr uint32_t VALUE_VEC3 = 4;
constexpr uint32_t VALUE_VEC4 = 8;
constexpr uint32_t VALUE_MATRIX = 9;

// A new memory-manager text holding the value's text form; the caller frees it.
char* DynValue_ToNewText(const DynValue* value);

KW_MATH_HANDLER(F_IsBool);
KW_MATH_HANDLER(F_IsReal);
KW_MATH_HANDLER(F_IsString);
KW_MATH_HANDLER(F_IsArray);
KW_MATH_HANDLER(F_IsUndefined);
KW_MATH_HANDLER(F_IsInt32);
KW_MATH_HANDLER(F_IsInt64);
KW_MATH_HANDLER(F_IsPtr);
KW_MATH_HANDLER(F_IsVec3);
KW_MATH_HANDLER(F_IsVec4);
KW_MATH_HANDLER(F_IsMatrix);
KW_MATH_HANDLER(F_ArrayLength1D);
KW_MATH_HANDLER(F_ArrayLength2D);
KW_MATH_HANDLER(F_ArrayHeight2D);
KW_MATH_HANDLER(F_ArrayGet);
KW_MATH_HANDLER(F_ArraySet);
KW_MATH_HANDLER(F_ArraySetPre);
KW_MATH_HANDLER(F_ArraySetPost);
KW_MATH_HANDLER(F_ArrayGet2D);
KW_MATH_HANDLER(F_ArraySet2D);
KW_MATH_HANDLER(F_ArraySet2DPre);
KW_MATH_HANDLER(F_ArraySet2DPost);
KW_MATH_HANDLER(F_Real);
KW_MATH_HANDLER(F_String);
KW_MATH_HANDLER(F_Int64);
KW_MATH_HANDLER(F_Ptr);
KW_MATH_HANDLER(F_StringFormat);
