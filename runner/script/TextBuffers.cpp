/*
 * Provides two growing byte buffers and a digit lookup. TextBuilder hands out a write position,
 * and whoever fills it must advance the length; FixedTextBuffer copies text in and keeps the
 * length itself. Both may move their data when they grow, so pointers into them hold only until
 * the next reservation or append.
 */
#include "script/TextBuffers.h"

#include <cstring>

#include "core/MemoryManager.h"
#include "script/UTF16Text.h"

extern const char kDigitsLower[37] = "0123456789abcdefghijklmnopqrstuvwxyz";
extern const char kDigitsUpper[37] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

char* TextBuilder_Reserve(TextBuilder* b, int32_t n) {
    if (b->capacity - b->length - 1 < n) {
        // Half again is tried on the capacity, then on the needed length, then the exact need is
        // taken: an empty builder asked for 1 byte computes 1, 1 and at last 2.
        int64_t capacity = static_cast<int64_t>(b->capacity ? b->capacity : n) * 3 / 2;
        if (capacity - b->length - 1 < n) capacity = (static_cast<int64_t>(n) + b->length) * 3 / 2;
        if (capacity < static_cast<int64_t>(n) + b->length + 1) capacity = static_cast<int64_t>(n) + b->length + 1;
        char* grown = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(capacity)));
        if (b->data) {
            // Copies the whole capacity, so bytes written past length but not yet counted are
            // kept.
            std::memcpy(grown, b->data, static_cast<size_t>(b->capacity));
            MEM_FREE(b->data);
        }
        b->data = grown;
        b->capacity = static_cast<int32_t>(capacity);
    }
    return b->data + b->length;
}

void TextBuilder_Append(TextBuilder* b, const char* text) {
    if (!text) return;
    const auto n = static_cast<int32_t>(std::strlen(text));
    char* at = TextBuilder_Reserve(b, n + 1);
    std::memcpy(at, text, static_cast<size_t>(n) + 1);
    // The NUL is not counted, so the next append overwrites it.
    b->length += n;
}

void TextBuilder_Free(TextBuilder* b) {
    MEM_FREE(b->data);
    *b = TextBuilder{};
}

namespace {
namespace KW_LOCAL {

// Makes room for n more bytes and the NUL.
void EnsureRoom(FixedTextBuffer* b, int32_t n) {
    // With 32768 bytes and length 32760, 7 more just fit; 10 more need 32771 and double the size
    // to 65536.
    const int64_t needed = static_cast<int64_t>(b->length) + n + 1;
    if (needed <= b->size) return;
    int64_t size = b->size > 0 ? b->size : FixedTextBuffer::INITIAL_SIZE;
    while (size < needed) size *= 2;
    b->text = static_cast<char*>(MEM_REALLOC(b->text, static_cast<size_t>(size)));
    b->size = static_cast<int32_t>(size);
}

}  // namespace KW_LOCAL
}  // namespace

void FixedTextBuffer_Init(FixedTextBuffer* b) {
    b->text = static_cast<char*>(MEM_ALLOC(FixedTextBuffer::INITIAL_SIZE));
    b->size = FixedTextBuffer::INITIAL_SIZE;
    b->length = 0;
}

void FixedTextBuffer_AppendText(FixedTextBuffer* b, const char* text) {
    if (!text) return;
    const auto n = static_cast<int32_t>(std::strlen(text));
    KW_LOCAL::EnsureRoom(b, n);
    std::memcpy(b->text + b->length, text, static_cast<size_t>(n) + 1);
    b->length += n;
}

void FixedTextBuffer_AppendChar(FixedTextBuffer* b, uint32_t codePoint) {
    char bytes[5];
    const int32_t n = UTF8_EncodeCodePoint(bytes, codePoint);
    bytes[n] = '\0';
    FixedTextBuffer_AppendText(b, bytes);
}

void FixedTextBuffer_Free(FixedTextBuffer* b) {
    MEM_FREE(b->text);
    *b = FixedTextBuffer{};
}

int32_t HexDigit_Index(int32_t c, int32_t n) {
    // Index 36 of the alphabets is their NUL, which a c of 0 would match.
    if (n > 36) n = 36;
    for (int32_t i = 0; i < n; ++i)
        if (c == kDigitsLower[i] || c == kDigitsUpper[i]) return i;
    return -1;
}
