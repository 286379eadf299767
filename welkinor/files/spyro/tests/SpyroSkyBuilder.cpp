/*
 * Turns descriptions of skies into the bytes of sky files and builds two ready-made skies to feed
 * it. Both SpyroSky_Bytes overloads go through one template, Bytes, which appends the header,
 * reserves the sector table, and then fills each entry as its sector is appended. The Put
 * functions append at the end of the buffer, while the Poke functions write at a given offset.
 * Values are little-endian throughout, and counts come from the vectors' sizes, so a description
 * can't disagree with its own counts.
 */
#include "welkinor/files/spyro/tests/SpyroSkyBuilder.h"

#include <fstream>

namespace {
namespace KW_LOCAL {

void Put8(SpyroFileBytes* out, uint32_t v) { out->push_back(static_cast<uint8_t>(v)); }
// Only the low 16 bits are kept, so a negative offset such as -1 comes out as the two bytes FF FF.
void Put16(SpyroFileBytes* out, uint32_t v) {
    Put8(out, v);
    Put8(out, v >> 8);
}
void Put32(SpyroFileBytes* out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}
void PutWord(SpyroFileBytes* out, const std::array<uint8_t, 4>& word) { out->insert(out->end(), word.begin(), word.end()); }

void PutColours(SpyroFileBytes* out, const std::vector<SpyroColour>& colours) {
    for (const SpyroColour& c : colours) {
        Put8(out, c.red);
        Put8(out, c.green);
        Put8(out, c.blue);
        Put8(out, c.spare);
    }
}

// The fixed part is 24 bytes, followed by 4 bytes a vertex, 4 a colour and 8 a polygon. A sector
// with 12 vertices, 4 colours and 12 polygons takes 24 + 48 + 16 + 96 = 184 bytes.
void PutSector(SpyroFileBytes* out, const Spyro1Sector& s) {
    Put32(out, s.word0);
    Put32(out, s.word1);
    Put16(out, static_cast<uint32_t>(s.a));
    Put16(out, static_cast<uint32_t>(s.b));
    Put16(out, static_cast<uint32_t>(s.vertices.size()));
    Put16(out, static_cast<uint32_t>(s.c));
    Put16(out, static_cast<uint32_t>(s.polygons.size()));
    Put16(out, static_cast<uint32_t>(s.colours.size()));
    // This marker stands at byte 20 of the sector. The type tests overwrite it by that offset, so
    // the fields before it must keep their sizes.
    Put32(out, 0xFFFFFFFFu);
    for (const SpyroVertex& v : s.vertices) PutWord(out, SpyroPack_Vertex(v.x, v.y, v.z));
    PutColours(out, s.colours);
    for (const Spyro1Polygon& p : s.polygons) {
        PutWord(out, SpyroPack_Indices(p.corners[0], p.corners[1], p.corners[2]));
        PutWord(out, SpyroPack_Indices(p.colours[0], p.colours[1], p.colours[2]));
    }
}

// The fixed part is 20 bytes, so the first vertex word lands at byte 20, where a Spyro 1 sector
// has its marker.
void PutSector(SpyroFileBytes* out, const Spyro2Sector& s) {
    Put32(out, s.word0);
    Put32(out, s.word1);
    Put16(out, static_cast<uint32_t>(s.dy));
    Put16(out, static_cast<uint32_t>(s.dz));
    // Vertex and colour counts are one byte each here, so a sector can describe at most 255 of
    // either.
    Put8(out, static_cast<uint32_t>(s.vertices.size()));
    Put8(out, static_cast<uint32_t>(s.colours.size()));
    Put16(out, static_cast<uint32_t>(s.dx));
    Put16(out, static_cast<uint32_t>(s.unused));
    // The size covers the polygon words and their padding but not the streams after them: two
    // polygons with a padding of 3 give 4 * 2 + 3 = 11.
    Put16(out, static_cast<uint32_t>(4 * s.polygons.size() + s.wordPadding));
    for (const SpyroVertex& v : s.vertices) PutWord(out, SpyroPack_Vertex(v.x, v.y, v.z));
    PutColours(out, s.colours);
    for (const Spyro2Polygon& p : s.polygons) {
        PutWord(out, SpyroPack_Polygon(p.va, p.ka, p.kb, p.kc, static_cast<int>(p.strip.size())));
    }
    for (int i = 0; i < s.wordPadding; ++i) Put8(out, 0);
    // The streams follow in the same order as the polygon words, because nothing in a stream names
    // its polygon; the word's strip count gives its length, 2 + 2 * strip bytes.
    for (const Spyro2Polygon& p : s.polygons) {
        Put8(out, p.vb);
        Put8(out, p.vc);
        for (const SpyroStripVertex& d : p.strip) {
            Put8(out, d.vertex);
            // The flag takes the top bit, which leaves 0 to 127 for the colour number; colour 0
            // with the flag is 128.
            Put8(out, d.colour | (d.flag ? 128 : 0));
        }
    }
}

template <typename Sky>
SpyroFileBytes Bytes(const Sky& sky) {
    SpyroFileBytes out;
    Put32(&out, sky.headerWord);
    Put8(&out, sky.red);
    Put8(&out, sky.green);
    Put8(&out, sky.blue);
    Put8(&out, sky.spare);
    Put32(&out, static_cast<uint32_t>(sky.sectors.size()));
    const size_t table = out.size();
    // The table must have its full size before the first sector is appended, since its entries are
    // offsets from the start of the file. With ten sectors it fills bytes 12 to 51, and the first
    // entry is 52.
    out.resize(table + 4 * sky.sectors.size());
    for (size_t s = 0; s < sky.sectors.size(); ++s) {
        SpyroPoke32(&out, table + 4 * s, static_cast<uint32_t>(out.size()));
        PutSector(&out, sky.sectors[s]);
    }
    return out;
}

// The twelve places of a sector: the centre 0, the ring 1–8 round it (from the corner (0, 0)
// along y = 0 first), and the row 9–11 one step below the ring's first side.
constexpr int kGrid[12][2] = {{1, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1},
                              {0, -1}, {1, -1}, {2, -1}};

// The height depends on gx only through gx % 2, so columns 0 and 2 are equally high and the border
// vertices of sectors 32 apart coincide. The + 3 keeps the remainder from going negative at gy =
// -1. The centre (1, 1) becomes x 16, y 32 and z 200 + (6 % 5) * 8 = 208.
std::vector<SpyroVertex> SectorVertices() {
    std::vector<SpyroVertex> vertices;
    for (const auto& [gx, gy] : kGrid) {
        vertices.push_back({gx * 16, (gy + 1) * 16, 200 + ((gx % 2 + 2 * gy + 3) % 5) * 8});
    }
    return vertices;
}

const std::vector<SpyroColour> kColours = {{250, 20, 30, 0}, {10, 200, 30, 7}, {40, 50, 220, 0}, {128, 128, 128, 0}};

}  // namespace KW_LOCAL
}  // namespace

