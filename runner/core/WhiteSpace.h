// White space as text-to-number reading skips it: the ASCII blanks (space, tab, line feed,
// carriage return, vertical tab, form feed), U+00A0, U+2028, and every code point above U+00A0
// whose general category is Mc, Zs, Zl, Zp, Cc, Cf, Cs or Co.
#pragma once
#include <cstdint>

struct WhiteSpaceRange {
    uint32_t first;
    uint32_t last;  // inclusive
};
// Sorted, generated at build time from the Unicode character data.
extern const WhiteSpaceRange kWhiteSpaceRanges[];
extern const int32_t kWhiteSpaceRangeCount;

bool JS_IsWhiteSpace(uint32_t codePoint);

// Decodes one UTF-8 code point at text (NUL-terminated); *length gets its byte count. A byte
// that does not start a well-formed sequence decodes as U+FFFD of length 1; the NUL as 0.
uint32_t WhiteSpace_DecodeUTF8(const char* text, int32_t* length);
