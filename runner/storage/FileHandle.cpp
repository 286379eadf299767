// Memory-held file handles.
#include "storage/FileHandle.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "storage/Buffer.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// A handle keeps its whole file in a growable buffer. Reads, writes and seeks move m_Position,
// m_UsedSize marks the end of the data, and LoadSave_FClose is what writes it out. The bytes are
// copied, so the caller still owns what it passed in.
BufferFileHandle* NewHandle(const uint8_t* data, int32_t size) {
    auto* handle = new BufferFileHandle{};
    handle->buffer = new Buffer_Standard(size, BUFFER_GROW, 1);
    if (size > 0 && data != nullptr) std::memcpy(handle->buffer->m_pData, data, size_t(size));
    handle->buffer->m_UsedSize = size;
    handle->buffer->m_Position = 0;
    return handle;
}

int32_t Position(const BufferFileHandle* h) { return h->buffer->m_Position; }
int32_t DataSize(const BufferFileHandle* h) { return h->buffer->m_UsedSize; }

// A position may lie past the end of the data, where reads answer as at the end, but it is never
// negative.
int32_t ClampPosition(int64_t p) { return static_cast<int32_t>(std::clamp<int64_t>(p, 0, INT32_MAX)); }

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Makes room for the bytes up to `end`, doubling so that long runs of small writes stay linear.
bool Reserve(BufferFileHandle* h, int64_t end) {
    IBuffer* b = h->buffer;
    if (end <= b->m_Size) return true;
    // Positions and sizes are 32-bit, so a longer file is refused and LoadSave_FWrite then writes
    // nothing.
    if (end > INT32_MAX - 1) return false;
    int64_t grown = std::max<int64_t>(int64_t(b->m_Size) * 2, 256);
    // A buffer of 300 asked for 400 grows to 600; asked for 1000 it gets 1000, since doubling
    // falls short. An empty one starts at 256 or more.
    grown = std::min<int64_t>(std::max(grown, end), INT32_MAX - 1);
    const int32_t used = b->m_UsedSize;
    const int32_t position = b->m_Position;
    b->Resize(static_cast<int32_t>(grown));
    // The data size is what was written, not the room made.
    b->m_UsedSize = used;
    b->m_Position = position;
    // Checked again in case Resize did not give the room asked for.
    return b->m_Size >= end;
}

}  // namespace KW_LOCAL
}  // namespace

BufferFileHandle* LoadSave_FOpenFromText(const char* text) {
    // Null text gives an empty file, and the text ends at its first zero byte.
    const int32_t length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    return KW_LOCAL::NewHandle(reinterpret_cast<const uint8_t*>(text), length);
}

// The mode letters combine: "rt" only loads, "w" starts empty, and "a" loads and writes. When
// nothing can be loaded, a read-only mode gives null, while a writing mode gets an empty handle.
BufferFileHandle* LoadSave_FOpen(const char* name, const char* mode) {
    using namespace KW_LOCAL;
    if (mode == nullptr) return nullptr;
    const bool text = std::strchr(mode, 't') != nullptr;
    const bool append = std::strchr(mode, 'a') != nullptr;
    const bool read = std::strchr(mode, 'r') != nullptr || append;
    const bool write = std::strchr(mode, 'w') != nullptr || std::strchr(mode, '+') != nullptr || append;

    BufferFileHandle* handle = nullptr;
    if (read && name != nullptr && name[0] != 0) {
        int32_t size = 0;
        // The save area is tried only when the bundle gives nothing.
        uint8_t* data = LoadSave_ReadBundleFile(name, &size);
        if (data == nullptr) data = LoadSave_ReadSaveFile(name, &size);
        if (data != nullptr) {
            handle = NewHandle(data, size);
            MEM_FREE(data);
            if (text && size >= 3 && std::memcmp(handle->buffer->m_pData, "\xEF\xBB\xBF", 3) == 0) {
                // The mark is stepped over, not removed, so it still counts in the data size.
                handle->buffer->m_Position = 3;
            }
        }
    }
    if (write) {
        if (handle == nullptr) {
            handle = NewHandle(nullptr, 0);
        } else if (append) {
            // Only append moves to the end; "r+" writes over the data from the opening position.
            handle->buffer->m_Position = DataSize(handle);
        }
        handle->name = String_Duplicate(name != nullptr ? name : "");
        // LoadSave_FClose saves a handle only if it has both this flag and a name.
        handle->write = 1;
    }
    if (handle != nullptr) handle->text = text ? 1 : 0;
    return handle;
}

