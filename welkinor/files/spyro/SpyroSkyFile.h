// The Spyro sky file (.sky) as the readers see it: the whole file in memory, read through
// little-endian reads that check their bounds, the file header (background colour and sector
// table), and what the scripts share around it: their text argument, the background colour,
// and the one message that refuses a file.
//
// Header: a nonzero word, the background's red, green and blue, a zero byte, the sector count N
// and N sector offsets from the start of the file. A sector's own header starts 8 bytes after
// its offset; its layout depends on the game (Spyro 1, or Spyro 2 and 3).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/CompiledCode.h"

// A file's bytes. Every read is of a whole value that lies inside the file; a value that does
// not reads as 0 (the type test relies on that), and Has tells the importers beforehand.
class SpyroSkyBytes {
public:
    SpyroSkyBytes() = default;
    explicit SpyroSkyBytes(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}

    uint64_t Size() const { return m_Bytes.size(); }
    // True when the `count` bytes from `offset` lie inside the file (an empty range always does).
    bool Has(uint64_t offset, uint64_t count) const {
        return count == 0 || (offset <= m_Bytes.size() && count <= m_Bytes.size() - offset);
    }
    uint8_t U8(uint64_t offset) const { return Has(offset, 1) ? m_Bytes[offset] : 0; }
    uint16_t U16(uint64_t offset) const {
        return Has(offset, 2) ? static_cast<uint16_t>(m_Bytes[offset] | m_Bytes[offset + 1] << 8) : 0;
    }
    int16_t I16(uint64_t offset) const { return static_cast<int16_t>(U16(offset)); }
    uint32_t U32(uint64_t offset) const {
        if (!Has(offset, 4)) return 0;
        return static_cast<uint32_t>(m_Bytes[offset]) | static_cast<uint32_t>(m_Bytes[offset + 1]) << 8 |
               static_cast<uint32_t>(m_Bytes[offset + 2]) << 16 | static_cast<uint32_t>(m_Bytes[offset + 3]) << 24;
    }

private:
    std::vector<uint8_t> m_Bytes;
};

// Reads the whole file as buffer_load finds it (the save area's copy first, else the bundle's;
// a URL is refused). False when there is no such file.
bool SpyroSkyFile_Load(const std::string& name, SpyroSkyBytes* bytes);

// The file header as the importers read it.
struct SpyroSkyHeader {
    uint8_t red = 0, green = 0, blue = 0;
    std::vector<uint32_t> sectorOffsets;
    // red + green × 256 + blue × 65536
    double Colour() const { return red + green * 256.0 + blue * 65536.0; }
};
// False when the header or the sector table runs past the end of the file.
bool SpyroSkyFile_ReadHeader(const SpyroSkyBytes& bytes, SpyroSkyHeader* header);

namespace app {

// argumentN as a text ("" for a value that is not one).
std::string SpyroTextArgument(int argc, DynValue** args, int n);
// argumentN as the integer the scripts' shifts and masks work on: its whole-number part (a value
// beyond the 64-bit range, or NaN, as 0).
int64_t SpyroWholeArgument(int argc, DynValue** args, int n);
// The room's background colour (the built-in variable background_color), read and set.
double SpyroBackground(CInstance* self);
void SpyroSetBackground(CInstance* self, double colour);
// show_message("Invalid sky file"): a file the readers refuse, reported once; the readers then
// change nothing.
void SpyroRefuseFile(CInstance* self, CInstance* other);
// The largest number of rows a two-dimensional table can hold: row × 32000 + column must stay
// a 32-bit index, so the last row is 67,108.
inline constexpr int64_t kSpyroTableRows = 67109;

}  // namespace app
