// The scripts that change the mesh's topology in place: flipping the shared edge of two
// triangles, collapsing an edge into one vertex, and splitting a triangle or an edge around a
// new vertex. Each runs on the SkyModel tables of the instance that runs it (the controller).
#pragma once
#include <vector>

#include "core/CompiledCode.h"

DynValue* ksc_Script_edge_flip(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_edge_collapse(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_triangle_subdivide(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_edge_subdivide(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Rebuilds the neighbour links of the triangles in `touched` after their corners changed.
// `neighbours` are the triangles that may lie across their sides (their links from before the
// change; entries of -1 and of touched triangles are skipped). Every link from a neighbour into
// a touched triangle is cleared, every link of a touched triangle is cleared, and then each side
// of a touched triangle is linked, both ways, to the first triangle among the touched ones and
// the neighbours that has an unlinked side joining the same two vertices. Links stay mutual; a
// side that meets no such side is left at -1.
void SkyMesh_RelinkTriangles(CInstance* self, const std::vector<double>& touched, const std::vector<double>& neighbours);
