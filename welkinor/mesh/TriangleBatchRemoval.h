// The removal of many triangles in one go, each followed by the removal of its sides' edges that
// no triangle uses any more: the delete brush's work in a frame. The outcome is that of
//
//     for each row r in `rows` (increasing), the k-th of them:
//         triangle_destroy(r - k)
//         for each side (p, q) of its corners (a, b), (b, c), (c, a):
//             e = vertices_get_line(p, q)
//             if (e != -1 && edge_get_triangles(e)[0] == -1) edge_destroy(e)
//
// in the tables up to their counts, the neighbour links (each removal opens the first link
// back to the removed triangle in each of its neighbours, and lowers every link at or above
// it) and the relevant list included; the cost grows with the table sizes once and with the
// number removed, not with their product.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/CompiledCode.h"

// One triangle to remove: its row before any removal and its corners.
struct SkyMeshRemovedTriangle {
    double row;
    std::array<double, 3> corners;
};

// Removes the triangles (rows increasing, each once) as above and answers true; answers false
// and changes nothing when the tables hold what the quick form does not model (corners, ends or
// links that are no whole numbers, links to no row, an epsilon of 0 or of 1 and more), for the
// caller to remove them one by one.
bool SkyMesh_RemoveTrianglesWithFreeSides(CInstance* self, const std::vector<SkyMeshRemovedTriangle>& removed);
