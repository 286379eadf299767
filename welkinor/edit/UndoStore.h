// The undo history's snapshots. Snapshot L (an undo layer) is record L of the store: the five
// counts of the mesh as they were, and each list holding exactly the entries its count covers,
// so that a record holds any size of mesh and a smaller snapshot written over a larger one keeps
// nothing of it. The store belongs to the editing code; which records form the history and which
// can be redone is told by the controller's num_undo_layers and num_redo_layers, as the undo
// scripts keep them.
//
// A list is kept in blocks of a fixed number of entries, shared between records: a snapshot
// whose block holds the same values as that block of the record before it keeps that block
// rather than a copy, so a stroke that changes a few colours costs about the blocks it changed.
// Blocks are never written once made; a record rewritten, or dropped, lets go of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class UndoList {
public:
    // Entries per block.
    static constexpr size_t kBlock = 1024;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    double operator[](size_t i) const { return (*m_Blocks[i / kBlock])[i % kBlock]; }
    // All the entries, in order.
    std::vector<double> Values() const;
    // The entries stored in this list's blocks (its size: the last block holds just its own).
    size_t StoredValues() const;

    // Takes n entries, entry i being read(i); a block equal, value for value (bit for bit), to
    // the same block of `like` is shared with it rather than stored again.
    template <typename Read>
    void Fill(size_t n, Read read, const UndoList* like);

    // The blocks, for the store's memory count.
    const std::vector<std::shared_ptr<const std::vector<double>>>& Blocks() const { return m_Blocks; }

private:
    void Keep(size_t block, std::vector<double>* values, const UndoList* like);

    std::vector<std::shared_ptr<const std::vector<double>>> m_Blocks;
    size_t m_Size = 0;
};

template <typename Read>
void UndoList::Fill(size_t n, Read read, const UndoList* like) {
    m_Blocks.clear();
    m_Blocks.reserve((n + kBlock - 1) / kBlock);
    m_Size = n;
    std::vector<double> values;
    for (size_t start = 0; start < n; start += kBlock) {
        const size_t end = n - start < kBlock ? n : start + kBlock;
        values.clear();
        values.reserve(end - start);
        for (size_t i = start; i < end; ++i) values.push_back(read(i));
        Keep(start / kBlock, &values, like);
    }
}

struct UndoLayer {
    double num_vertices = 0;
    UndoList vertex_x, vertex_y, vertex_z, vertex_color, vertex_group, vertex_layer;
    double num_edges = 0;
    UndoList edge_v1, edge_v2;
    double num_triangles = 0;
    UndoList triangle_v1, triangle_v2, triangle_v3;
    UndoList triangle_n1, triangle_n2, triangle_n3;
    double num_relevant_vertices = 0;
    UndoList relevant_vertex;
    double num_selected_vertices = 0;
    UndoList selected_vertex;
};

// Record L, or null when no snapshot L was ever written (or L is negative).
const UndoLayer* UndoStore_Layer(int64_t layer);
// Record L (L ≥ 0) to be written, adding empty records up to it as needed.
UndoLayer& UndoStore_Record(int64_t layer);
// Whether a snapshot shares the unchanged blocks of the one before it (from the start), or is a
// whole copy of its own (the benchmark's measure of what sharing saves).
void UndoStore_SetSharing(bool share);
bool UndoStore_Sharing();
// Number of records written so far (the highest L written, plus one).
size_t UndoStore_Count();
// The memory the store holds: its record table and every block, a block shared by several
// records counted once, in bytes.
size_t UndoStore_Bytes();
// Drops every record (program end, tests).
void UndoStore_Free();
