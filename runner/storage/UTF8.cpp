/*
 * Measures, searches, cuts and rewrites zero-terminated UTF-8 texts by character rather than by
 * byte. The searching and cutting routines step through a text with UTF8_DecodeChar, so character
 * counts, indexes and byte offsets agree even when the last character is cut short.
 * UTF8_ByteOffset turns a character position into a byte offset, after which the copying and
 * moving work on raw bytes. Routines that build a text allocate it from the memory manager, and
 * the caller owns the result. No state is kept between calls.
 */
#include "storage/UTF8.h"

#include <cstring>
#include <string>

#include "core/MemoryManager.h"

namespace {
namespace KW_LOCAL {

// The length is in bytes. A length of 0 still allocates one byte, so callers get an empty text
// rather than null.
char* NewText(const char* bytes, size_t length) {
    char* out = static_cast<char*>(MEM_ALLOC_NOCLEAR(length + 1));
    if (length) std::memcpy(out, bytes, length);
    out[length] = '\0';
    return out;
}

// The character code at p without moving it.
uint16_t PeekChar(const char* p) { return UTF8_DecodeChar(&p); }

// Letters outside A to Z pass through unchanged, so accented capitals stay different from their
// small forms.
uint16_t AsciiLower(uint16_t c) { return static_cast<uint16_t>((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c); }

}  // namespace KW_LOCAL
}  // namespace

uint16_t UTF8_DecodeChar(const char** cursor) {
    const auto* p = reinterpret_cast<const uint8_t*>(*cursor);
    const uint8_t b = p[0];
    if (b < 0x80) {
        *cursor += 1;
        return b;
    }
    // With the top bit set, a clear 0x20 bit marks a two-byte character: C3 A9 gives (0x03 << 6) |
    // 0x29 = 0xE9.
    if ((b & 0x20) == 0) {
        if (p[1] == 0) {
            *cursor += 1;
            return static_cast<uint16_t>((b & 0x1F) << 6);
        }
        *cursor += 2;
        return static_cast<uint16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
    }
    // The following bytes are tested in order, so p[2] is not read when p[1] is already the
    // terminator. Missing bits count as zero, and the cursor rests on the terminator, which ends
    // the callers' loops.
    if (p[1] == 0) {
        *cursor += 1;
        return static_cast<uint16_t>((b & 0x0F) << 12);
    }
    if (p[2] == 0) {
        *cursor += 2;
        return static_cast<uint16_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6));
    }
    *cursor += 3;
    return static_cast<uint16_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
}

int UTF8_EncodedSize(uint16_t code) { return code < 0x80 ? 1 : (code < 0x800 ? 2 : 3); }

// The caller must provide room for UTF8_EncodedSize(code) bytes. Code 0x20AC becomes E2 82 AC.
void UTF8_EncodeChar(char** cursor, uint16_t code) {
    auto* p = reinterpret_cast<uint8_t*>(*cursor);
    if (code < 0x80) {
        p[0] = static_cast<uint8_t>(code);
        *cursor += 1;
    } else if (code < 0x800) {
        p[0] = static_cast<uint8_t>(0xC0 + ((code >> 6) & 0x1F));
        p[1] = static_cast<uint8_t>(0x80 + (code & 0x3F));
        *cursor += 2;
    } else {
        p[0] = static_cast<uint8_t>(0xE0 + ((code >> 12) & 0x0F));
        p[1] = static_cast<uint8_t>(0x80 + ((code >> 6) & 0x3F));
        p[2] = static_cast<uint8_t>(0x80 + (code & 0x3F));
        *cursor += 3;
    }
}

int32_t UTF8_Length(const char* text) {
    if (!text) return 0;
    int32_t n = 0;
    while (*text) {
        UTF8_DecodeChar(&text);
        ++n;
    }
    return n;
}

int UTF8_CompareNoCase(const char* a, const char* b) {
    using namespace KW_LOCAL;
    while (*a && *b) {
        const uint16_t ca = UTF8_DecodeChar(&a);
        const uint16_t cb = UTF8_DecodeChar(&b);
        if (AsciiLower(ca) != AsciiLower(cb)) {
            // Folding decides equality, but the result uses the unfolded codes: "a" against "B"
            // gives 97 - 66 = 31.
            return static_cast<int>(ca) - static_cast<int>(cb);
        }
    }
    return static_cast<int>(PeekChar(a)) - static_cast<int>(PeekChar(b));
}

