// How large a sky the editor holds. The edge and triangle tables (edge_v, triangle_v,
// triangle_n) keep one row per edge or triangle, and element [row, column] lies at
// row × 32000 + column, which must stay within 32 bits: rows 0 to 67,108. Vertices, the
// selection and the other lists of one entry per item have no such bound.
//
// Every edit that adds edges or triangles asks first whether the sky would still fit. When it
// would not, the edit changes nothing and the user is told, with an ordinary message that names
// the limit, in place of the run-time error the table would raise at its first row too many.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CompiledCode.h"

// The number of rows an edge or triangle table can hold.
inline constexpr int64_t kSkyTableRows = static_cast<int64_t>(INT32_MAX / ARRAY_ROW_STRIDE) + 1;

// Whether the sky would still fit with `edges` more edges and `triangles` more triangles.
bool SkyMesh_Fits(CInstance* self, double edges, double triangles);

// The message for an edit refused since the sky would outgrow the tables: `refused` (what did
// not happen), then the counts that would lie beyond the limit, and the limit:
// "Nothing was pasted: the sky would hold 67146 edges (the editor holds at most 67109)".
std::string SkyMesh_TooLargeMessage(const std::string& refused, double edges, double triangles);

// Tells the user that an edit adding the edges and triangles was refused: one message, shown
// as show_message shows it.
void SkyMesh_TellTooLarge(CInstance* self, CInstance* other, const std::string& refused, double edges,
                          double triangles);

// When the sky would not fit with the edges and triangles added, tells the user so and answers
// false; else answers true and shows nothing.
bool SkyMesh_RoomFor(CInstance* self, CInstance* other, const std::string& refused, double edges, double triangles);

// Whether one more triangle on the vertices a, b, c would fit, with the edges among them that
// the sky lacks; `edges` takes their number (3 while the sky has room for three more edges
// anyway, which spares the search).
bool SkyMesh_TriangleFits(CInstance* self, CInstance* other, double a, double b, double c, double* edges);

// The number of edges triangles_update_neighbors_and_edges lists for these triangles: one for
// every side that is not yet linked when its triangle's turn comes (each such side links to the
// first unlinked side of another triangle that joins the same two vertices).
int64_t SkyMesh_RebuiltEdgeCount(const std::vector<std::array<int32_t, 3>>& triangles);

// Whether the edges triangles_update_neighbors_and_edges would list for the sky's triangles fit
// their table; `edges` takes their number (three a triangle where that fits anyway, or where
// the corners are no whole numbers to count them by).
bool SkyMesh_RebuildFits(CInstance* self, double* edges);
