/*
 * Takes fields off a request in order, each at the buffer's current position. U64, F64 and Count
 * are built on U32 and so share its short mark, while Text sets the mark itself when the string
 * reader gives null.
 */
#include "net/debugger/DebugRequest.h"

#include <cstring>

#include "core/IBuffer.h"
#include "net/debugger/DebugWire.h"

int32_t DebugRequest::Left() const {
    const int32_t left = buffer->m_Size - buffer->m_Position;
    return left > 0 ? left : 0;
}

uint32_t DebugRequest::U32() {
    uint32_t value = 0;
    if (shortRead || Left() < 4 || buffer->ReadBlock(&value, 4, 1) != 4) {
        shortRead = true;
        return 0;
    }
    return value;
}

uint64_t DebugRequest::U64() {
    const uint64_t low = U32();
    const uint64_t high = U32();
    // The low word comes first, so the words 1 and 2 give 0x200000001.
    return shortRead ? 0 : low | high << 32;
}

double DebugRequest::F64() {
    const uint64_t bits = U64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

char* DebugRequest::Text() {
    if (shortRead) return nullptr;
    char* text = Debug_ReadString(buffer);
    if (text == nullptr) shortRead = true;
    return text;
}

int32_t DebugRequest::Count(int32_t itemSize) {
    const uint32_t n = U32();
    if (shortRead) return 0;
    // Dividing the bytes left avoids an overflowing product: with 20 bytes left and 8-byte items,
    // 2 passes and 3 does not.
    if (itemSize > 0 && n > static_cast<uint32_t>(Left() / itemSize)) {
        shortRead = true;
        return 0;
    }
    return n > static_cast<uint32_t>(INT32_MAX) ? 0 : static_cast<int32_t>(n);
}
