// The packed words of a Spyro sky, each 32 bits little-endian (w = b0 + b1 × 256 + b2 × 65536
// + b3 × 16777216), with unsigned fields:
// - a vertex word holds X in bits 21–31, Y in bits 10–20 and Z in bits 0–9;
// - an index word holds three 10-bit indices in bits 2–11, 12–21 and 22–31 (bits 0 and 1 unused);
// - a Spyro 2/3 polygon word holds the strip-vertex count E in bits 0–2, the colour numbers of
//   the three corners in bits 3–9, 10–16 and 17–23 and the first corner's vertex in bits 24–31.
#pragma once
#include <array>
#include <cstdint>

//
// The decoders take the four bytes in file order and compute the fields with integer shifts and
// masks, as the scripts do (so a "byte" above 255 reaches the fields the way the scripts let it).
struct SpyroPolygonWord {
    int64_t strip;                  // E, the strip vertices that follow the polygon
    std::array<int64_t, 3> colour;  // kA, kB, kC
    int64_t vertex;                 // vA
};

using SpyroFields = std::array<int64_t, 3>;
SpyroFields SpyroWord_Position(int64_t b0, int64_t b1, int64_t b2, int64_t b3);  // X, Y, Z
SpyroFields SpyroWord_Indices(int64_t b0, int64_t b1, int64_t b2, int64_t b3);   // first, second, third
SpyroPolygonWord SpyroWord_Polygon(int64_t b0, int64_t b1, int64_t b2, int64_t b3);

// The same for the word at an offset of a file (inside it).
class SpyroSkyBytes;
SpyroFields SpyroWord_PositionAt(const SpyroSkyBytes& bytes, uint64_t offset);
SpyroFields SpyroWord_IndicesAt(const SpyroSkyBytes& bytes, uint64_t offset);
SpyroPolygonWord SpyroWord_PolygonAt(const SpyroSkyBytes& bytes, uint64_t offset);
