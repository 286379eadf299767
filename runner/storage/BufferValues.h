// Encoding and decoding of buffer value types, shared by the buffer operations.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

// A value ready to store: either up to 8 bytes held here, or a text held by the value.
struct BufferEncodedValue {
    uint8_t bytes[8];
    const uint8_t* data;  // points at bytes or at the value's text
    int32_t length;
};

// False for types 7, 0 and above 13, and for a text type whose value holds no text.
bool Buffer_EncodeValue(int32_t valueType, const DynValue* value, BufferEncodedValue* out);

// Makes the result the value the bytes hold; false (result untouched) for types it does not
// decode (7, the texts, and numbers outside 1..13).
bool Buffer_DecodeValue(int32_t valueType, const uint8_t* bytes, DynValue* result);

// The result becomes the real d, after what it held is released.
inline void Buffer_SetRealResult(DynValue* result, double d) {
    const uint32_t kind = result->kind & KIND_MASK;
    if (kind == VALUE_STRING || kind == VALUE_ARRAY || kind == VALUE_PTR) DynValue_Free(result);
    result->real = d;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

// Conversions toward zero; out-of-range values and NaN give the most negative value.
inline int32_t Buffer_TruncToInt32(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}
inline int64_t Buffer_TruncToInt64(double d) {
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(d);
}
