// The byte buffer: typed writes and reads at a position under the buffer type's end rule,
// peek and poke at offsets, seeking, resizing and the block and text operations.
#include "core/IBuffer.h"

#include <algorithm>
#include <cstring>

#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "storage/LoadSave.h"
#include "storage/Buffer.h"
#include "storage/BufferValues.h"

namespace {
namespace KW_LOCAL {

// Positions are worked out in 64 bits and stored in 32; saturating here keeps a huge sum from
// turning into a negative position.
int32_t ClampToInt32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The used size only rises here and never passes the size: with size 10 and used size 6, an end of
// 12 gives 10 and an end of 4 leaves 6.
void UpdateUsedSize(IBuffer* b, int64_t end) {
    int64_t used = std::max<int64_t>(end, b->m_UsedSize);
    b->m_UsedSize = static_cast<int32_t>(std::min<int64_t>(used, b->m_Size));
}

// Moves the position to the next aligned place; a wrap buffer then brings it back inside,
// keeping the alignment in step with the whole stream of bytes around the ring.
void AlignPosition(IBuffer* b) {
    const int64_t align = b->m_Alignment;
    int64_t p = b->m_Position;
    // The mask works only for a power-of-two alignment. With alignment 4, phase 0 and position 5,
    // (5 + 3) & ~3 gives 8. The phase is added before rounding and taken off after, so it is the
    // place in the whole stream that gets aligned, not the place in the block.
    p = ((b->m_WrapPhase + p + align - 1) & ~(align - 1)) - b->m_WrapPhase;
    if (b->m_Type == BUFFER_WRAP && b->m_Size > 0 && p >= b->m_Size) {
        int64_t turns = p / b->m_Size;
        p -= turns * b->m_Size;
        // With size 10, alignment 4 and phase 0, a position of 12 becomes 2 and the phase becomes
        // 2; their sum of 4 is a multiple of 4, as 12 was. Both factors are reduced first, which
        // keeps the product small.
        b->m_WrapPhase = static_cast<int32_t>((b->m_WrapPhase + (turns % align) * (b->m_Size % align)) % align);
    }
    b->m_Position = ClampToInt32(p);
}

// One step of the position on a wrap buffer.
inline void AdvanceWrapped(IBuffer* b) {
    // Passing the end adds one whole size to the phase, the single-turn case of the rule in
    // AlignPosition.
    if (++b->m_Position >= b->m_Size) {
        b->m_Position = 0;
        b->m_WrapPhase = (b->m_WrapPhase + b->m_Size) % b->m_Alignment;
    }
}

// Brings an offset into 0 .. size - 1 (size above 0).
int64_t ReduceOffset(int64_t offset, int64_t size) {
    // In C++ the remainder takes the sign of the dividend, so -3 with size 10 gives -3 first and 7
    // after the correction.
    offset %= size;
    if (offset < 0) offset += size;
    return offset;
}

// A new raw block, zeroed when asked, with room for `room` bytes from its first aligned
// address; the size becomes `size` (no more than the room). The old block is the caller's to
// copy and free.
void AllocateBlock(IBuffer* b, int32_t size, int64_t room, bool zeroed) {
    if (size < 0) size = 0;
    room = std::max<int64_t>(room, size);
    // Rounding the address up skips at most alignment - 1 bytes, so the extra alignment bytes
    // guarantee that the full room remains behind the aligned address.
    size_t raw = size_t(room) + size_t(b->m_Alignment);
    b->m_pRawBlock = static_cast<uint8_t*>(zeroed ? MEM_ALLOC(raw) : MEM_ALLOC_NOCLEAR(raw));
    b->m_RawSize = static_cast<int32_t>(std::min<size_t>(raw, INT32_MAX));
    uintptr_t address = reinterpret_cast<uintptr_t>(b->m_pRawBlock);
    uintptr_t mask = uintptr_t(b->m_Alignment) - 1;
    // With alignment 16, an address ending in 0x09 moves up 7 bytes to one ending in 0x10.
    // MEM_FREE needs the raw address, which is why both pointers are kept.
    b->m_pData = reinterpret_cast<uint8_t*>((address + mask) & ~mask);
    b->m_Size = size;
}

// The exact fit, with no room ahead of need and all bytes zero.
void AllocateBlock(IBuffer* b, int32_t size) { AllocateBlock(b, size, size, true); }

// Bytes the raw block holds from the data address on: the size, and past it the room a block
// write that grows the buffer made ahead of need (a block the buffer does not own has none).
// The room's bytes are not cleared until the size takes them in.
int64_t Room(const IBuffer* b) {
    if (b->m_pRawBlock == nullptr || !b->m_Owns) return b->m_Size;
    // The bytes skipped for alignment are not usable: a raw block of 80 whose data starts 7 bytes
    // in has 73.
    return int64_t(b->m_RawSize) - (b->m_pData - b->m_pRawBlock);
}

// The most room a block write's growth asks for ahead of need: the raw block's size (room and
// alignment) must stay a 32-bit count.
constexpr int64_t kMostRoom = INT32_MAX - 1024;

// A grow buffer's size becomes exactly `end` (above the size), the new bytes zero, as a block
// write asks. The block beneath doubles when it is outgrown, so that a run of small writes
// copies the contents a bounded number of times in all instead of once a write.
void GrowSizeTo(IBuffer* b, int32_t end) {
    const int32_t oldSize = b->m_Size;
    if (end > Room(b)) {
        uint8_t* oldRaw = b->m_pRawBlock;
        const uint8_t* oldData = b->m_pData;
        // Size 100 outgrown by an end of 101 gets room for 200, so the next write up to 200 needs
        // no new block. An empty buffer starts with room for 64, and an end beyond the doubled
        // figure is taken as it is.
        const int64_t doubled = std::min<int64_t>(std::max<int64_t>(int64_t(oldSize) * 2, 64), kMostRoom);
        AllocateBlock(b, oldSize, std::max<int64_t>(doubled, end), false);
        if (oldSize > 0 && oldData != nullptr) std::memcpy(b->m_pData, oldData, size_t(oldSize));
        // The old block goes only after its bytes are copied, and only if the buffer owned it. The
        // new block is the buffer's own in either case.
        if (b->m_Owns) MEM_FREE(oldRaw);
        b->m_Owns = true;
    }
    // Room may hold leftover bytes, since it was allocated uncleared; they must be zeroed before
    // the size exposes them.
    std::memset(b->m_pData + oldSize, 0, size_t(end - oldSize));
    b->m_Size = end;
}

}  // namespace KW_LOCAL
}  // namespace

