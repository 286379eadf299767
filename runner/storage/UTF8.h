// UTF-8 texts as scripts hold them: zero-terminated, characters of one to three bytes
// (16-bit codes). Every routine stops at the terminator even when a lead byte announces
// more bytes than remain.
#pragma once
#include <cstdint>

// The code of the character at the cursor; the cursor moves past it (the terminator decodes
// as 0 and moves one byte; a truncated character stops on the terminator).
uint16_t UTF8_DecodeChar(const char** cursor);
// Writes the 1 to 3 bytes of the code and moves the cursor past them; no terminator.
void UTF8_EncodeChar(char** cursor, uint16_t code);
// Bytes the code takes when encoded (1 to 3).
int UTF8_EncodedSize(uint16_t code);
// Characters before the terminator; 0 for null.
int32_t UTF8_Length(const char* text);
// 0 when equal ignoring the case of A to Z; else the difference of the differing codes.
int UTF8_CompareNoCase(const char* a, const char* b);
// 0 when the first n characters are equal; else the difference of the codes where it stopped.
int UTF8_CompareN(const char* a, const char* b, int32_t n);
// Where the needle first occurs in the text, or null.
const char* UTF8_Find(const char* text, const char* needle);
// The 0-based character index of the needle's first occurrence, -1 when none or either is
// missing or empty.
int32_t UTF8_IndexOf(const char* needle, const char* text);
// The byte offset of character index `index` (0-based), held at the terminator.
int32_t UTF8_ByteOffset(const char* text, int32_t index);
// A new memory-manager text of up to count characters after the first `first` ones.
char* UTF8_Substring(const char* text, int32_t first, int32_t count);
// Deletes count characters from the 1-based index, in place.
void UTF8_DeleteChars(char* text, int32_t index, int32_t count);

// Replaces the heap text (memory manager, may be null) with the concatenation.
void String_AppendTo(char** heapText, const char* text);
// Puts in *out a new memory-manager text: text with the first (or every) occurrence of the
// needle replaced; a copy of the text when there is nothing to replace.
void String_ReplaceCore(char** out, const char* text, const char* needle, const char* replacement, bool all);
// The code of the first character; 0 for null or empty.
int32_t String_FirstCharCode(const char* text);