SpyroFileBytes SpyroSky_Bytes(const Spyro1Sky& sky) { return KW_LOCAL::Bytes(sky); }
SpyroFileBytes SpyroSky_Bytes(const Spyro2Sky& sky) { return KW_LOCAL::Bytes(sky); }

// The table starts at byte 12, after the header word, the background colour and the sector count,
// so s = 5 reads the entry at byte 32.
uint32_t SpyroSky_SectorOffset(const SpyroFileBytes& file, int s) { return SpyroPeek32(file, 12 + 4 * static_cast<size_t>(s)); }

// X takes the top 11 bits, Y the next 11 and Z the low 10. Nothing is masked, so a value past its
// range would spill into its neighbour. (1, 2, 3) gives 0x00200803, stored as 03 08 20 00.
std::array<uint8_t, 4> SpyroPack_Vertex(int x, int y, int z) {
    const uint32_t w = static_cast<uint32_t>(x) << 21 | static_cast<uint32_t>(y) << 10 | static_cast<uint32_t>(z);
    return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)};
}

// Three fields of 10 bits, the first one lowest, above two bits left at 0. Each index must be 0 to
// 1023; (0, 1, 2) gives 0x00801000.
std::array<uint8_t, 4> SpyroPack_Indices(int first, int second, int third) {
    const uint32_t w =
        static_cast<uint32_t>(third) << 22 | static_cast<uint32_t>(second) << 12 | static_cast<uint32_t>(first) << 2;
    return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)};
}

// From the top: 8 bits of va, 7 each of kc, kb and ka, and 3 of the strip length, which therefore
// can't pass 7. The ready-made wheel (va 2, colours 1, 2, 3, strip 7) gives 0x0206080F.
std::array<uint8_t, 4> SpyroPack_Polygon(int va, int ka, int kb, int kc, int strip) {
    const uint32_t w = static_cast<uint32_t>(va) << 24 | static_cast<uint32_t>(kc) << 17 | static_cast<uint32_t>(kb) << 10 |
                       static_cast<uint32_t>(ka) << 3 | static_cast<uint32_t>(strip);
    return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)};
}

