// Operations of a buffer on a range of bytes: copies with wrap-around on either side, fills,
// digests, base64 and the surface transfers. None of them uses or moves the position.
#include <algorithm>
#include <cstring>

#include "core/Base64.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "storage/Buffer.h"
#include "storage/BufferValues.h"
#include "storage/Digest.h"

namespace {
namespace KW_LOCAL {

int64_t ReduceOffset(int64_t offset, int64_t size) {
    offset %= size;
    if (offset < 0) offset += size;
    return offset;
}

void UpdateUsedSize(IBuffer* b, int64_t end) {
    int64_t used = std::max<int64_t>(end, b->m_UsedSize);
    b->m_UsedSize = static_cast<int32_t>(std::min<int64_t>(used, b->m_Size));
}

// The source side of a copy: the offset brought into range and, for a source that does not
// wrap, the count clipped to what follows the offset. A wrapping source is read round and round,
// as often as the count asks; it wraps only when the count runs past its end.
void PrepareSource(int64_t sourceLength, int64_t& sourceOffset, int64_t& n, bool& sourceWraps) {
    if (n < 0) n = sourceLength;
    if (sourceWraps) {
        sourceOffset = ReduceOffset(sourceOffset, sourceLength);
        if (sourceOffset + n <= sourceLength) sourceWraps = false;
    } else {
        if (sourceOffset < 0) sourceOffset = 0;
        if (sourceOffset >= sourceLength) sourceOffset = sourceLength - 1;
        n = std::min(n, sourceLength - sourceOffset);
    }
}

// Fills dest[0, n) with the source read from the offset on, going on at its start whenever it
// reaches its end. After the first lap the bytes repeat with the source's length as period, so
// what is written already is copied on, doubling each time: a count of many laps costs a few
// large copies, not one per lap.
void CopyLaps(uint8_t* dest, int64_t n, const uint8_t* source, int64_t sourceLength, int64_t sourceOffset) {
    int64_t written = std::min(n, sourceLength - sourceOffset);
    std::memmove(dest, source + sourceOffset, size_t(written));
    if (written < n) {
        const int64_t rest = std::min(n - written, sourceOffset);
        std::memmove(dest + written, source, size_t(rest));
        written += rest;
    }
    while (written < n) {
        const int64_t piece = std::min(written, n - written);
        std::memcpy(dest + written, dest, size_t(piece));
        written += piece;
    }
}

// The copy in pieces once both sides are prepared; the destination is a block of destLength
// bytes, and each stretch of it runs to its end at most. Of a count longer than a wrapping
// destination only the last destLength bytes stay (each lap writes over the one before), so
// only those are copied. `afterStretch` is told where each stretch ends. Answers the offset
// after the last byte, modulo the destination's length.
template <typename AfterStretch>
int64_t CopyPieces(uint8_t* dest, int64_t destLength, int64_t destOffset, const uint8_t* source,
                   int64_t sourceLength, int64_t sourceOffset, int64_t n, AfterStretch afterStretch) {
    if (n > destLength) {
        const int64_t overwritten = n - destLength;
        destOffset = (destOffset + overwritten) % destLength;
        sourceOffset = (sourceOffset + overwritten) % sourceLength;
        n = destLength;
    }
    while (n > 0) {
        const int64_t stretch = std::min(n, destLength - destOffset);
        CopyLaps(dest + destOffset, stretch, source, sourceLength, sourceOffset);
        afterStretch(destOffset + stretch);
        n -= stretch;
        destOffset = (destOffset + stretch) % destLength;
        sourceOffset = (sourceOffset + stretch) % sourceLength;
    }
    return destOffset;
}

// Hands the bytes of a range to a digest: from the offset to the end, then from the start,
// until the length is used up (only a wrap buffer goes round more than once).
template <typename Feed>
bool WalkDigestRange(const IBuffer* b, int32_t offset, int32_t length, Feed feed) {
    if (b->m_Size <= 0) return false;
    int64_t size = b->m_Size;
    int64_t at = offset;
    int64_t left = length < 0 ? size : length;
    if (b->m_Type == BUFFER_WRAP) {
        at = ReduceOffset(at, size);
    } else {
        at = std::clamp<int64_t>(at, 0, size - 1);
        left = std::min(left, size - at);
    }
    while (left > 0) {
        int64_t piece = std::min(left, size - at);
        feed(b->m_pData + at, static_cast<uint32_t>(piece));
        left -= piece;
        at = 0;
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

int32_t Buffer_CopyWrapped(IBuffer* dest, const uint8_t* source, int32_t sourceLength, int32_t sourceOffset,
                           int32_t count, int32_t destOffset, bool grow, bool destWraps, bool sourceWraps) {
    using namespace KW_LOCAL;
    if (dest == nullptr || source == nullptr || sourceLength < 1) return -1;
    int64_t n = count;
    int64_t srcOff = sourceOffset;
    PrepareSource(sourceLength, srcOff, n, sourceWraps);

    int64_t dstOff = destOffset;
    bool wrappingCopy = sourceWraps;
    if (!grow) {
        if (dest->m_Size < 1) return -1;
        if (destWraps) {
            dstOff = ReduceOffset(dstOff, dest->m_Size);
            if (dstOff + n > dest->m_Size) wrappingCopy = true;
        } else {
            if (dstOff < 0) dstOff = 0;
            if (dstOff >= dest->m_Size) return -1;
            n = std::min<int64_t>(n, dest->m_Size - dstOff);
        }
    } else {
        if (dstOff < 0) dstOff = 0;
        if (dstOff + n > INT32_MAX) return -1;
        if (dstOff + n > dest->m_Size) dest->Resize(static_cast<int32_t>(dstOff + n));
        if (dest->m_Size < 1) return -1;
    }

    if (!wrappingCopy) {
        if (n > 0) std::memmove(dest->m_pData + dstOff, source + srcOff, size_t(n));
        UpdateUsedSize(dest, dstOff + n);
        return static_cast<int32_t>(dstOff + n);
    }
    return static_cast<int32_t>(CopyPieces(dest->m_pData, dest->m_Size, dstOff, source, sourceLength, srcOff, n,
                                           [dest](int64_t end) { UpdateUsedSize(dest, end); }));
}

int32_t Buffer_CopyWrappedRaw(uint8_t* dest, int32_t destLength, const uint8_t* source, int32_t sourceLength,
                              int32_t sourceOffset, int32_t count, int32_t destOffset, bool destWraps,
                              bool sourceWraps) {
    using namespace KW_LOCAL;
    if (dest == nullptr || source == nullptr || destLength < 1 || sourceLength < 1) return -1;
    int64_t n = count;
    int64_t srcOff = sourceOffset;
    PrepareSource(sourceLength, srcOff, n, sourceWraps);

    int64_t dstOff = destOffset;
    bool wrappingCopy = sourceWraps;
    if (destWraps) {
        dstOff = ReduceOffset(dstOff, destLength);
        if (dstOff + n > destLength) wrappingCopy = true;
    } else {
        if (dstOff < 0) dstOff = 0;
        if (dstOff >= destLength) return -1;
        n = std::min<int64_t>(n, destLength - dstOff);
    }
    if (!wrappingCopy) {
        if (n > 0) std::memmove(dest + dstOff, source + srcOff, size_t(n));
        return static_cast<int32_t>(dstOff + n);
    }
    return static_cast<int32_t>(
        CopyPieces(dest, destLength, dstOff, source, sourceLength, srcOff, n, [](int64_t) {}));
}

void Buffer_Standard::Copy(int32_t sourceOffset, int32_t size, IBuffer* dest, int32_t destOffset) {
    if (dest == nullptr || m_pData == nullptr) return;
    const bool grow = dest->m_Type == BUFFER_GROW || dest->m_Size == 0;
    const bool destWraps = dest->m_Type == BUFFER_WRAP;
    const bool sourceWraps = m_Type == BUFFER_WRAP;
    if (dest == this) {
        // Growing the destination would free the source bytes under the copy: take them first.
        int32_t length = 0;
        uint8_t* copy = Buffer_CopyRange(this, 0, -1, &length);
        Buffer_CopyWrapped(dest, copy, length, sourceOffset, size, destOffset, grow, destWraps, sourceWraps);
        MEM_FREE(copy);
        return;
    }
    Buffer_CopyWrapped(dest, m_pData, m_Size, sourceOffset, size, destOffset, grow, destWraps, sourceWraps);
}

void Buffer_FillRange(IBuffer* b, int32_t offset, int32_t length, int32_t valueType, const DynValue* value,
                      int32_t pitch, bool zeroGaps) {
    if (b->m_Size <= 0 || b->m_pData == nullptr) return;
    if (valueType == BUFFER_F16 || valueType == BUFFER_U64) return;
    BufferEncodedValue encoded;
    if (!Buffer_EncodeValue(valueType, value, &encoded)) return;
    int64_t valueLength = encoded.length;
    if (pitch > 0 && valueLength > pitch) valueLength = pitch;
    if (valueLength <= 0) return;

    const int64_t size = b->m_Size;
    const bool wraps = b->m_Type == BUFFER_WRAP;
    int64_t start = offset;
    int64_t total = length < 0 ? size : length;
    if (wraps) {
        start = KW_LOCAL::ReduceOffset(start, size);
    } else {
        if (start < 0 || start >= size) return;
        total = std::min(total, size - start);
    }
    if (total < 1) return;

    // Lays n bytes at the block offset at (wrapping on a wrap buffer): the value's bytes or
    // zeros; answers the block offset after them.
    auto lay = [&](int64_t at, int64_t n, const uint8_t* bytes, bool zero) {
        int64_t done = 0;
        while (done < n) {
            int64_t piece = std::min(n - done, size - at);
            if (bytes != nullptr) {
                std::memcpy(b->m_pData + at, bytes + done, size_t(piece));
            } else if (zero) {
                std::memset(b->m_pData + at, 0, size_t(piece));
            }
            KW_LOCAL::UpdateUsedSize(b, at + piece);
            done += piece;
            at += piece;
            if (at >= size) at = 0;
        }
        return at;
    };

    const int64_t align = b->m_Alignment;
    int64_t at = start;
    int64_t walked = 0;
    while (walked < total) {
        int64_t gap = 0;
        if (pitch <= 0) {
            int64_t next = (at + align - 1) & ~(align - 1);
            if (next > size) next = size;  // the next copy starts at the block's start
            gap = next - at;
        }
        if (gap > 0) {
            gap = std::min(gap, total - walked);
            at = lay(at, gap, nullptr, zeroGaps);
            walked += gap;
            continue;
        }
        if (total - walked < valueLength) {
            // Too little room for one more copy: the rest is a gap.
            at = lay(at, total - walked, nullptr, zeroGaps);
            break;
        }
        at = lay(at, valueLength, encoded.data, false);
        walked += valueLength;
        if (pitch > 0 && pitch > valueLength) {
            gap = std::min<int64_t>(pitch - valueLength, total - walked);
            at = lay(at, gap, nullptr, zeroGaps);
            walked += gap;
        }
    }
}

void Buffer_Standard::Fill(int32_t offset, int32_t valueType, const DynValue* value, int32_t size, bool ignoreAlignment) {
    int32_t pitch = -1;
    if (ignoreAlignment) {
        pitch = Buffer_SizeOfType(valueType);
        if (pitch == 0) pitch = -1;
    }
    Buffer_FillRange(this, offset, size, valueType, value, pitch, true);
}

char* Buffer_Standard::MD5(int32_t offset, int32_t size) {
    MD5Context context;
    MD5_Init(&context);
    if (!KW_LOCAL::WalkDigestRange(this, offset, size, [&](const uint8_t* p, uint32_t n) { MD5_Update(&context, p, n); })) {
        return nullptr;
    }
    MD5_Final(&context);
    char* text = static_cast<char*>(MEM_ALLOC(MD5_TEXT_SIZE));
    MD5_ToText(&context, text);
    return text;
}

char* Buffer_Standard::SHA1(int32_t offset, int32_t size) {
    SHA1Context context;
    SHA1_Reset(&context);
    if (!KW_LOCAL::WalkDigestRange(this, offset, size, [&](const uint8_t* p, uint32_t n) { SHA1_Input(&context, p, n); })) {
        return nullptr;
    }
    char* text = static_cast<char*>(MEM_ALLOC(SHA1_TEXT_SIZE));
    if (SHA1_Result(&context) == 0) {
        text[0] = 0;
        return text;
    }
    SHA1_ToText(&context, text);
    return text;
}

uint8_t* Buffer_CopyRange(const IBuffer* b, int32_t offset, int32_t length, int32_t* outLength) {
    *outLength = 0;
    if (b->m_Size <= 0 || b->m_pData == nullptr) return nullptr;
    int64_t at = std::clamp<int64_t>(offset, 0, b->m_Size - 1);
    int64_t n = length < 0 ? b->m_Size : length;
    n = std::min<int64_t>(n, b->m_Size - at);
    if (n <= 0) return nullptr;
    uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(size_t(n)));
    std::memcpy(block, b->m_pData + at, size_t(n));
    *outLength = static_cast<int32_t>(n);
    return block;
}

char* Buffer_Standard::Base64Encode(int32_t offset, int32_t size) {
    int32_t length = 0;
    uint8_t* bytes = Buffer_CopyRange(this, offset, size, &length);
    // Room for every group of four characters, the padding and the terminator.
    size_t capacity = std::max<size_t>(size_t(length) * 4 / 3 + 4, (size_t(length) + 2) / 3 * 4 + 1);
    char* text = static_cast<char*>(MEM_ALLOC(capacity));
    if (length > 0) Base64_Encode(bytes, length, text);
    MEM_FREE(bytes);
    return text;
}

bool Buffer_Standard::Base64Decode(const char* text, int32_t offset, int32_t size) {
    if (text == nullptr) return false;
    size_t textLength = std::strlen(text);
    if (textLength > size_t(INT32_MAX) / 3) return false;
    int32_t blockLength = static_cast<int32_t>(textLength * 3 / 4 + 4);
    uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC(size_t(blockLength)));
    Base64_Decode(text, blockLength, block, false);
    Buffer_LoadBlock(this, block, blockLength, 0, size, offset);
    MEM_FREE(block);
    return true;
}

bool Buffer_LoadBlock(IBuffer* b, const uint8_t* bytes, int32_t length, int32_t sourceOffset, int32_t count,
                      int32_t destOffset) {
    if (bytes == nullptr) return false;
    const bool grow = b->m_Type == BUFFER_GROW || b->m_Size == 0;
    Buffer_CopyWrapped(b, bytes, length, sourceOffset, count, destOffset, grow, b->m_Type == BUFFER_WRAP, false);
    return true;
}

BufferSurfaceHooks& Buffer_SurfaceHooks() {
    static BufferSurfaceHooks hooks;
    return hooks;
}

// Row r of the surface goes to offset + r x (4 x width + gap); nothing happens unless every
// row lies inside the buffer. The mode has no effect.
bool Buffer_Standard::GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t modulo) {
    const BufferSurfaceHooks& hooks = Buffer_SurfaceHooks();
    if (hooks.size == nullptr || hooks.read == nullptr) {
        Runtime_Error("IBuffer::GetSurface: surfaces are not available in this build");
        return false;
    }
    int32_t width = 0, height = 0;
    if (!hooks.size(surface, &width, &height) || width < 1 || height < 1 || m_pData == nullptr) return false;
    const int64_t rowBytes = int64_t{4} * width;
    const int64_t stride = rowBytes + modulo;
    const int64_t firstRow = offset, lastRow = offset + (int64_t{height} - 1) * stride;
    if (std::min(firstRow, lastRow) < 0 || std::max(firstRow, lastRow) + rowBytes > m_Size) return false;
    uint8_t* block = hooks.read(surface);
    if (block == nullptr) return false;
    for (int64_t row = 0; row < height; ++row) {
        std::memcpy(m_pData + offset + row * stride, block + row * rowBytes, static_cast<size_t>(rowBytes));
    }
    MEM_FREE(block);
    return true;
}

// The width x height x 4 bytes from the offset go over the whole surface as one block of rows
// from the top; nothing happens unless they lie inside the buffer.
bool Buffer_Standard::SetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t modulo) {
    const BufferSurfaceHooks& hooks = Buffer_SurfaceHooks();
    if (hooks.size == nullptr || hooks.write == nullptr) {
        Runtime_Error("IBuffer::SetSurface: surfaces are not available in this build");
        return false;
    }
    int32_t width = 0, height = 0;
    if (!hooks.size(surface, &width, &height) || width < 1 || height < 1 || m_pData == nullptr) return false;
    if (offset < 0 || offset + int64_t{4} * width * height > m_Size) return false;
    hooks.write(surface, m_pData + offset);
    return true;
}