// Writes the whole data in one go, whatever the position. False means that write failed; null and
// read-only handles answer true. The handle is freed in either case and must not be used again.
bool LoadSave_FClose(BufferFileHandle* handle) {
    if (handle == nullptr) return true;
    bool ok = true;
    if (handle->write == 1 && handle->name != nullptr) {
        ok = LoadSave_WriteFile(handle->name, handle->buffer->m_pData, KW_LOCAL::DataSize(handle));
    }
    MEM_FREE(handle->name);
    delete handle->buffer;
    delete handle;
    return ok;
}

// Answers the resulting position, not a success code. An unknown origin leaves the position as it
// was.
int64_t LoadSave_FSeek(BufferFileHandle* handle, int64_t offset, int origin) {
    using namespace KW_LOCAL;
    if (handle == nullptr) return 0;
    IBuffer* b = handle->buffer;
    switch (origin) {
        case 0: b->m_Position = ClampPosition(offset); break;
        case 1: b->m_Position = ClampPosition(int64_t(b->m_Position) + offset); break;
        // The offset counts back from the end: with 10 bytes of data, 4 gives position 6, and a
        // negative offset gives 10.
        case 2: b->m_Position = DataSize(handle) - static_cast<int32_t>(std::clamp<int64_t>(offset, 0, DataSize(handle))); break;
        default: break;
    }
    return b->m_Position;
}

int64_t LoadSave_FGetSize(BufferFileHandle* handle) { return handle != nullptr ? KW_LOCAL::Position(handle) : 0; }
int64_t LoadSave_FDataSize(BufferFileHandle* handle) { return handle != nullptr ? KW_LOCAL::DataSize(handle) : 0; }

// Answers bytes, not elements. With 10 bytes of data and the position at 8, a request for 4 copies
// 2 and sets endSeen; a request for 2 is met in full and leaves the flag alone.
size_t LoadSave_FRead(void* destination, size_t elementSize, size_t count, BufferFileHandle* handle) {
    using namespace KW_LOCAL;
    if (destination == nullptr || handle == nullptr || elementSize == 0 || count == 0) return 0;
    // Dividing avoids overflow in the product. Too large a request is cut to INT32_MAX and reads
    // whatever is left.
    const int64_t wanted = count > size_t(INT32_MAX) / elementSize ? INT32_MAX : int64_t(elementSize * count);
    const int64_t available = int64_t(DataSize(handle)) - Position(handle);
    const int64_t n = std::min(wanted, available);
    if (n <= 0) {
        handle->endSeen = 1;
        return 0;
    }
    std::memcpy(destination, handle->buffer->m_pData + Position(handle), size_t(n));
    handle->buffer->m_Position += static_cast<int32_t>(n);
    if (n < wanted) handle->endSeen = 1;
    return size_t(n);
}

// Writes everything or nothing, and answers bytes, not elements.
size_t LoadSave_FWrite(const void* data, size_t elementSize, size_t count, BufferFileHandle* handle) {
    if (data == nullptr || handle == nullptr || elementSize == 0 || count == 0) return 0;
    if (count > size_t(INT32_MAX) / elementSize) return 0;
    const int64_t n = int64_t(elementSize * count);
    const int64_t end = int64_t(KW_LOCAL::Position(handle)) + n;
    if (!KW_LOCAL::Reserve(handle, end)) return 0;
    IBuffer* b = handle->buffer;
    std::memcpy(b->m_pData + b->m_Position, data, size_t(n));
    b->m_Position = static_cast<int32_t>(end);
    // Writing over earlier bytes must not shorten the data: 2 bytes written at position 3 of 10
    // leave the size at 10.
    b->m_UsedSize = std::max(b->m_UsedSize, b->m_Position);
    return size_t(n);
}

