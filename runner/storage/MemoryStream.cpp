// The in-memory stream.
#include "storage/MemoryStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// All positions and sizes work in their low 32 bits.
int64_t Low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The -1 for a character that is not a hex digit is what FromHexText tests for.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace KW_LOCAL
}  // namespace

CMemoryStream::CMemoryStream(int64_t size) {
    m_Size = KW_LOCAL::Low32(size);
    if (m_Size < 0) m_Size = 0;
    if (m_Size > 0) m_pData = static_cast<uint8_t*>(MEM_REALLOC(nullptr, size_t(m_Size)));
    // A failed allocation leaves an empty stream, so a size above 0 goes with real data.
    if (m_pData == nullptr) m_Size = 0;
}

CMemoryStream::~CMemoryStream() { FreeData(); }

bool CMemoryStream::Grow(int64_t needed) {
    if (m_Borrowed) return false;
    // Doubling keeps many small writes from reallocating each time: a size of 100 that needs 101
    // becomes 200, and one that needs 500 becomes 500.
    const int64_t newSize = std::max<int64_t>(2 * m_Size, needed);
    // Sizes must fit a signed 32-bit number; on this and the other failures the old data and size
    // stay in place.
    if (newSize > INT32_MAX) return false;
    auto* grown = static_cast<uint8_t*>(MEM_REALLOC(m_pData, size_t(newSize)));
    if (grown == nullptr) return false;
    m_pData = grown;
    m_Size = newSize;
    return true;
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end. The position is
// not limited to the data and may become negative or pass the end, so the read and write methods
// check it themselves.
int64_t CMemoryStream::Seek(int64_t offset, int origin) {
    using namespace KW_LOCAL;
    switch (origin) {
        case 0: m_Position = Low32(offset); break;
        case 1: m_Position = Low32(m_Position + offset); break;
        case 2: m_Position = Low32(m_Size + offset); break;
        default: break;
    }
    return m_Position;
}

int64_t CMemoryStream::ReadBytes(void* destination, int64_t count) {
    if (destination == nullptr || m_Position < 0) return 0;
    // A read near the end is cut short: size 100, position 90 and count 20 give 10 bytes. Callers
    // have to look at the returned count.
    const int64_t n = std::min(KW_LOCAL::Low32(count), m_Size - m_Position);
    if (n <= 0) return 0;
    std::memcpy(destination, m_pData + m_Position, size_t(n));
    m_Position += n;
    return n;
}

int64_t CMemoryStream::WriteBytes(const void* source, int64_t count) {
    count = KW_LOCAL::Low32(count);
    if (source == nullptr || count <= 0 || m_Position < 0) return 0;
    // A write is all or nothing: if the stream cannot grow, nothing is stored and the position
    // stays.
    if (m_Size - m_Position < count && !Grow(m_Position + count)) return 0;
    std::memcpy(m_pData + m_Position, source, size_t(count));
    m_Position += count;
    return count;
}

int32_t CMemoryStream::ReadInt32() {
    if (m_Position < 0 || m_Position >= m_Size) return 0;
    uint8_t bytes[4] = {};
    const int64_t n = std::min<int64_t>(4, m_Size - m_Position);
    std::memcpy(bytes, m_pData + m_Position, size_t(n));
    // The position moves by the full 4 even when fewer bytes were left; the missing high bytes
    // were read as 0.
    m_Position += 4;
    return static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                uint32_t(bytes[3]) << 24);
}

double CMemoryStream::ReadReal() {
    if (m_Position < 0 || m_Position >= m_Size) return 0.0;
    uint8_t bytes[8] = {};
    const int64_t n = std::min<int64_t>(8, m_Size - m_Position);
    std::memcpy(bytes, m_pData + m_Position, size_t(n));
    m_Position += 8;
    double d;
    // The eight bytes are taken in the machine's own order, as WriteReal stores them, while
    // integers have their low byte first on any machine.
    std::memcpy(&d, bytes, 8);
    return d;
}

void CMemoryStream::ReadString(char** out) {
    *out = nullptr;
    uint8_t bytes[4] = {};
    if (m_Position >= 0 && m_Position < m_Size) {
        const int64_t n = std::min<int64_t>(4, m_Size - m_Position);
        std::memcpy(bytes, m_pData + m_Position, size_t(n));
        // Unlike in ReadInt32, the position moves only over the bytes that were there.
        m_Position += n;
    }
    const uint32_t length = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    // An empty string comes back as null, not as an allocated empty text.
    if (length == 0) return;
    // Never more than the stream still holds, whatever length it claims.
    const int64_t available = std::max<int64_t>(0, m_Size - m_Position);
    const int64_t take = std::min<int64_t>(length, available);
    // One extra byte holds the closing zero. The caller receives this allocation and has to
    // release it.
    char* text = static_cast<char*>(MEM_ALLOC(size_t(take) + 1));
    ReadBytes(text, take);
    text[take] = 0;
    *out = text;
}