IBuffer::IBuffer() { DynValue_SetUndefinedRaw(&m_Scratch); }

IBuffer::IBuffer(int32_t size, int32_t type, int32_t alignment) {
    DynValue_SetUndefinedRaw(&m_Scratch);
    m_Type = type;
    m_Alignment = Buffer_NormaliseAlignment(alignment);
    // AllocateBlock reads the alignment, so that has to be set first. It also turns a negative
    // size into 0, which is why the used size below is taken from the member and not from the
    // argument.
    KW_LOCAL::AllocateBlock(this, size);
    m_UsedSize = m_Size;
    m_Owns = true;
}

IBuffer::IBuffer(void* block, int32_t size, int32_t type, int32_t alignment, bool owns) {
    DynValue_SetUndefinedRaw(&m_Scratch);
    m_Type = type;
    m_Alignment = Buffer_NormaliseAlignment(alignment);
    m_pRawBlock = static_cast<uint8_t*>(block);
    // A block handed in is used from its first byte, without moving to an aligned address. Its raw
    // size equals its size, so the first growth has to allocate a new block.
    m_pData = m_pRawBlock;
    m_Size = block != nullptr && size > 0 ? size : 0;
    m_RawSize = m_Size;
    m_UsedSize = m_Size;
    m_Owns = owns;
}

