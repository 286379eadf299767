/*
 * Turns numbers, texts, byte blocks and script values into bytes at the reply's position, and
 * reads texts back from a request. The number writers share one template that puts out a value's
 * own bytes, so the byte order is that of the machine. The other writers are built on them, and a
 * count slot works because they all write at the current position.
 */
#include "net/debugger/DebugWire.h"

#include <cstring>

#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "net/debugger/DebugReferences.h"

namespace {
namespace KW_LOCAL {

template <typename T>
void WriteRaw(IBuffer* buffer, T value) {
    buffer->WriteBlock(&value, sizeof(T), 1);
}

}  // namespace KW_LOCAL
}  // namespace

void Debug_WriteByte(IBuffer* buffer, uint8_t value) { KW_LOCAL::WriteRaw(buffer, value); }
void Debug_WriteU32(IBuffer* buffer, uint32_t value) { KW_LOCAL::WriteRaw(buffer, value); }
void Debug_WriteS32(IBuffer* buffer, int32_t value) { KW_LOCAL::WriteRaw(buffer, value); }
void Debug_WriteF32(IBuffer* buffer, float value) { KW_LOCAL::WriteRaw(buffer, value); }
void Debug_WriteF64(IBuffer* buffer, double value) { KW_LOCAL::WriteRaw(buffer, value); }
void Debug_WriteU64(IBuffer* buffer, uint64_t value) { KW_LOCAL::WriteRaw(buffer, value); }

void Debug_WriteText(IBuffer* buffer, const char* text) {
    if (!text) text = "<null>";
    // The zero is counted: "ab" goes out as length 3 and three bytes, and a null text as length 7.
    const size_t length = std::strlen(text) + 1;
    Debug_WriteU32(buffer, static_cast<uint32_t>(length));
    buffer->WriteBlock(text, 1, static_cast<int32_t>(length));
}

void Debug_WriteBytes(IBuffer* buffer, const uint8_t* bytes, int32_t length) {
    if (!bytes || length < 0) length = 0;
    Debug_WriteU32(buffer, static_cast<uint32_t>(length));
    if (length == 0) return;
    buffer->WriteBlock(bytes, 1, length);
    static const uint8_t zeros[4] = {};
    // A length of 5 gives 4 - 1 = 3 zeros. The outer remainder turns the 4 that a length of 8
    // would give into 0. The length sent above does not count this padding.
    const int32_t padding = (4 - length % 4) % 4;
    if (padding) buffer->WriteBlock(zeros, 1, padding);
}

void Debug_WriteValue(IBuffer* buffer, const DynValue* value) {
    Debug_WriteU32(buffer, value->kind);
    // Only the choice of payload drops the top four bits; the word sent above keeps them.
    switch (value->kind & 0x0FFFFFFFu) {
    case VALUE_REAL:
    // A bool is held in the same double field as a real.
    case VALUE_BOOL: Debug_WriteF64(buffer, value->real); break;
    case VALUE_STRING: Debug_WriteText(buffer, value->str ? value->str->text : nullptr); break;
    case VALUE_ARRAY: Debug_WriteU64(buffer, DebugRef_OfArray(value->arr)); break;
    case VALUE_PTR: Debug_WriteU64(buffer, DebugRef_OfPointer(value->ptr)); break;
    case VALUE_OBJECT: Debug_WriteU64(buffer, DebugRef_OfObject(value->obj)); break;
    case VALUE_INT32: Debug_WriteS32(buffer, value->i32); break;
    case VALUE_INT64: Debug_WriteU64(buffer, static_cast<uint64_t>(value->i64)); break;
    default: break;
    }
}

DebugCountSlot Debug_ReserveCount(IBuffer* buffer) {
    DebugCountSlot slot{buffer->m_Position};
    Debug_WriteU32(buffer, 0);
    return slot;
}

void Debug_FillCount(IBuffer* buffer, DebugCountSlot slot, uint32_t count) {
    // The end is noted before seeking back, or the next write would land on the entries after the
    // slot.
    const int32_t end = buffer->m_Position;
    buffer->Seek(0, slot.position);
    Debug_WriteU32(buffer, count);
    buffer->Seek(0, end);
}

char* Debug_ReadString(IBuffer* request) {
    uint32_t length = 0;
    if (request->ReadBlock(&length, 4, 1) != 4) return nullptr;
    // Tested before allocating, so a huge length in a short request fails here instead of asking
    // for that much memory.
    if (length > static_cast<uint32_t>(request->m_Size - request->m_Position)) return nullptr;
    char* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(length) + 1));
    // An empty text skips the read and gets only its zero.
    if (length && request->ReadBlock(text, 1, static_cast<int32_t>(length)) != static_cast<int32_t>(length)) {
        // The caller gets only null, so the block has to be freed here.
        MEM_FREE(text);
        return nullptr;
    }
    text[length] = 0;
    return text;
}
