// A plain copy of the SkyModel tables of an instance (live rows only), the invariant checker
// that the mesh tests run after every operation, and small helpers for the tests' fixtures.
#pragma once
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CInstance;

struct SkyMeshState {
    std::vector<double> vx, vy, vz, color, group, layer;
    std::vector<double> x2d, y2d, d2d;  // empty when the projection tables were never written
    std::vector<std::array<double, 2>> edges;
    std::vector<std::array<double, 3>> corners;
    std::vector<std::array<double, 3>> links;
    std::vector<double> relevant;
    std::vector<double> selected;

    size_t V() const { return vx.size(); }
    size_t E() const { return edges.size(); }
    size_t F() const { return corners.size(); }
    long Euler() const { return static_cast<long>(V()) - static_cast<long>(E()) + static_cast<long>(F()); }
    bool operator==(const SkyMeshState&) const = default;
};

// Reads the live rows of every SkyModel table of the instance (a missing element reads as NaN).
SkyMeshState SkyMesh_Read(CInstance* self);
// The same into an existing state, whose memory it reuses (for reads over and over of a large mesh).
void SkyMesh_ReadInto(CInstance* self, SkyMeshState* into);
// Writes the tables and counts of a state into the instance.
void SkyMesh_Write(CInstance* self, const SkyMeshState& state);

// A vertex pair, smaller index first.
using VertexPair = std::pair<long, long>;
VertexPair PairOf(double a, double b);

struct InvariantOptions {
    // Sides that may lack an edge row (an edge removed while it still carried triangles).
    std::set<VertexPair> sidesWithoutEdge;
    // Every side shared by exactly two triangles must link them (a manifold mesh built by
    // creation alone); off where non-manifold sides have come and gone.
    bool requireSharedSidesLinked = false;
    // Every triangle faces in; off where editing may turn triangles over (a grab, a flip), which
    // only error solving mends.
    bool requireFacingIn = true;
    // Every edge is the side of a triangle; on where the operation promises to leave no free edge.
    bool requireNoFreeEdges = false;
    // Every entry of the relevant list names a vertex; off where a loaded project keeps the list
    // of the mesh before it (the file does not hold the list, and nothing reads a vertex by it).
    bool requireRelevantVertices = true;
};

// The violated invariants, one line each; empty when the mesh is sound.
std::vector<std::string> SkyMesh_CheckInvariants(const SkyMeshState& state, const InvariantOptions& options = {});

// Number of triangles with both vertices as corners.
int SkyMesh_TrianglesOnPair(const SkyMeshState& state, double a, double b);
