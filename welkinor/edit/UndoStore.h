// The undo history's snapshots. Snapshot L (an undo layer) is record L of the store: the five
// counts of the mesh as they were, and each list as reals sized to the entries its count
// covers, so that a record holds any size of mesh and a smaller snapshot written over a larger
// one keeps nothing of it. The store belongs to the editing code; which records form the
// history and which can be redone is told by the controller's num_undo_layers and
// num_redo_layers, as the undo scripts keep them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct UndoLayer {
    double num_vertices = 0;
    std::vector<double> vertex_x, vertex_y, vertex_z, vertex_color, vertex_group, vertex_layer;
    double num_edges = 0;
    std::vector<double> edge_v1, edge_v2;
    double num_triangles = 0;
    std::vector<double> triangle_v1, triangle_v2, triangle_v3;
    std::vector<double> triangle_n1, triangle_n2, triangle_n3;
    double num_relevant_vertices = 0;
    std::vector<double> relevant_vertex;
    double num_selected_vertices = 0;
    std::vector<double> selected_vertex;
};

// Record L, or null when no snapshot L was ever written (or L is negative).
const UndoLayer* UndoStore_Layer(int64_t layer);
// Record L (L ≥ 0) to be written, adding empty records up to it as needed.
UndoLayer& UndoStore_Record(int64_t layer);
// Empties a list of a record to take n entries. Its storage is kept when it has room for n to
// 1.1 × n entries (a snapshot written over one of about its size), else replaced by storage
// for exactly n, so that no record holds more than a tenth above what it stores.
void UndoStore_PrepareList(std::vector<double>* list, size_t n);
// Number of records written so far (the highest L written, plus one).
size_t UndoStore_Count();
// The memory the store holds: its record table and every list's storage, in bytes.
size_t UndoStore_Bytes();
// Drops every record (program end, tests).
void UndoStore_Free();
