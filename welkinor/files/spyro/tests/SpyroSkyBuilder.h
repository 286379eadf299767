// Spyro sky files made from their layouts, for the tests and benchmarks: the container (header
// word, background colour, sector table), Spyro 1 and Spyro 2/3 sectors, and the packed words.
// The sectors follow the table in order; each sector's bytes are exactly its layout.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using SpyroFileBytes = std::vector<uint8_t>;

// The fields of a vertex word: X and Y 0 to 2047, Z 0 to 1023.
struct SpyroVertex {
    int x = 0, y = 0, z = 0;
};
struct SpyroColour {
    int red = 0, green = 0, blue = 0, spare = 0;
};

// A Spyro 1 polygon: three vertex indices and three colour indices of its sector.
struct Spyro1Polygon {
    std::array<int, 3> corners{};
    std::array<int, 3> colours{};
};
struct Spyro1Sector {
    uint32_t word0 = 0, word1 = 0;
    int a = 0, b = 0, c = 0;  // subtracted from Y, from Z, added to X
    std::vector<SpyroVertex> vertices;
    std::vector<SpyroColour> colours;
    std::vector<Spyro1Polygon> polygons;
};

// A Spyro 2/3 polygon: its word's first corner and three colour numbers, its stream's second
// and third corners, and its strip vertices (vertex, colour number, strip flag).
struct SpyroStripVertex {
    int vertex = 0, colour = 0;
    bool flag = false;
};
struct Spyro2Polygon {
    int va = 0, vb = 0, vc = 0;
    int ka = 0, kb = 0, kc = 0;
    std::vector<SpyroStripVertex> strip;
};
struct Spyro2Sector {
    uint32_t word0 = 0, word1 = 0;
    int dy = 0, dz = 0, dx = 0, unused = 0;
    std::vector<SpyroVertex> vertices;
    std::vector<SpyroColour> colours;
    std::vector<Spyro2Polygon> polygons;
    int wordPadding = 0;  // P = 4 × the polygons + this (0 to 3 bytes that are not read)
};

template <typename Sector>
struct SpyroSkySpec {
    uint32_t headerWord = 1;
    int red = 0, green = 0, blue = 0, spare = 0;
    std::vector<Sector> sectors;
};
using Spyro1Sky = SpyroSkySpec<Spyro1Sector>;
using Spyro2Sky = SpyroSkySpec<Spyro2Sector>;

SpyroFileBytes SpyroSky_Bytes(const Spyro1Sky& sky);
SpyroFileBytes SpyroSky_Bytes(const Spyro2Sky& sky);
// The offset of sector s in a file made by SpyroSky_Bytes (read from its table).
uint32_t SpyroSky_SectorOffset(const SpyroFileBytes& file, int s);

std::array<uint8_t, 4> SpyroPack_Vertex(int x, int y, int z);
std::array<uint8_t, 4> SpyroPack_Indices(int first, int second, int third);
std::array<uint8_t, 4> SpyroPack_Polygon(int va, int ka, int kb, int kc, int strip);

// Little-endian values written over a file's bytes (growing it as needed).
void SpyroPoke8(SpyroFileBytes* file, size_t offset, uint32_t value);
void SpyroPoke16(SpyroFileBytes* file, size_t offset, uint32_t value);
void SpyroPoke32(SpyroFileBytes* file, size_t offset, uint32_t value);
uint32_t SpyroPeek32(const SpyroFileBytes& file, size_t offset);

void SpyroSky_Write(const std::string& path, const SpyroFileBytes& file);

// Skies of `sectors` equal sectors in a row, each 32 dome-file units further along x, so that
// neighbours share their border of four vertices. A sector holds a wheel of eight triangles
// round a centre (one polygon with seven strip vertices in Spyro 2/3) and a strip of four
// below it (one polygon with three strip vertices, two of them flagged); its twelve vertices
// stand at varied heights, its colours are four.
Spyro1Sky SpyroSky_EqualSectors1(int sectors);
Spyro2Sky SpyroSky_EqualSectors2(int sectors);