void CMemoryStream::WriteInt32(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    WriteBytes(bytes, 4);
}

void CMemoryStream::WriteReal(double value) {
    uint8_t bytes[8];
    std::memcpy(bytes, &value, 8);
    WriteBytes(bytes, 8);
}

void CMemoryStream::WriteString(const char* text) {
    // A null text is written like an empty one, as length 0 alone. The closing zero is not stored,
    // because ReadString adds its own.
    const int32_t length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    WriteInt32(length);
    if (length > 0) WriteBytes(text, length);
}

int64_t CMemoryStream::ToHexText(char** out) {
    *out = nullptr;
    // Covers the bytes before the position, not the whole buffer, and no more than the size if the
    // position lies past the end.
    const int64_t count = std::min(m_Position, m_Size);
    if (count <= 0) return 0;
    static const char kDigits[] = "0123456789ABCDEF";
    char* text = static_cast<char*>(MEM_ALLOC(size_t(count) * 2 + 1));
    for (int64_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[m_pData[i] >> 4];
        text[2 * i + 1] = kDigits[m_pData[i] & 15];
    }
    text[2 * count] = 0;
    *out = text;
    // Counts bytes, not characters: the text is twice as long.
    return count;
}

void CMemoryStream::FromHexText(const char* text) {
    using namespace KW_LOCAL;
    if (text == nullptr || text[0] == 0) return;
    const size_t length = std::strlen(text);
    int64_t pairs = 0;
    for (size_t i = 0; i + 1 < length; i += 2) {
        if (HexDigit(text[i]) >= 0 && HexDigit(text[i + 1]) >= 0) ++pairs;
    }
    // FreeData must run while m_Borrowed still has its old value; clearing the flag first would
    // free memory that belongs to another stream.
    FreeData();
    m_Borrowed = 0;
    m_Position = 0;
    if (pairs == 0) return;
    m_pData = static_cast<uint8_t*>(MEM_ALLOC(size_t(pairs)));
    m_Size = pairs;
    // Byte k comes from pair k; pairs that are not hex read as what their digits give.
    for (int64_t k = 0; k < pairs; ++k) {
        const int hi = HexDigit(text[2 * k]);
        const int lo = HexDigit(text[2 * k + 1]);
        m_pData[k] = static_cast<uint8_t>((std::max(hi, 0) << 4) | std::max(lo, 0));
    }
}

// Works in three ways: count 0 writes the whole source at the current position, borrow turns this
// stream into a view of the source's memory, and otherwise count bytes are copied. A view is valid
// only while the source keeps its buffer.
int64_t CMemoryStream::CopyFrom(CMemoryStream* source, int64_t count, bool borrow) {
    if (source == nullptr) return 0;
    count = KW_LOCAL::Low32(count);
    if (count == 0) {
        // The whole source, into data of this stream's own (a view is let go first).
        if (m_Borrowed) {
            // The pointer is dropped without freeing, as the memory belongs to the stream it was
            // borrowed from.
            m_pData = nullptr;
            m_Size = 0;
            m_Position = 0;
            m_Borrowed = 0;
        }
        const int64_t n = WriteBytes(source->m_pData, source->m_Size);
        source->m_Position = source->m_Size;
        return n;
    }
    if (borrow) {
        // Own data has to go before the flag is set, or FreeData would take it for borrowed and
        // leak it.
        FreeData();
        if (count < 0) count = 0;
        m_Borrowed = 1;
        const int64_t start = std::clamp<int64_t>(source->m_Position, 0, source->m_Size);
        // The view never reaches past the source's data.
        const int64_t n = std::clamp<int64_t>(count, 0, source->m_Size - start);
        m_pData = source->m_pData != nullptr ? source->m_pData + start : nullptr;
        m_Size = n;
        // A new view stands at its end, so a caller must set the position to 0 before reading from
        // it.
        m_Position = n;
        source->m_Position += count;
        return count;
    }
    m_Borrowed = 0;
    const int64_t n = std::min(count, source->m_Size - source->m_Position);
    int64_t written = 0;
    if (n > 0 && source->m_Position >= 0) written = WriteBytes(source->m_pData + source->m_Position, n);
    source->m_Position += std::max<int64_t>(n, 0);
    return written;
}