int Buffer_Standard::Write(int32_t valueType, const DynValue* value) {
    using namespace KW_LOCAL;
    // Alignment comes before the room test because the padding itself can carry the position to
    // the end. The position stays moved even when the value is then refused.
    AlignPosition(this);
    // A grow buffer may stand at or past its end. A wrap buffer has just been brought back inside,
    // so it is refused here only when its size is 0.
    if (m_Position >= m_Size && m_Type != BUFFER_GROW) return BUFFER_ERR_NO_ROOM;

    BufferEncodedValue encoded;
    if (!Buffer_EncodeValue(valueType, value, &encoded)) return BUFFER_ERR_TYPE;

    const int64_t end = int64_t(m_Position) + encoded.length;
    if (end > m_Size) {
        // The size doubles until the value fits: size 3 with an end of 20 goes 6, 12, 24. When
        // doubling overshoots 32 bits but the end does not, the largest 32-bit size is used.
        if (m_Type == BUFFER_GROW) {
            // Doubling from 0 never gets anywhere: an empty buffer starts from one byte.
            int64_t newSize = std::max<int64_t>(m_Size, 1);
            while (newSize < end) newSize *= 2;
            if (newSize > INT32_MAX) {
                if (end > INT32_MAX) return BUFFER_ERR_NO_ROOM;
                newSize = INT32_MAX;
            }
            Resize(static_cast<int32_t>(newSize));
            if (m_Size < end) return BUFFER_ERR_NO_ROOM;
        } else if (m_Type != BUFFER_WRAP) {
            // A value that does not fit is refused whole, with no part written. A wrap buffer goes
            // on, since its bytes continue at the start of the block.
            return BUFFER_ERR_NO_ROOM;
        }
    }

    const bool singleByte = valueType == BUFFER_U8 || valueType == BUFFER_S8 || valueType == BUFFER_BOOL;
    // A single byte cannot straddle the end, so it takes the plain copy even on a wrap buffer.
    // That can leave the position equal to the size, which the next AlignPosition folds back to 0.
    if (m_Type == BUFFER_WRAP && !singleByte) {
        for (int32_t i = 0; i < encoded.length; ++i) {
            m_pData[m_Position] = encoded.data[i];
            AdvanceWrapped(this);
        }
    } else {
        std::memcpy(m_pData + m_Position, encoded.data, size_t(encoded.length));
        m_Position += encoded.length;
    }
    UpdateUsedSize(this, m_Position);
    return BUFFER_OK;
}

int Buffer_Standard::Read(int32_t valueType, DynValue* result) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0.0);
    AlignPosition(this);
    // The limit is the size and not the used size, so numbers can be read from bytes that no write
    // has reached.
    if (m_Position >= m_Size) {
        Buffer_SetRealResult(result, BUFFER_READ_OUTSIDE);
        return -1;
    }

    if (valueType == BUFFER_STRING || valueType == BUFFER_TEXT) {
        int32_t length = 0;
        // Text, unlike numbers, stops at the used size: a text with no terminator ends there, and
        // a position at or past it gives an empty text.
        if (m_Position < m_UsedSize) {
            length = String_BoundedLength(reinterpret_cast<const char*>(m_pData + m_Position), m_UsedSize - m_Position);
        }
        char* text = static_cast<char*>(MEM_ALLOC(size_t(length) + 1));
        if (length > 0) std::memcpy(text, m_pData + m_Position, size_t(length));
        text[length] = 0;
        DynValue_SetString(result, text);
        MEM_FREE(text);
        // The extra 1 steps over the terminator: "abc" read at 10 leaves the position at 14. It is
        // added even when the text ended at the used size without one.
        m_Position = ClampToInt32(int64_t(m_Position) + length + 1);
        return BUFFER_OK;
    }

    const int32_t n = Buffer_SizeOfType(valueType);
    uint8_t bytes[8] = {};
    if (m_Type == BUFFER_WRAP) {
        for (int32_t i = 0; i < n; ++i) {
            bytes[i] = m_pData[m_Position];
            AdvanceWrapped(this);
        }
    } else {
        // A number that would cross the end is refused whole, and the position is not advanced
        // past it.
        if (int64_t(m_Position) + n > m_Size) {
            Buffer_SetRealResult(result, BUFFER_READ_OUTSIDE);
            return -1;
        }
        std::memcpy(bytes, m_pData + m_Position, size_t(n));
        m_Position += n;
    }
    return Buffer_DecodeValue(valueType, bytes, result) ? BUFFER_OK : -1;
}

