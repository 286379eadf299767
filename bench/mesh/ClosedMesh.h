// The mesh benchmarks' game: a controller whose variables hold the SkyModel, its references
// bound as the loader binds them, and closed meshes of a chosen size.
//
// Sizes: 728 triangles (the starting mesh), 10,000, and 44,000: a closed mesh of 50,000
// triangles needs 75,000 edge rows, and the runner's packed array index (row × 32000 + column
// in 32 bits) reaches no row past 67,108, so 44,000 triangles (66,000 edges) is the largest
// closed mesh the edge table can hold.
#pragma once

class CInstance;

// The controller of the bench game (made at the first call).
CInstance* BenchController();
// A closed mesh: the starting mesh for 728, otherwise rings of vertices joined band by band,
// each cell split into two triangles, and the two end rings closed by fans around a pole
// vertex: 2 × columns × rings triangles and 1.5 times as many edges. Only the vertices and the
// triangles' corners are written; the edges and the links are the rebuild's to make.
void BuildClosedMesh(CInstance* self, int triangles);

// The triangles of such a mesh, by their corners' vertex indices: the fan around the first pole
// (vertex 0), the bands between the rings of `columns` vertices (from vertex 1, ring by ring),
// and the fan around the other pole (the last vertex, after the rings).
template <typename AddTriangle>
void ClosedMeshTriangles(int columns, int rings, AddTriangle&& add) {
    const double south = 1.0 + static_cast<double>(rings) * columns;
    auto ring = [&](int r, int c) { return 1.0 + r * columns + (c % columns); };
    for (int c = 0; c < columns; ++c) add(0, ring(0, c), ring(0, c + 1));
    for (int r = 0; r + 1 < rings; ++r) {
        for (int c = 0; c < columns; ++c) {
            add(ring(r, c), ring(r + 1, c), ring(r, c + 1));
            add(ring(r + 1, c), ring(r + 1, c + 1), ring(r, c + 1));
        }
    }
    for (int c = 0; c < columns; ++c) add(south, ring(rings - 1, c + 1), ring(rings - 1, c));
}