// Neither the position nor m_Borrowed is reset here; methods that refill the stream set the flag
// afterwards.
void CMemoryStream::FreeData() {
    if (!m_Borrowed) MEM_FREE(m_pData);
    m_pData = nullptr;
    m_Size = 0;
}

// Only for streams created with new, and the pointer must not be used afterwards.
void CMemoryStream::Delete() { delete this; }

void CMemoryStream::LoadFile(const char* name, int64_t offset) {
    FreeData();
    m_Borrowed = 0;
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadSaveOrBundleFile(name, &size);
    // The old contents are already gone here, so a file that cannot be read leaves the stream
    // empty.
    if (data == nullptr) return;
    offset = std::clamp<int64_t>(offset, 0, size);
    const int64_t n = size - offset;
    if (n > 0) {
        m_pData = static_cast<uint8_t*>(MEM_ALLOC(size_t(n)));
        std::memcpy(m_pData, data + offset, size_t(n));
        m_Size = n;
    }
    MEM_FREE(data);
}

void CMemoryStream::SubstituteBytes(uint32_t key, int64_t start, int64_t count) {
    // The table: the bytes 0..255 shuffled by a generator seeded with the key.
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    // The shifts and XORs below would keep a state of 0 at 0 for ever, so key 0 gets a fixed
    // non-zero start.
    uint32_t state = key != 0 ? key : 0x9E3779B9u;
    for (int i = 255; i > 0; --i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Swapping with a position from 0 to i keeps each byte value in the table exactly once, so
        // two different bytes never map to the same one.
        const int j = static_cast<int>(state % uint32_t(i + 1));
        std::swap(table[i], table[j]);
    }
    if (start < 0 || start >= m_Size || m_pData == nullptr) return;
    // A count below 1 means up to the end of the data.
    const int64_t end = count < 1 ? m_Size : std::min(m_Size, start + count);
    for (int64_t i = start; i < end; ++i) m_pData[i] = table[m_pData[i]];
}

// Reads a 32-bit length and then that many bytes of zlib data from the source. The caller owns the
// returned stream; null stands for a failure.
CMemoryStream* ZDecompressStream(CMemoryStream* source) {
    if (source == nullptr) return nullptr;
    auto* result = new CMemoryStream(0);
    CMemoryStream view(0);

    const int32_t length = source->ReadInt32();
    if (length < 0) {
        delete result;
        return nullptr;
    }
    // Borrowing avoids a copy and moves the source past the compressed block; when view is
    // destroyed it leaves the source's memory alone.
    view.CopyFrom(source, length, true);
    view.SetPosition(0);
    g_pMainConsole->Output("ZDecompressStream %d\n", length);

    z_stream z{};
    int rc = inflateInit(&z);
    if (rc != Z_OK) {
        delete result;
        return nullptr;
    }
    constexpr int kWindow = 16384;
    uint8_t in[kWindow];
    uint8_t out[kWindow];
    rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const int64_t got = view.ReadBytes(in, kWindow);
        if (got <= 0) {
            rc = Z_DATA_ERROR;  // the input ran out before the end of the compressed stream
            break;
        }
        z.next_in = in;
        z.avail_in = static_cast<uInt>(got);
        do {
            z.next_out = out;
            z.avail_out = kWindow;
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_NEED_DICT) rc = Z_DATA_ERROR;
            if (rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) break;
            const int64_t produced = kWindow - int64_t(z.avail_out);
            // A short write means the result could not grow; the negative code ends both loops and
            // leads to the failure return.
            if (produced > 0 && result->WriteBytes(out, produced) != produced) {
                rc = -1;
                break;
            }
            // A full output window may hide more output, so inflate is called again; if nothing
            // was pending it reports Z_BUF_ERROR, which is no failure.
            if (rc == Z_BUF_ERROR) rc = Z_OK;  // no progress possible with this window: take more input
        } while (z.avail_out == 0 && rc != Z_STREAM_END);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
    }
    inflateEnd(&z);
    // Only a stream that reached its end counts; partial output is thrown away.
    if (rc != Z_STREAM_END) {
        delete result;
        return nullptr;
    }
    g_pMainConsole->Output("Done ZDecompressStream\n");
    // Writing left the position at the end, so it is moved back for the caller to read from the
    // start.
    result->SetPosition(0);
    return result;
}
