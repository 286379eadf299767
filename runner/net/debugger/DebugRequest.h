// A debugger request read field by field from the buffer that wraps it. Requests come from
// outside: a read past the end gives 0 and marks the request short, and every later read gives
// 0 too, so a command never reads bytes the packet does not hold.
#pragma once
#include <cstdint>

class IBuffer;

struct DebugRequest {
    IBuffer* buffer = nullptr;
    bool shortRead = false;

    // Bytes not yet read.
    int32_t Left() const;
    uint32_t U32();
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t U64();
    double F64();
    // A debugger text (u32 length, then that many bytes) as a new memory-manager block ending
    // in a zero, which the caller frees; null, and the request short, when it ends first.
    char* Text();
    // The count of a list whose items take at least itemSize bytes each: 0, and the request
    // short, when the bytes left cannot hold that many.
    int32_t Count(int32_t itemSize);
};
