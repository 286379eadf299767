// CRC32 as the runner hashes names: the reflected 0xEDB88320 register without final inversion.
#pragma once
#include <cstdint>

void CRC32_InitTable();
uint32_t CRC32_String(const char* text);
uint32_t CRC32_Buffer(const void* bytes, int length);
