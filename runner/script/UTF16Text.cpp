/*
 * Converts between UTF-8 and UTF-16 and searches texts in either form. UTF8Cursor hands out one
 * code point per call and 0 at the end; C_UTF16String and UTF8_CharCodeAt both read through it, so
 * they count units alike. UTF16_ToUTF8 goes the other way for a range of units. Malformed UTF-8
 * becomes the replacement character, but a surrogate encoded alone is decoded as it stands.
 */
#include "script/UTF16Text.h"

#include <cstring>
#include <string>

#include "core/MemoryManager.h"

namespace {
namespace KW_LOCAL {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one code point at p (before end, which is the NUL); *length is the bytes taken.
uint32_t DecodeAt(const unsigned char* p, const unsigned char* end, int32_t* length) {
    const unsigned char lead = p[0];
    *length = 1;
    if (lead < 0x80) return lead;
    int32_t extra;
    uint32_t cp;
    uint32_t minimum;
    // minimum is the smallest code point that needs this length. E2 82 AC builds up as 0x2, 0x82,
    // 0x20AC, which is above 0x800 and stands.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return UNICODE_REPLACEMENT;  // a stray continuation byte or no UTF-8 lead at all
    }
    for (int32_t i = 1; i <= extra; ++i) {
        // The length covers only the bytes accepted so far, so decoding resumes at the byte that
        // broke the sequence.
        if (p + i >= end || !IsContinuation(p[i])) return UNICODE_REPLACEMENT;  // cut short
        cp = (cp << 6) | (p[i] & 0x3F);
        *length = i + 1;
    }
    // Overlong forms are refused: C0 80 would otherwise give 0, which the cursor's callers take as
    // the end. Surrogate values pass, so texts made by JS_UnitText can be read back.
    if (cp < minimum || cp > 0x10FFFF) return UNICODE_REPLACEMENT;
    return cp;
}

int32_t UnitCount(uint32_t cp) { return cp > 0xFFFF ? 2 : 1; }

}  // namespace KW_LOCAL
}  // namespace

void UTF8Cursor_Init(UTF8Cursor* cursor, const char* text) {
    // The cursor points into the caller's text without copying it, so that text must outlive the
    // cursor.
    cursor->start = text ? text : "";
    cursor->position = cursor->start;
    cursor->length = static_cast<int32_t>(std::strlen(cursor->start));
}

uint32_t UTF8Cursor_Next(UTF8Cursor* cursor) {
    const auto* p = reinterpret_cast<const unsigned char*>(cursor->position);
    const auto* end = reinterpret_cast<const unsigned char*>(cursor->start) + cursor->length;
    if (p >= end) return 0;
    int32_t length;
    const uint32_t cp = KW_LOCAL::DecodeAt(p, end, &length);
    cursor->position += length;
    return cp;
}

