#include "core/CRC32.h"

#include <cstring>
#include <zlib.h>

// zlib computes the standard CRC-32 (register inverted at both ends); the runner's hash is
// the register without the final inversion, i.e. its complement.

void CRC32_InitTable() { (void)get_crc_table(); }

uint32_t CRC32_String(const char* text) {
    if (!text) return 0xFFFFFFFFu;
    return CRC32_Buffer(text, static_cast<int>(std::strlen(text)));
}

uint32_t CRC32_Buffer(const void* bytes, int length) {
    if (length <= 0) return 0xFFFFFFFFu;
    uLong crc = crc32(0L, static_cast<const Bytef*>(bytes), static_cast<uInt>(length));
    return ~static_cast<uint32_t>(crc);
}
