/*
 * Classifies code points with a switch for the common blanks and a binary search of the sorted
 * ranges for the rest, and decodes UTF-8 one code point at a time, answering a length of at least
 * 1 so that a scan keeps moving.
 */
#include "core/WhiteSpace.h"

#include <algorithm>

bool JS_IsWhiteSpace(uint32_t c) {
    switch (c) {
    case 0x20: case 0x09: case 0x0A: case 0x0D: case 0x0B: case 0x0C: case 0xA0: case 0x2028:
        return true;
    default:
        break;
    }
    if (c <= 0xA0) return false;
    const WhiteSpaceRange* end = kWhiteSpaceRanges + kWhiteSpaceRangeCount;
    // Finds the first range that starts beyond c, so only the range before it can hold c; when
    // there is none before it, c precedes the whole table.
    const WhiteSpaceRange* r =
        std::upper_bound(kWhiteSpaceRanges, end, c, [](uint32_t v, const WhiteSpaceRange& range) { return v < range.first; });
    return r != kWhiteSpaceRanges && c <= r[-1].last;
}

uint32_t WhiteSpace_DecodeUTF8(const char* text, int32_t* length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    *length = 1;
    const uint32_t b0 = s[0];
    if (b0 < 0x80) return b0;
    int32_t n;
    uint32_t c;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        c = b0 & 0x07;
    } else {
        return 0xFFFD;
    }
    // Each continuation byte is looked at only after the one before it was one (a NUL stops).
    for (int32_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (s[i] & 0x3F);
    }
    // Rejects overlong forms, such as E0 80 80, which would give 0, and four-byte values past
    // U+10FFFF.
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF))) return 0xFFFD;
    *length = n;
    return c;
}
