// A Spyro sky read whole before anything of the editor changes: the background colour, the
// model vertices and triangles the import makes, and the import's map of the last sectors'
// vertices (vert_redir). The importers fill it through a stager, which finds each position among
// the vertices made so far by its whole-number sums (X + the sector's x offset, Y and Z less
// theirs: two positions of an import are equal exactly when their sums are), so the import's
// time grows with the size of the file alone. Only a sky that the editor's tables can hold is
// put into the mesh.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/CompiledCode.h"

class SpyroSkyBytes;

struct SpyroStagedSky {
    double background = 0;
    // Model vertices: position and the colour the last triangle corner naming it gave it.
    std::vector<double> x, y, z, colour;
    // Model triangles, corners in stored order.
    std::vector<std::array<int32_t, 3>> triangles;
    // vert_redir as the import leaves it: each sector writes its map from index 0.
    std::vector<int32_t> redirect;
    // Per sector, the numbers of vertices and triangles made up to its end.
    std::vector<size_t> sectorVertexEnd, sectorTriangleEnd;
};

class SpyroSkyStager {
public:
    // How a whole-number sum becomes a dome coordinate.
    enum class Unit {
        Spyro1,  // sum / 10.24
        Spyro2,  // (sum / 1024) × 100
    };
    SpyroSkyStager(CInstance* self, CInstance* other, Unit unit) : m_Self(self), m_Other(other), m_Unit(unit) {}

    void SetBackground(double colour) { m_Sky.background = colour; }
    // Sector vertex i stands at the position of the sums: the first model vertex there, or a new
    // white one appended.
    void MapVertex(int32_t i, int64_t sumX, int64_t sumY, int64_t sumZ);
    // The model vertex that sector vertex i stands for.
    int32_t Mapped(int32_t i) const { return m_Sky.redirect[static_cast<size_t>(i)]; }
    // A triangle of model vertices with its corners' colours, in the order read: stored facing
    // away from the dome's centre (triangle_normal of the stored corners · the first corner is
    // not below -1e-10, else the second and third corners are swapped), and each corner's
    // vertex coloured, the first, second and third in turn. Once the triangle table is full the
    // further triangles are only counted: the sky is then refused as too large.
    void AddTriangle(int32_t g0, int32_t g1, int32_t g2, double c0, double c1, double c2);
    void EndSector();
    // Empty when the mesh tables can hold the sky: its triangles, and the edges that rebuilding
    // the neighbour links will list. Otherwise the message that refuses it, with the count that
    // is too large and the tables' limit.
    std::string TooLarge() const;

    const SpyroStagedSky& Sky() const { return m_Sky; }

private:
    double Coordinate(int64_t sum) const;

    CInstance* m_Self;
    CInstance* m_Other;
    Unit m_Unit;
    SpyroStagedSky m_Sky;
    int64_t m_Triangles = 0;  // staged and counted alike
    std::unordered_map<uint64_t, int32_t> m_ByPosition;
};

// Writes the sky into the mesh, in the importers' order: the counts of vertices, edges,
// relevant vertices and triangles set to 0, the background colour, then sector by sector its
// new vertices (group 0, layer default_layer) and its triangles, then vert_redir and the counts.
// With progress, a white square from (0, 0) to (300, 300) is drawn first and, before each
// sector s of N, a black bar from (0, 140) to (300 × s / N, 160); the draw colour stays black.
void SpyroStagedSky_Put(CInstance* self, CInstance* other, const SpyroStagedSky& sky, bool progress);

// The body of an import script: the file named by argument0 read whole, its header read, each
// sector staged by `stageSector` (given the sector's table offset), and the sky checked to fit.
// A damaged file is refused with "Invalid sky file", a sound one too large for the tables with
// the stager's message; the answer is then 0. A sky that fits is put into the mesh and the
// answer is 1.
using SpyroSectorStager = bool (*)(const SpyroSkyBytes& bytes, uint64_t offset, SpyroSkyStager* stager);
DynValue* SpyroStagedSky_Import(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args,
                                SpyroSkyStager::Unit unit, bool progress, SpyroSectorStager stageSector);
