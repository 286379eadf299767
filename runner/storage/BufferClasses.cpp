// The two concrete buffer classes. The fast buffer moves single unsigned bytes only: a type
// check, a bounds check and one byte, nothing else.
#include "storage/Buffer.h"
#include "storage/BufferValues.h"

// Gives the byte-only buffer its typed operations and defines both destructors. Write and Read
// work at m_Position and advance it only on success, while Peek and Poke take an offset and leave
// the position alone. A wrong type or a place outside the buffer touches no byte.
Buffer_Standard::~Buffer_Standard() = default;

Buffer_Fast::~Buffer_Fast() = default;

int Buffer_Fast::Write(int32_t valueType, const DynValue* value) {
    if (valueType != BUFFER_U8) return BUFFER_ERR_FAST_TYPE;
    if (m_Position < 0 || m_Position >= m_Size) return BUFFER_ERR_NO_ROOM;
    // Only the low eight bits are kept, so 258 is stored as 2.
    m_pData[m_Position++] = static_cast<uint8_t>(Buffer_TruncToInt32(value->real));
    return BUFFER_OK;
}

int Buffer_Fast::Read(int32_t valueType, DynValue* result) {
    Buffer_SetRealResult(result, 0.0);
    if (valueType != BUFFER_U8) return BUFFER_ERR_FAST_TYPE;
    if (m_Position < 0 || m_Position >= m_Size) return BUFFER_ERR_NO_ROOM;
    result->real = m_pData[m_Position++];
    return BUFFER_OK;
}

void Buffer_Fast::Peek(int32_t offset, int32_t valueType, DynValue* result) {
    // Set first, so that a refused peek leaves 0.
    Buffer_SetRealResult(result, 0.0);
    if (valueType == BUFFER_U8 && offset >= 0 && offset < m_Size) result->real = m_pData[offset];
}

void Buffer_Fast::Poke(int32_t offset, int32_t valueType, const DynValue* value) {
    if (valueType == BUFFER_U8 && offset >= 0 && offset < m_Size) {
        m_pData[offset] = static_cast<uint8_t>(Buffer_TruncToInt32(value->real));
    }
}