// Looks only at the position, so it can be true while endSeen is still 0. A null handle counts as
// ended.
bool LoadSave_FEof(BufferFileHandle* handle) { return handle == nullptr || KW_LOCAL::Position(handle) >= KW_LOCAL::DataSize(handle); }

bool LoadSave_FEoln(BufferFileHandle* handle) {
    if (LoadSave_FEof(handle)) return true;
    const uint8_t c = handle->buffer->m_pData[KW_LOCAL::Position(handle)];
    return c == '\r' || c == '\n';
}

int LoadSave_FGetChar(BufferFileHandle* handle) {
    if (handle == nullptr) return 0xFF;
    if (KW_LOCAL::Position(handle) >= KW_LOCAL::DataSize(handle)) {
        // The position moves on even at the end, so a seek of -1 after this call undoes exactly
        // one step.
        if (handle->buffer->m_Position < INT32_MAX) ++handle->buffer->m_Position;
        handle->endSeen = 1;
        return 0xFF;
    }
    return handle->buffer->m_pData[handle->buffer->m_Position++];
}

int LoadSave_FReadReal(BufferFileHandle* handle, double* value) {
    using namespace KW_LOCAL;
    if (value) *value = 0.0;
    if (handle == nullptr) return 0;
    const uint8_t* data = handle->buffer->m_pData;
    const int32_t size = DataSize(handle);
    int32_t p = Position(handle);
    while (p < size && IsSpace(data[p])) ++p;
    // White space is used up even when no number follows it.
    handle->buffer->m_Position = std::max(handle->buffer->m_Position, p);
    if (p >= size) {
        handle->endSeen = 1;
        return 0;
    }

    // The extent of a decimal number at p, never past the data.
    int32_t q = p;
    if (q < size && (data[q] == '+' || data[q] == '-')) ++q;
    while (q < size && IsDigit(data[q])) ++q;
    if (q < size && data[q] == '.') ++q;
    while (q < size && IsDigit(data[q])) ++q;
    if (q < size && (data[q] == 'e' || data[q] == 'E')) {
        ++q;
        if (q < size && (data[q] == '+' || data[q] == '-')) ++q;
        while (q < size && IsDigit(data[q])) ++q;
    }
    // The parser needs text that ends in a zero byte, which the buffer does not promise, so the
    // span is copied.
    const std::string span(reinterpret_cast<const char*>(data + p), size_t(q - p));
    const char* end = nullptr;
    const double d = Text_ParseDecimal(span.c_str(), &end);
    const int32_t used = static_cast<int32_t>(end - span.c_str());
    if (used <= 0) return 0;
    if (value) *value = d;
    // Only what the parser took is used up. For " 12.5,7", p is 1 and the span is "12.5", so 4
    // characters used put the position at 5, on the comma.
    handle->buffer->m_Position = p + used;
    return used;
}

int LoadSave_FWriteText(BufferFileHandle* handle, const char* text) {
    if (handle == nullptr || text == nullptr || text[0] == 0) return 0;
    std::string converted;
    bool changed = false;
    for (const char* c = text; *c; ++c) {
        // An LF without a CR before it gets one: "a\nb" goes out as the 4 bytes of "a\r\nb", and
        // "\r\n" is left as it is. The check sees only this call's text, so an LF that opens it
        // gains a CR.
        if (*c == '\n' && (c == text || c[-1] != '\r')) {
            converted += '\r';
            changed = true;
        }
        converted += *c;
    }
    if (!changed) return static_cast<int>(LoadSave_FWrite(text, 1, std::strlen(text), handle));
    // The count returned includes the added CRs, so it can exceed the length of the text passed
    // in.
    return static_cast<int>(LoadSave_FWrite(converted.data(), 1, converted.size(), handle));
}
