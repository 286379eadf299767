// Small helpers shared by the buffer tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/DynValue.h"
#include "storage/Buffer.h"

// Builds script values for a test and moves them through a buffer's typed Write, Read and Peek, or
// copies raw bytes directly to and from the buffer's memory. TextValue and ResultValue free their
// value at scope end, so a test that returns early from a failed ASSERT still releases them.
inline DynValue RealValue(double d) { return DynValue_Real(d); }

// A string value that frees itself.
struct TextValue {
    DynValue value;
    explicit TextValue(const char* text) { DynValue_InitString(&value, text); }
    ~TextValue() { DynValue_Free(&value); }
    // A copy would hold the same string, and both destructors would free it.
    TextValue(const TextValue&) = delete;
    TextValue& operator=(const TextValue&) = delete;
};

// A value slot for results, freed at the end of the scope.
struct ResultValue {
    DynValue value = DynValue_Undefined();
    ~ResultValue() { DynValue_Free(&value); }
    double Real() const { return value.real; }
    std::string Text() const {
        const char* t = DynValue_GetText(&value);
        return t ? t : "<no text>";
    }
};

// A negative count runs to m_Size, not to the used size: from 2 in an 8-byte buffer gives 6 bytes.
// The caller keeps the range inside the buffer.
inline std::vector<uint8_t> BufferBytes(const IBuffer& b, int32_t from = 0, int32_t count = -1) {
    if (count < 0) count = b.m_Size - from;
    return std::vector<uint8_t>(b.m_pData + from, b.m_pData + from + count);
}

inline void SetBytes(IBuffer& b, const std::vector<uint8_t>& bytes, int32_t at = 0) {
    std::memcpy(b.m_pData + at, bytes.data(), bytes.size());
}

inline int WriteReal(IBuffer& b, int32_t type, double d) {
    DynValue v = RealValue(d);
    return b.Write(type, &v);
}

struct ReadOutcome {
    int code;
    double value;
};

inline ReadOutcome ReadReal(IBuffer& b, int32_t type) {
    ResultValue r;
    int code = b.Read(type, &r.value);
    return {code, r.value.real};
}

inline double PeekReal(IBuffer& b, int32_t offset, int32_t type) {
    ResultValue r;
    b.Peek(offset, type, &r.value);
    return r.value.real;
}
