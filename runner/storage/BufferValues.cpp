/*
 * Converts script values to the little-endian bytes of the buffer value types and back. Encoding
 * fills a BufferEncodedValue whose data pointer leads either to its own eight bytes or to the text
 * of the script value. Decoding turns bytes into a real and stores it through
 * Buffer_SetRealResult, which first releases what the result held. No state is kept between calls.
 */
#include "storage/BufferValues.h"

#include <bit>
#include <cstring>

#include "storage/Buffer.h"

static_assert(std::endian::native == std::endian::little, "buffer values are stored little-endian");

// Gives 0 for the text types, whose length depends on the value, and for unknown numbers.
int32_t Buffer_SizeOfType(int32_t valueType) {
    switch (valueType) {
        case BUFFER_U8:
        case BUFFER_S8:
        case BUFFER_BOOL:
            return 1;
        case BUFFER_U16:
        case BUFFER_S16:
        case BUFFER_F16:
            return 2;
        case BUFFER_U32:
        case BUFFER_S32:
        case BUFFER_F32:
            return 4;
        case BUFFER_F64:
        case BUFFER_U64:
            return 8;
        default:
            return 0;
    }
}

bool Buffer_EncodeValue(int32_t valueType, const DynValue* value, BufferEncodedValue* out) {
    // For the number types data points into this very struct, so a copy of the struct would still
    // point at the bytes of the first one.
    out->data = out->bytes;
    out->length = 0;
    const double real = value->real;
    switch (valueType) {
        case BUFFER_U8:
        case BUFFER_S8:
            // Signed and unsigned share this path because the cast keeps the low 8 bits: 300
            // stores 44, and -1 stores 255.
            out->bytes[0] = static_cast<uint8_t>(Buffer_TruncToInt32(real));
            out->length = 1;
            return true;
        case BUFFER_U16:
        case BUFFER_S16: {
            uint16_t v = static_cast<uint16_t>(Buffer_TruncToInt32(real));
            std::memcpy(out->bytes, &v, 2);
            out->length = 2;
            return true;
        }
        case BUFFER_U32: {
            // Goes through 64 bits so that the upper half of the range survives: 4294967295 stores
            // four 0xFF bytes, where the 32-bit conversion would give INT32_MIN.
            uint32_t v = static_cast<uint32_t>(Buffer_TruncToInt64(real));
            std::memcpy(out->bytes, &v, 4);
            out->length = 4;
            return true;
        }
        case BUFFER_S32: {
            int32_t v = Buffer_TruncToInt32(real);
            std::memcpy(out->bytes, &v, 4);
            out->length = 4;
            return true;
        }
        case BUFFER_F32: {
            float v = static_cast<float>(real);
            std::memcpy(out->bytes, &v, 4);
            out->length = 4;
            return true;
        }
        case BUFFER_F64:
        case BUFFER_U64:
            std::memcpy(out->bytes, &value->bits, 8);
            out->length = 8;
            return true;
        case BUFFER_BOOL:
            // 0.5 itself, negative numbers and NaN all store 0.
            out->bytes[0] = real > 0.5 ? 1 : 0;
            out->length = 1;
            return true;
        case BUFFER_STRING:
        case BUFFER_TEXT: {
            const char* text = DynValue_GetText(value);
            if (text == nullptr) return false;
            // BUFFER_STRING counts the closing zero byte and BUFFER_TEXT does not: "abc" has
            // length 4 or 3.
            size_t n = std::strlen(text) + (valueType == BUFFER_STRING ? 1 : 0);
            if (n > size_t(INT32_MAX)) return false;
            // The text is borrowed, not copied, so the value must keep it until the bytes have
            // been used.
            out->data = reinterpret_cast<const uint8_t*>(text);
            out->length = static_cast<int32_t>(n);
            return true;
        }
        default:
            return false;
    }
}

bool Buffer_DecodeValue(int32_t valueType, const uint8_t* bytes, DynValue* result) {
    double d;
    switch (valueType) {
        case BUFFER_U8:
        case BUFFER_BOOL:
            d = bytes[0];
            break;
        case BUFFER_S8:
            d = static_cast<int8_t>(bytes[0]);
            break;
        case BUFFER_U16: {
            uint16_t v;
            std::memcpy(&v, bytes, 2);
            d = v;
            break;
        }
        case BUFFER_S16: {
            int16_t v;
            std::memcpy(&v, bytes, 2);
            d = v;
            break;
        }
        case BUFFER_U32: {
            uint32_t v;
            std::memcpy(&v, bytes, 4);
            d = v;
            break;
        }
        case BUFFER_S32: {
            int32_t v;
            std::memcpy(&v, bytes, 4);
            d = v;
            break;
        }
        case BUFFER_F32: {
            float v;
            std::memcpy(&v, bytes, 4);
            d = v;
            break;
        }
        case BUFFER_F64:
        case BUFFER_U64: {
            // Must come before the copy: it releases the old content and sets the kind, but it
            // also writes 0.0, which would wipe out bits already loaded.
            Buffer_SetRealResult(result, 0.0);
            std::memcpy(&result->bits, bytes, 8);
            return true;
        }
        default:
            return false;
    }
    Buffer_SetRealResult(result, d);
    return true;
}

int32_t Buffer_NormaliseAlignment(int32_t requested) {
    // Only the low nine bits of the request count. The loop rounds them up to a power of two: 0
    // gives 1, 5 gives 8, 300 gives 512.
    int32_t low = requested & 511;
    int32_t alignment = 1;
    while (alignment < low) alignment <<= 1;
    return alignment;
}
