// Bridges between the UTF-8 texts scripts hold and the UTF-16 code units the String methods
// count in. Every decoder stops at the terminating NUL: a truncated or malformed sequence
// (a missing or wrong continuation byte, a stray continuation byte, an overlong form, a code
// point above U+10FFFF) decodes as U+FFFD. Surrogate code points written in three bytes, as a
// lone surrogate of a script string is kept, decode as themselves.
#pragma once
#include <cstdint>
#include "core/DynValue.h"
#include "script/ScriptObject.h"

constexpr uint32_t UNICODE_REPLACEMENT = 0xFFFD;

// A UTF-16 copy of a text. String objects keep one as an owned pointer property.
class C_UTF16String : public COwnedObject {
public:
    explicit C_UTF16String(const char* utf8);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    uint16_t* m_pUnits = nullptr;  // memory-manager block, null when empty
    int32_t m_Count = 0;
};

// A decoding position over a NUL-terminated UTF-8 text.
struct UTF8Cursor {
    const char* start;
    const char* position;
    int32_t length;  // bytes before the NUL
};
void UTF8Cursor_Init(UTF8Cursor* cursor, const char* text);
// The next code point (0 at the NUL, where the cursor stays).
uint32_t UTF8Cursor_Next(UTF8Cursor* cursor);

// The UTF-8 text of count units from start (clamped to the string) as a new string value.
// A surrogate that has no partner in the range is written as its own value.
void UTF16_ToUTF8(const C_UTF16String* string, DynValue* result, int32_t start, int32_t count);
// The first unit index at or after start where the needle occurs, or -1. An empty needle
// gives the smaller of start and the haystack's count.
int32_t UTF16_IndexOf(const C_UTF16String* haystack, const C_UTF16String* needle, int32_t start);
// The UTF-16 code unit at a unit index of a string value; 0 beyond its end.
uint32_t UTF8_CharCodeAt(const DynValue* string, int32_t index);
// Writes a code point in its UTF-8 form (1 to 4 bytes; no terminator); the bytes written.
int32_t UTF8_EncodeCodePoint(char* out, uint32_t codePoint);

// The SplitMatch step of String.prototype.split for a text separator, on byte positions.
struct SplitMatchState {
    int32_t end;           // q + the separator's length
    int32_t captureCount;  // always 0: a text separator captures nothing
};
// True and the state when the separator's bytes occur in the text at q.
bool SplitMatch(const char* text, int32_t q, const char* separator, SplitMatchState* state);
