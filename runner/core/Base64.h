// Base64 with the standard alphabet and "=" padding.
#pragma once
#include <cstdint>

// Writes 4 characters per 3 bytes; a last partial group is padded and followed by a NUL.
// Callers pass a zero-filled buffer of 4 * length / 3 + 4 bytes.
void Base64_Encode(const uint8_t* bytes, int length, char* out);
// Decodes up to the first "=" or character outside the alphabet; writes at most size - 1
// bytes, then a NUL when terminate is set and there is room. Answers the bytes written.
int Base64_Decode(const char* text, int size, uint8_t* out, bool terminate);
