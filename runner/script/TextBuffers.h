// Growing byte buffers the string-building built-ins write their texts into.
#pragma once
#include <cstdint>

// A byte buffer that grows by half again whenever a reservation does not fit.
struct TextBuilder {
    char* data = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;
};
// Room for n more bytes (and a NUL); the write position (data + length).
char* TextBuilder_Reserve(TextBuilder* builder, int32_t n);
// Appends a text with its NUL; nothing for a null text.
void TextBuilder_Append(TextBuilder* builder, const char* text);
// Releases the data and empties all three fields.
void TextBuilder_Free(TextBuilder* builder);

// One NUL-terminated text that starts with 32768 bytes and doubles when an append would not
// fit, so it is never written beyond its end.
struct FixedTextBuffer {
    static constexpr int32_t INITIAL_SIZE = 32768;
    char* text = nullptr;
    int32_t size = 0;    // bytes allocated
    int32_t length = 0;  // bytes before the NUL
};
void FixedTextBuffer_Init(FixedTextBuffer* buffer);
void FixedTextBuffer_AppendText(FixedTextBuffer* buffer, const char* text);
// Appends one code point in its UTF-8 form.
void FixedTextBuffer_AppendChar(FixedTextBuffer* buffer, uint32_t codePoint);
void FixedTextBuffer_Free(FixedTextBuffer* buffer);

// The digit alphabets of hexadecimal and radix digits.
extern const char kDigitsLower[37];
extern const char kDigitsUpper[37];
// The position below n (at most 36) at which c is a digit of either alphabet; -1 when none.
int32_t HexDigit_Index(int32_t c, int32_t n);
inline bool HexDigit_Is(int32_t c, int32_t n) { return HexDigit_Index(c, n) >= 0; }
