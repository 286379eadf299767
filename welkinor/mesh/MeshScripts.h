// The scripts of the sky mesh: the starting model, triangle creation and neighbour links, the
// topology queries, triangle orientation and edge distance, and removal. Each runs on the
// SkyModel tables of the instance that runs it (always the controller) with the runner's
// script calling convention.
#pragma once
#include "core/CompiledCode.h"

// The starting mesh.
DynValue* ksc_Script_model_init(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Triangle creation, neighbour links and mesh queries.
DynValue* ksc_Script_vertices_create_triangle(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_triangles_update_neighbors_and_edges(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_edge_get_triangles(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_edge_exists(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_vertices_get_line(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_triangle_exists(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_vertex_is_trapped(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Triangle orientation and edge distance.
DynValue* ksc_Script_triangle_normal(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_triangle_is_facing_in(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_point_line_distance_3d(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Removal of triangles, edges and vertices.
DynValue* ksc_Script_triangle_destroy(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_edge_destroy(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_edge_destroy_quick(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_vertex_destroy(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Appends the edge (a, b) to the edge table; the second form only when edge_exists finds no
// edge joining the two vertices.
void SkyMesh_AppendEdge(CInstance* self, double a, double b);
void SkyMesh_AddEdgeIfMissing(CInstance* self, CInstance* other, double a, double b);

// The two forms of the neighbour-and-edge pass that triangles_update_neighbors_and_edges and
// model_init run. Both give the same links, edges and edge order; the scan is the pass as the
// script states it (quadratic in the number of triangles), the sorted form finds the sides that
// meet through a sorted table of vertex pairs and is used whenever the corners are whole
// numbers that the value comparison tells apart exactly.
void SkyMesh_RebuildLinksByScan(CInstance* self, CInstance* other);
void SkyMesh_RebuildLinksSorted(CInstance* self, CInstance* other);
// True when the sorted form gives the scan's result for the current tables and epsilon.
bool SkyMesh_SortedRebuildApplies(CInstance* self);