int32_t Buffer_Standard::Seek(int32_t mode, int32_t offset) {
    switch (mode) {
        case 0:
            // There is no upper limit here, so the position may lie beyond the end; the next read
            // or write deals with that by buffer type. An absolute seek also starts the phase
            // afresh.
            m_Position = std::max(offset, 0);
            m_WrapPhase = 0;
            break;
        case 1: {
            int64_t p = int64_t(m_Position) + offset;
            if (m_Type == BUFFER_WRAP && m_Size > 0) {
                const int64_t size = m_Size;
                const int64_t align = m_Alignment;
                if (p < 0) {
                    int64_t turns = (-p + size - 1) / size;
                    // Going back one turn takes one size off the stream, and step is that amount
                    // as a positive remainder. With size 10, alignment 4, phase 0 and position 2,
                    // an offset of -5 gives p = -3, one turn, step 2, so the phase is 2 and the
                    // position 7.
                    int64_t step = (align - (size % align)) % align;
                    m_WrapPhase = static_cast<int32_t>((m_WrapPhase + (turns % align) * step) % align);
                    p += turns * size;
                }
                // After the backward correction p is already inside, so at most one of the two
                // blocks runs. A p of 23 with size 10 is two turns and leaves 3.
                if (p >= size) {
                    int64_t turns = p / size;
                    m_WrapPhase = static_cast<int32_t>((m_WrapPhase + (turns % align) * (size % align)) % align);
                    p -= turns * size;
                }
            } else if (p < 0) {
                p = 0;
            }
            m_Position = KW_LOCAL::ClampToInt32(p);
            break;
        }
        case 2:
            // The offset counts back from the end: size 10 and offset 3 give 7. A negative offset
            // stands at the end, and one larger than the size stands at 0.
            m_Position = m_Size - std::min(m_Size, std::max(offset, 0));
            m_WrapPhase = 0;
            break;
        default:
            break;
    }
    return m_Position;
}

void Buffer_Standard::Peek(int32_t offset, int32_t valueType, DynValue* result) {
    // Set first, so that a refused offset leaves 0 as the answer. Peek does not touch the
    // position.
    Buffer_SetRealResult(result, 0.0);
    const int32_t n = Buffer_SizeOfType(valueType);
    if (offset < 0 || m_Size <= 0) return;
    uint8_t bytes[8] = {};
    if (m_Type == BUFFER_WRAP) {
        int64_t at = KW_LOCAL::ReduceOffset(offset, m_Size);
        for (int32_t i = 0; i < n; ++i) {
            bytes[i] = m_pData[at];
            if (++at >= m_Size) at = 0;
        }
    } else {
        if (int64_t(offset) + n > m_Size) return;
        std::memcpy(bytes, m_pData + offset, size_t(n));
    }
    if (valueType == BUFFER_U64) return;
    Buffer_DecodeValue(valueType, bytes, result);
}

void Buffer_Standard::Poke(int32_t offset, int32_t valueType, const DynValue* value) {
    using namespace KW_LOCAL;
    if (offset < 0 || valueType == BUFFER_F16 || valueType == BUFFER_U64) return;
    BufferEncodedValue encoded;
    if (!Buffer_EncodeValue(valueType, value, &encoded)) return;
    if (m_Type == BUFFER_WRAP) {
        if (m_Size <= 0) return;
        int64_t at = ReduceOffset(offset, m_Size);
        // Taken before the loop wraps at. With size 10, a 4-byte value at 8 has end 12, which
        // UpdateUsedSize caps to 10; the wrapped at of 2 would miss that the end was reached.
        const int64_t end = at + encoded.length;
        for (int32_t i = 0; i < encoded.length; ++i) {
            m_pData[at] = encoded.data[i];
            if (++at >= m_Size) at = 0;
        }
        UpdateUsedSize(this, end);
        return;
    }
    const int64_t end = int64_t(offset) + encoded.length;
    // A poke never grows the buffer, not even a grow buffer, and writes nothing when the value
    // does not fit whole.
    if (end > m_Size) return;
    std::memcpy(m_pData + offset, encoded.data, size_t(encoded.length));
    UpdateUsedSize(this, end);
}

bool Buffer_Standard::Save(const char* fileName, int32_t offset, int32_t size) {
    return LoadSave_SaveBuffer(this, fileName, offset, size);
}

bool Buffer_Standard::Load(const char* fileName, int32_t sourceOffset, int32_t size, int32_t destOffset) {
    return LoadSave_LoadBuffer(this, fileName, sourceOffset, size, destOffset);
}

int32_t Buffer_Standard::Resize(int32_t newSize) {
    // A negative size is refused: the buffer stays as it is.
    if (newSize < 0) return m_UsedSize;
    // AllocateBlock overwrites these members, so the old values are held here for the copy and the
    // release.
    uint8_t* oldRaw = m_pRawBlock;
    uint8_t* oldData = m_pData;
    const int32_t oldSize = m_Size;
    const bool ownedOld = m_Owns;

    KW_LOCAL::AllocateBlock(this, newSize);
    const int32_t keep = std::min(newSize, oldSize);
    if (keep > 0 && oldData != nullptr) std::memcpy(m_pData, oldData, size_t(keep));
    if (ownedOld) MEM_FREE(oldRaw);
    m_Owns = true;

    // A position that falls outside goes to the start, not to the new end: position 8 in a buffer
    // cut to 8 becomes 0.
    if (m_Position >= newSize) {
        m_Position = 0;
        m_WrapPhase = 0;
    }
    // The used size takes in the position too: position 6, used size 4 and a new size of 20 give
    // 6.
    m_UsedSize = std::min(std::max(m_Position, m_UsedSize), newSize);
    return m_UsedSize;
}