int UTF8_CompareN(const char* a, const char* b, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // Two texts that end together before n characters count as equal, since both sides decode
        // to 0.
        if (*a == 0 || *b == 0) return static_cast<int>(KW_LOCAL::PeekChar(a)) - static_cast<int>(KW_LOCAL::PeekChar(b));
        const uint16_t ca = UTF8_DecodeChar(&a);
        const uint16_t cb = UTF8_DecodeChar(&b);
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
    }
    return 0;
}

const char* UTF8_Find(const char* text, const char* needle) {
    if (!text || !needle) return nullptr;
    const int32_t needleLength = UTF8_Length(needle);
    // An empty needle compares zero characters and so matches at the start, unless the text is
    // empty too, which gives null.
    for (const char* p = text; *p; UTF8_DecodeChar(&p)) {
        if (UTF8_CompareN(p, needle, needleLength) == 0) return p;
    }
    return nullptr;
}

int32_t UTF8_IndexOf(const char* needle, const char* text) {
    if (!needle || !text || !*needle || !*text) return -1;
    const int32_t needleLength = UTF8_Length(needle);
    int32_t index = 0;
    for (const char* p = text; *p; UTF8_DecodeChar(&p), ++index) {
        if (UTF8_CompareN(p, needle, needleLength) == 0) return index;
    }
    return -1;
}

int32_t UTF8_ByteOffset(const char* text, int32_t index) {
    if (!text) return 0;
    const char* p = text;
    for (int32_t i = 0; i < index && *p; ++i) UTF8_DecodeChar(&p);
    return static_cast<int32_t>(p - text);
}

char* UTF8_Substring(const char* text, int32_t first, int32_t count) {
    using namespace KW_LOCAL;
    if (!text) return NewText("", 0);
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    const int32_t length = UTF8_Length(text);
    if (first > length) return NewText("", 0);
    // Subtracting from the length avoids the overflow that first + count could cause with a huge
    // count.
    if (count > length - first) count = length - first;
    const int32_t start = UTF8_ByteOffset(text, first);
    const int32_t span = UTF8_ByteOffset(text + start, count);
    return NewText(text + start, static_cast<size_t>(span));
}

void UTF8_DeleteChars(char* text, int32_t index, int32_t count) {
    if (!text || index < 1 || count <= 0) return;
    const int32_t start = UTF8_ByteOffset(text, index - 1);
    const int32_t span = UTF8_ByteOffset(text + start, count);
    // The ranges overlap, hence memmove, and the extra byte carries the terminator along. Deleting
    // 3 characters from index 2 of "abcdef" leaves "aef".
    std::memmove(text + start, text + start + span, std::strlen(text + start + span) + 1);
}

void String_AppendTo(char** heapText, const char* text) {
    const size_t oldLength = *heapText ? std::strlen(*heapText) : 0;
    const size_t addLength = text ? std::strlen(text) : 0;
    // The joined text is complete before the old one is freed, so text may point into *heapText.
    char* joined = static_cast<char*>(MEM_ALLOC_NOCLEAR(oldLength + addLength + 1));
    if (oldLength) std::memcpy(joined, *heapText, oldLength);
    if (addLength) std::memcpy(joined + oldLength, text, addLength);
    joined[oldLength + addLength] = '\0';
    MEM_FREE(*heapText);
    *heapText = joined;
}

void String_ReplaceCore(char** out, const char* text, const char* needle, const char* replacement, bool all) {
    using namespace KW_LOCAL;
    if (!text) {
        *out = NewText("", 0);
        return;
    }
    if (!*text || !needle || !*needle) {
        *out = NewText(text, std::strlen(text));
        return;
    }
    if (!replacement) replacement = "";
    const int32_t needleLength = UTF8_Length(needle);
    std::string result;
    const char* rest = text;
    for (;;) {
        // The search goes on in what follows the match, so inserted text is not searched again:
        // "a" replaced by "aa" in "aba" gives "aabaa".
        const int32_t index = UTF8_IndexOf(needle, rest);
        if (index < 0) break;
        const int32_t before = UTF8_ByteOffset(rest, index);
        result.append(rest, static_cast<size_t>(before));
        result.append(replacement);
        rest += before;
        rest += UTF8_ByteOffset(rest, needleLength);
        if (!all) break;
    }
    result.append(rest);
    *out = NewText(result.data(), result.size());
}

int32_t String_FirstCharCode(const char* text) {
    if (!text || !*text) return 0;
    return UTF8_DecodeChar(&text);
}
