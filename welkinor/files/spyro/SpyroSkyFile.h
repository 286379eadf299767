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
    // The colour record at the offset (red, green, blue, one unused byte) as a script colour,
    // red + green × 256 + blue × 65536.
    double Colour(uint64_t offset) const { return U8(offset) + U8(offset + 1) * 256.0 + U8(offset + 2) * 65536.0; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Reads the whole file as buffer_load finds it (the save area's copy first, else the bundle's;
// a URL is refused). False when there is no such file.
bool SpyroSkyFile_Load(const std::string& name, SpyroSkyBytes* bytes);

// The file header as the importers read it.
struct SpyroSkyHeader {
    uint32_t word = 0;  // the header word, which no reader interprets
    uint8_t red = 0, green = 0, blue = 0;
    std::vector<uint32_t> sectorOffsets;
    // red + green × 256 + blue × 65536
    double Colour() const { return red + green * 256.0 + blue * 65536.0; }
};
// False when the header or the sector table runs past the end of the file.
bool SpyroSkyFile_ReadHeader(const SpyroSkyBytes& bytes, SpyroSkyHeader* header);
// SpyroSkyFile_Load, then SpyroSkyFile_ReadHeader.
bool SpyroSkyFile_Open(const std::string& name, SpyroSkyBytes* bytes, SpyroSkyHeader* header);

// Opens the file and reads each sector in table order with read(bytes, offset, &sector), offset
// being the sector's table offset; false when the file cannot be opened or a sector is refused.
template <typename Sector, typename Read>
bool SpyroSkyFile_ReadSectors(const std::string& name, SpyroSkyHeader* header, std::vector<Sector>* sectors, Read read) {
    SpyroSkyBytes bytes;
    if (!SpyroSkyFile_Open(name, &bytes, header)) return false;
    sectors->resize(header->sectorOffsets.size());
    for (size_t s = 0; s < sectors->size(); ++s) {
        if (!read(bytes, header->sectorOffsets[s], &(*sectors)[s])) return false;
    }
    return true;
}

// A Spyro 1 sector at its table offset o: the two sector words at o and o + 4; A, B (signed
// 16-bit), the vertex count V (unsigned), C (signed), the polygon count P and the colour count K
// (unsigned) from o + 8; the marker at o + 20; then V vertex words, K colour records and P
// polygons of two index words (vertices, colours).
struct Spyro1SectorLayout {
    int64_t a = 0, b = 0, c = 0;
    uint64_t vertexCount = 0, polygonCount = 0, colourCount = 0;
    uint64_t vertices = 0, colours = 0, polygons = 0;  // where each block starts
};
// False when the sector's header or one of its blocks runs past the end of the file.
bool SpyroSkyFile_ReadSpyro1Sector(const SpyroSkyBytes& bytes, uint64_t o, Spyro1SectorLayout* sector);

namespace app {

// argumentN as a text ("" for a value that is not one).
std::string SpyroTextArgument(int argc, DynValue** args, int n);
// argumentN as the integer the scripts' shifts and masks work on: its whole-number part (a value
// beyond the 64-bit range, or NaN, as 0).
int64_t SpyroWholeArgument(int argc, DynValue** args, int n);
// The room's background colour (the built-in variable background_color), read and set.
double SpyroBackground(CInstance* self);
void SpyroSetBackground(CInstance* self, double colour);
// show_message(text): "#" breaks the line.
void SpyroShowMessage(CInstance* self, CInstance* other, const std::string& text);
// show_message("Invalid sky file"): a file the readers refuse, reported once; the readers then
// change nothing.
void SpyroRefuseFile(CInstance* self, CInstance* other);

}  // namespace app