// Writes no NUL and returns the byte count; out needs room for four bytes. 0x1F600 gives F0 9F 98
// 80.
int32_t UTF8_EncodeCodePoint(char* out, uint32_t cp) {
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (cp < 0x80) {
        o[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp > 0x10FFFF) return UTF8_EncodeCodePoint(out, UNICODE_REPLACEMENT);
    o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

C_UTF16String::C_UTF16String(const char* utf8) {
    UTF8Cursor cursor;
    UTF8Cursor_Init(&cursor, utf8);
    // The first pass counts units so the array is allocated once at its exact size; the second
    // must decode the same way or it would overrun the array.
    int32_t count = 0;
    while (uint32_t cp = UTF8Cursor_Next(&cursor)) count += KW_LOCAL::UnitCount(cp);
    if (count == 0) return;
    m_pUnits = static_cast<uint16_t*>(MEM_ALLOC(sizeof(uint16_t) * static_cast<size_t>(count)));
    m_Count = count;
    UTF8Cursor_Init(&cursor, utf8);
    int32_t i = 0;
    while (uint32_t cp = UTF8Cursor_Next(&cursor)) {
        if (cp < 0x10000) {
            m_pUnits[i++] = static_cast<uint16_t>(cp);
        } else {
            // 0x1F600 less 0x10000 is 0xF600: its upper ten bits give 0xD83D, the lower ten
            // 0xDE00.
            m_pUnits[i++] = static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
            m_pUnits[i++] = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
}

C_UTF16String::~C_UTF16String() { MEM_FREE(m_pUnits); }

void UTF16_ToUTF8(const C_UTF16String* string, DynValue* result, int32_t start, int32_t count) {
    const int32_t total = string ? string->m_Count : 0;
    if (start < 0) start = 0;
    if (start > total) start = total;
    if (count < 0) count = 0;
    // start is settled first, so total - start is not negative; subtracting also avoids an
    // overflow of start + count.
    if (count > total - start) count = total - start;
    std::string text;
    text.reserve(static_cast<size_t>(count) * 3);
    char bytes[4];
    uint32_t pending = 0;
    bool havePending = false;
    const int32_t last = start + count - 1;
    for (int32_t i = start; i <= last; ++i) {
        const uint32_t u = string->m_pUnits[i];
        uint32_t cp;
        if (u < 0xD800 || u > 0xDFFF) {
            cp = u;
            havePending = false;
        } else if (u <= 0xDBFF) {
            // A high unit at the end of the range has no partner there and is encoded alone.
            if (i == last) {
                cp = u;
            } else {
                // Only a low unit right after this one completes the pair; any other unit discards
                // the pending value.
                pending = ((u - 0xD800) << 10) + 0x10000;
                havePending = true;
                continue;
            }
        } else {
            cp = havePending ? pending + (u - 0xDC00) : u;
            havePending = false;
        }
        text.append(bytes, static_cast<size_t>(UTF8_EncodeCodePoint(bytes, cp)));
    }
    DynValue_SetString(result, text.c_str());
}

int32_t UTF16_IndexOf(const C_UTF16String* haystack, const C_UTF16String* needle, int32_t start) {
    const int32_t h = haystack ? haystack->m_Count : 0;
    const int32_t n = needle ? needle->m_Count : 0;
    if (start < 0) start = 0;
    // An empty needle matches where the search starts, or at the end if the start lies beyond it.
    if (n == 0) return start < h ? start : h;
    if (start >= h) return -1;
    for (int32_t a = start; a <= h - n; ++a) {
        if (std::memcmp(haystack->m_pUnits + a, needle->m_pUnits, sizeof(uint16_t) * static_cast<size_t>(n)) == 0)
            return a;
    }
    return -1;
}

uint32_t UTF8_CharCodeAt(const DynValue* string, int32_t index) {
    if (index < 0) return 0;
    UTF8Cursor cursor;
    UTF8Cursor_Init(&cursor, DynValue_GetText(string));
    int32_t unit = 0;
    // The text is walked from its beginning on each call, so the cost grows with index. unit is
    // the index of the current code point's first unit: after code points of 1 and 2 units, the
    // next one starts at 3.
    while (uint32_t cp = UTF8Cursor_Next(&cursor)) {
        if (cp < 0x10000) {
            if (unit == index) return cp;
        } else {
            if (unit == index) return 0xD800 + (((cp - 0x10000) >> 10) & 0x3FF);
            if (unit + 1 == index) return 0xDC00 + (cp & 0x3FF);
        }
        unit += KW_LOCAL::UnitCount(cp);
    }
    return 0;
}

bool SplitMatch(const char* text, int32_t q, const char* separator, SplitMatchState* state) {
    if (!text || !separator || q < 0) return false;
    const size_t s = std::strlen(text);
    const size_t r = std::strlen(separator);
    // The length test comes first so that memcmp stays inside the text. state is written only on a
    // match: "," at 1 in "a,b" sets end to 2.
    if (s < static_cast<size_t>(q) + r) return false;
    if (std::memcmp(text + q, separator, r) != 0) return false;
    state->end = q + static_cast<int32_t>(r);
    state->captureCount = 0;
    return true;
}
