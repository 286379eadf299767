// The debugger's wire encodings, written at a reply buffer's position: little-endian numbers,
// texts as u32 length (the terminating zero counted) and the bytes with their zero, values as
// their kind word and a payload, byte blocks padded to 4 bytes, and counts known only at the
// end, reserved first and filled in afterwards.
#pragma once
#include <cstdint>

#include "core/DynValue.h"

class IBuffer;

void Debug_WriteByte(IBuffer* buffer, uint8_t value);
void Debug_WriteU32(IBuffer* buffer, uint32_t value);
void Debug_WriteS32(IBuffer* buffer, int32_t value);
void Debug_WriteF32(IBuffer* buffer, float value);
void Debug_WriteF64(IBuffer* buffer, double value);
void Debug_WriteU64(IBuffer* buffer, uint64_t value);

// A debugger text; a missing text is sent as "<null>". Installed as the core's
// Debug_WriteString.
void Debug_WriteText(IBuffer* buffer, const char* text);

// u32 length n, the n bytes, then zero bytes up to the next multiple of 4.
void Debug_WriteBytes(IBuffer* buffer, const uint8_t* bytes, int32_t length);

// The debugger's form of a value: the whole kind word, then by the kind (flag bits masked
// off) an f64 (real, bool), a text (string), a reference (array, pointer, object: opaque
// numbers from the reference table, never addresses), an s32 (int32), a u64 (int64), or
// nothing (undefined, null, unset and the rest).
void Debug_WriteValue(IBuffer* buffer, const DynValue* value);

// A u32 reserved for a count written after the entries it counts.
struct DebugCountSlot {
    int32_t position;
};
DebugCountSlot Debug_ReserveCount(IBuffer* buffer);
// Writes the count into its slot and returns the position to the end.
void Debug_FillCount(IBuffer* buffer, DebugCountSlot slot, uint32_t count);

// A debugger text sent by the debugger (u32 length L, then L bytes) as a new memory-manager
// block of L + 1 bytes ending in a zero (the caller frees it); null when the request ends
// before the text does. An empty text (L = 0) gives an empty block.
char* Debug_ReadString(IBuffer* request);
