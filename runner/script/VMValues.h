// Value copies and frees on the interpreter's hot paths: numbers and bools hold no reference,
// so they are copied and dropped without a call; every other kind goes through the core.
// Stack entries are read and written as two 8-byte halves: an entry the previous instruction
// wrote in parts is then forwarded from the store buffer rather than waited for.
#pragma once
#include <cstring>

#include "core/DynValue.h"

static_assert(VALUE_STRING == 1 && VALUE_ARRAY == 2 && VALUE_PTR == 3, "the kinds DynValue_Free has work for");

// True for the kinds a bitwise copy duplicates exactly as DynValue_Assign does (real, int64,
// bool: no reference, all 16 bytes kept).
inline bool VM_IsPlainNumber(const DynValue& value) {
    const uint32_t kind = value.Kind();
    return kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_INT64;
}

// The same, with references to script objects: an object value keeps no count, so its copy is
// its 16 bytes, as DynValue_Assign makes it.
inline bool VM_CopiesBitwise(const DynValue& value) {
    return VM_IsPlainNumber(value) || value.Kind() == VALUE_OBJECT;
}

[[gnu::always_inline]] inline DynValue VM_LoadEntry(const void* at) {
    uint64_t payload, tail;
    std::memcpy(&payload, at, 8);
    std::memcpy(&tail, static_cast<const uint8_t*>(at) + 8, 8);
    DynValue value;
    value.bits = payload;
    value.flags = static_cast<uint32_t>(tail);
    value.kind = static_cast<uint32_t>(tail >> 32);
    return value;
}

[[gnu::always_inline]] inline void VM_StoreEntry(void* at, const DynValue& value) {
    const uint64_t payload = value.bits;
    const uint64_t tail = static_cast<uint64_t>(value.kind) << 32 | value.flags;
    std::memcpy(at, &payload, 8);
    std::memcpy(static_cast<uint8_t*>(at) + 8, &tail, 8);
}

// DynValue_Free without the call for the kinds that hold nothing (all but strings, arrays and
// pointers), nor for a text (not a marked one) that another value still holds, which only
// loses the reference.
inline void VM_FreeValue(DynValue* value) {
    if (value->Kind() - 1u >= 3u) return;
    if (value->kind == VALUE_STRING && value->str && value->str->refCount > 1) {
        --value->str->refCount;
        value->str = nullptr;
        return;
    }
    DynValue_Free(value);
}

// Writes a copy of the value (its own reference) to a stack entry holding nothing.
inline void VM_CopyToEntry(uint8_t* entry, const DynValue* value) {
    if (VM_CopiesBitwise(*value)) {
        VM_StoreEntry(entry, VM_LoadEntry(value));
        return;
    }
    DynValue copy;
    DynValue_SetUndefinedRaw(&copy);
    DynValue_Assign(&copy, value);
    VM_StoreEntry(entry, copy);
}