int32_t IBuffer::WriteBlock(const void* bytes, int32_t elementSize, int32_t count) {
    using namespace KW_LOCAL;
    // The product of two 32-bit counts fits in 64 bits, so the range test sees the true total. A
    // zero or negative count answers 0.
    const int64_t total = int64_t(elementSize) * count;
    if (bytes == nullptr || total <= 0 || total > INT32_MAX) return 0;
    int32_t n = static_cast<int32_t>(total);
    const uint8_t* src = static_cast<const uint8_t*>(bytes);

    if (m_Type == BUFFER_GROW) {
        if (m_Position < 0) m_Position = 0;
        // Block writes go to the position as it stands, without alignment. If the position lies
        // past the size, GrowSizeTo zeroes the gap before the copy.
        const int64_t end = int64_t(m_Position) + n;
        if (end > INT32_MAX) return 0;
        if (end > m_Size) GrowSizeTo(this, static_cast<int32_t>(end));
    } else {
        if (m_Size < 1) return 0;
        if (m_Type == BUFFER_WRAP) {
            m_Position = static_cast<int32_t>(ReduceOffset(m_Position, m_Size));
            // The bytes are laid down in pieces. With size 10, position 7 and 15 bytes, the pieces
            // are 3, 10 and 2 and the position ends at 2; where the source is longer than the
            // ring, later bytes replace earlier ones.
            if (int64_t(m_Position) + n > m_Size) {
                int32_t left = n;
                int32_t at = m_Position;
                while (left > 0) {
                    int32_t piece = std::min(left, m_Size - at);
                    std::memcpy(m_pData + at, src, size_t(piece));
                    UpdateUsedSize(this, int64_t(at) + piece);
                    src += piece;
                    left -= piece;
                    at += piece;
                    if (at >= m_Size) at = 0;
                }
                m_Position = at % m_Size;
                return n;
            }
        } else {
            if (m_Position >= m_Size) return 0;
            if (m_Position < 0) m_Position = 0;
            // Unlike a typed write, a block is cut to what fits: 5 bytes at position 7 of 10 write
            // 3 and answer 3.
            n = std::min(n, m_Size - m_Position);
        }
    }
    std::memcpy(m_pData + m_Position, src, size_t(n));
    UpdateUsedSize(this, int64_t(m_Position) + n);
    // On a wrap buffer this may equal the size; the next block call reduces it to 0.
    m_Position += n;
    return n;
}

int32_t IBuffer::ReadBlock(void* dest, int32_t elementSize, int32_t count) {
    const int64_t total = int64_t(elementSize) * count;
    if (dest == nullptr || total <= 0 || total > INT32_MAX) return 0;
    int32_t n = static_cast<int32_t>(total);
    uint8_t* out = static_cast<uint8_t*>(dest);

    if (m_Type == BUFFER_WRAP) {
        if (m_Size < 1) return 0;
        m_Position = static_cast<int32_t>(KW_LOCAL::ReduceOffset(m_Position, m_Size));
        // A request longer than the ring repeats its bytes: "ABCD" read from position 2 for 6
        // bytes gives "CDABCD".
        if (int64_t(m_Position) + n > m_Size) {
            int32_t left = n;
            int32_t at = m_Position;
            while (left > 0) {
                int32_t piece = std::min(left, m_Size - at);
                std::memcpy(out, m_pData + at, size_t(piece));
                out += piece;
                left -= piece;
                at += piece;
                if (at >= m_Size) at = 0;
            }
            m_Position = at;
            return n;
        }
    } else {
        if (m_Position >= m_Size) return 0;
        if (m_Position < 0) m_Position = 0;
        // A short answer tells the caller how much was there. The limit is the size, not the used
        // size.
        n = std::min(n, m_Size - m_Position);
    }
    std::memcpy(out, m_pData + m_Position, size_t(n));
    m_Position += n;
    return n;
}
