// Bounds-checked reading of the loaded data file. Every offset in the file counts from its
// first byte; nothing is read before it has been checked against the file (and, for lists,
// against the chunk that holds them).
#pragma once
#include <cstdint>
#include <cstring>

struct DataFileView {
    uint8_t* base = nullptr;
    uint64_t size = 0;

    // True when [offset, offset + length) lies inside the file.
    bool Has(uint64_t offset, uint64_t length) const {
        return offset <= size && length <= size - offset;
    }
    // Unchecked reads: the caller has checked the range.
    uint32_t U32(uint64_t offset) const {
        uint32_t v;
        std::memcpy(&v, base + offset, 4);
        return v;
    }
    int32_t I32(uint64_t offset) const { return static_cast<int32_t>(U32(offset)); }
    float F32(uint64_t offset) const {
        float v;
        std::memcpy(&v, base + offset, 4);
        return v;
    }
    void PutU32(uint64_t offset, uint32_t v) const { std::memcpy(base + offset, &v, 4); }

    bool ReadU32(uint64_t offset, uint32_t* out) const {
        if (!Has(offset, 4)) return false;
        *out = U32(offset);
        return true;
    }
    // A text reference: the first character of a text stored as u32 length, the bytes and a
    // terminating 0. Answers null when any of it lies outside the file or the 0 is missing.
    const char* Text(uint32_t reference) const {
        if (reference < 4 || !Has(reference - 4, 4)) return nullptr;
        const uint32_t length = U32(reference - 4);
        if (!Has(reference, static_cast<uint64_t>(length) + 1)) return nullptr;
        if (base[reference + length] != 0) return nullptr;
        return reinterpret_cast<const char*>(base + reference);
    }
};

// A chunk's body inside the file.
struct DataChunk {
    uint32_t offset = 0;  // of the body
    uint32_t length = 0;

    bool Contains(uint64_t offset_, uint64_t length_) const {
        return offset_ >= offset && offset_ <= static_cast<uint64_t>(offset) + length &&
               length_ <= static_cast<uint64_t>(offset) + length - offset_;
    }
};

// The count of the list that starts a chunk; false when the chunk cannot hold the count word or
// the entries it announces (the count is then 0).
inline bool ChunkListCount(const DataFileView& view, const DataChunk& chunk, uint32_t* count) {
    *count = 0;
    if (chunk.length < 4) return false;
    *count = view.U32(chunk.offset);
    if ((chunk.length - 4) / 4 < *count) return false;
    return true;
}