void SpyroPoke8(SpyroFileBytes* file, size_t offset, uint32_t value) {
    // Growing fills the gap with zeros; the file is never shortened.
    if (file->size() < offset + 1) file->resize(offset + 1);
    (*file)[offset] = static_cast<uint8_t>(value);
}
void SpyroPoke16(SpyroFileBytes* file, size_t offset, uint32_t value) {
    SpyroPoke8(file, offset, value);
    SpyroPoke8(file, offset + 1, value >> 8);
}
void SpyroPoke32(SpyroFileBytes* file, size_t offset, uint32_t value) {
    SpyroPoke16(file, offset, value);
    SpyroPoke16(file, offset + 2, value >> 16);
}
// Unlike the Poke functions this doesn't grow the file: all four bytes from offset on must exist.
uint32_t SpyroPeek32(const SpyroFileBytes& file, size_t offset) {
    return static_cast<uint32_t>(file[offset]) | static_cast<uint32_t>(file[offset + 1]) << 8 |
           static_cast<uint32_t>(file[offset + 2]) << 16 | static_cast<uint32_t>(file[offset + 3]) << 24;
}

void SpyroSky_Write(const std::string& path, const SpyroFileBytes& file) {
    // Binary mode keeps a byte of 10 from being expanded to a line ending of two bytes on Windows.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

Spyro1Sky SpyroSky_EqualSectors1(int sectors) {
    Spyro1Sky sky;
    sky.red = 12;
    sky.green = 34;
    sky.blue = 56;
    for (int s = 0; s < sectors; ++s) {
        Spyro1Sector sector;
        sector.word0 = 1000 + s;
        sector.word1 = 2000 + s;
        sector.c = 32 * s;
        sector.vertices = KW_LOCAL::SectorVertices();
        sector.colours = KW_LOCAL::kColours;
        // The wheel, each triangle listed from a different corner, and the strip below.
        const int ring[9] = {1, 2, 3, 4, 5, 6, 7, 8, 1};
        for (int i = 0; i < 8; ++i) {
            // Odd triangles swap their first two corners, which also turns them the other way
            // round: i = 0 gives 0, 1, 2 and i = 1 gives 2, 0, 3.
            const std::array<int, 3> corners = i % 2 ? std::array<int, 3>{ring[i], 0, ring[i + 1]}
                                                      : std::array<int, 3>{0, ring[i], ring[i + 1]};
            sector.polygons.push_back({corners, {i % 4, (i + 1) % 4, (i + 2) % 4}});
        }
        sector.polygons.push_back({{1, 10, 9}, {0, 1, 2}});
        sector.polygons.push_back({{1, 2, 10}, {3, 0, 1}});
        sector.polygons.push_back({{2, 11, 10}, {1, 1, 2}});
        sector.polygons.push_back({{11, 2, 3}, {2, 3, 3}});
        sky.sectors.push_back(sector);
    }
    return sky;
}

Spyro2Sky SpyroSky_EqualSectors2(int sectors) {
    Spyro2Sky sky;
    sky.red = 200;
    sky.green = 100;
    sky.blue = 50;
    for (int s = 0; s < sectors; ++s) {
        Spyro2Sector sector;
        sector.dx = 32 * s;
        sector.vertices = KW_LOCAL::SectorVertices();
        sector.colours = KW_LOCAL::kColours;
        // The wheel round 0: (2, 0, 1), then across 2–0 (2, 0, 3) and on round 0 to (8, 0, 1).
        Spyro2Polygon wheel{2, 0, 1, 1, 2, 3, {}};
        // Seven strip vertices are the most the polygon word can count. The final 1 closes the
        // ring, and v % 4 stays within the four colours.
        for (int v : {3, 4, 5, 6, 7, 8, 1}) wheel.strip.push_back({v, v % 4, false});
        // The strip below the ring: (1, 10, 9), (1, 10, 2), (2, 10, 11), (11, 2, 3).
        Spyro2Polygon strip{1, 10, 9, 0, 1, 2, {{2, 3, false}, {11, 0, true}, {3, 1, false}}};
        sector.polygons = {wheel, strip};
        // The padding runs through 0, 1, 2 and 3, so four or more sectors cover every length.
        sector.wordPadding = s % 4;
        sky.sectors.push_back(sector);
    }
    return sky;
}
