// Lookups from a vertex to the triangle rows and the edge rows that hold it, so that the mesh
// queries (edge_get_triangles, edge_exists, vertices_get_line, triangle_exists,
// vertex_is_trapped) and the side search of vertices_create_triangle look at the few rows
// around a vertex in place of the whole tables. Every answer, and its order, is the one the
// scan gives: the rows found are taken in table order.
//
// The lookups are kept from frame to frame. A brush opens them for a frame's work on the mesh
// (SkyMeshIndexScope); as anything may have written the tables since the last scope, the first
// question in a scope compares the rows the lookups hold with the tables (a plain read of every
// element, far cheaper than a build) and builds them afresh only where they differ.
// While a scope is open, the mesh scripts keep them in step: a triangle or an edge appended is
// added, a row that edge_flip rewrites in place is taken out of the lists of its old vertices
// and put into those of its new ones, and a removal by triangle_destroy, edge_destroy,
// edge_destroy_quick or vertex_destroy (which renumber rows) marks them for a build at the next
// question. Work that removes many rows itself (SkyMeshIndex_Checked) renumbers them in place.
//
// They serve only where the scan's value comparison and exact whole-number keys agree: every
// corner and edge end a whole number below 2^24 in size, an epsilon above 0 and below 1, and
// each question asked with whole numbers. Anything else is answered by the scan.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CompiledCode.h"

class SkyMeshIndex {
public:
    // The lookups for the current tables of `self`, or null where they cannot serve; `reuse`,
    // when given, lends its storage.
    static std::unique_ptr<SkyMeshIndex> Build(CInstance* self, std::unique_ptr<SkyMeshIndex> reuse = nullptr);

    // Whether the value comparison of whole numbers is plain equality (epsilon in (0, 1)).
    static bool EpsilonKeepsWholeNumbersApart();
    // x as a whole-number key, or false when x is no whole number the lookups hold.
    static bool Key(double x, int32_t* key);

    int32_t Triangles() const { return static_cast<int32_t>(m_Corners.size()); }
    int32_t Edges() const { return static_cast<int32_t>(m_Ends.size()); }
    const std::array<int32_t, 3>& Corners(int32_t t) const { return m_Corners[static_cast<size_t>(t)]; }
    const std::array<int32_t, 2>& Ends(int32_t e) const { return m_Ends[static_cast<size_t>(e)]; }

    // The triangles having both p and q among their corners, in table order.
    std::vector<int32_t> TrianglesWith(int32_t p, int32_t q) const;
    // The first edge joining a and b in either order, or -1.
    int32_t FindEdge(int32_t a, int32_t b) const;
    // Whether some triangle has every corner among a, b and c.
    bool TriangleExists(int32_t a, int32_t b, int32_t c) const;
    // vertex_is_trapped: at least one edge holds v and each such edge lies in exactly two triangles
    // (no triangle on an edge counts as three, as edge_get_triangles answers three -1s).
    bool Trapped(int32_t v) const;
    // The first side (triangle u below `below`, side m) joining p and q in either direction, as
    // vertices_create_triangle looks for it; false when there is none.
    bool FirstSideJoining(int32_t p, int32_t q, int32_t below, int32_t* u, int32_t* m) const;

    // The rows of the edges holding v, and of the triangles holding v, in table order.
    const std::vector<int32_t>& EdgesAt(int32_t v) const;
    const std::vector<int32_t>& TrianglesAt(int32_t v) const;

    // Row t (the next one) of triangle_v, or row e (the next one) of edge_v, appended.
    void AppendTriangle(const std::array<int32_t, 3>& corners);
    void AppendEdge(const std::array<int32_t, 2>& ends);
    // Row t of triangle_v, or row e of edge_v, rewritten in place.
    void ReplaceTriangle(int32_t t, const std::array<int32_t, 3>& corners);
    void ReplaceEdge(int32_t e, const std::array<int32_t, 2>& ends);
    // The rows whose flag is false taken out, the others closing up in order (as a removal
    // leaves the tables); each flag list has one flag per row.
    void KeepRows(const std::vector<bool>& trianglesKept, const std::vector<bool>& edgesKept);
    // The vertices whose flag is false (and any beyond the flags) removed with every row that
    // names one, the other rows closing up in order, and the vertices kept renumbered in order.
    void RemoveVertices(const std::vector<bool>& verticesKept);

    // Whether the lookups hold the rows the tables of `self` hold now.
    bool Mirrors(CInstance* self) const;

private:
    const std::vector<int32_t>* ListOf(const std::vector<std::vector<int32_t>>& lists, int32_t v) const;
    void Add(std::vector<std::vector<int32_t>>& lists, int32_t v, int32_t row);
    // Row `row` of v's list, kept in table order: taken out, or put in where it belongs.
    void Drop(std::vector<std::vector<int32_t>>& lists, int32_t v, int32_t row);
    void Insert(std::vector<std::vector<int32_t>>& lists, int32_t v, int32_t row);

    std::vector<std::array<int32_t, 3>> m_Corners;
    std::vector<std::array<int32_t, 2>> m_Ends;
    // By vertex: the rows holding it, each row once, in table order (rows are only appended).
    std::vector<std::vector<int32_t>> m_TrianglesAt;
    std::vector<std::vector<int32_t>> m_EdgesAt;
};

// The lookups of `self` while a scope is open for it: compared with the tables (or built) at the
// first question, checked against the table counts at each; null when no scope is open or they
// cannot serve.
SkyMeshIndex* SkyMeshIndex_For(CInstance* self);
// The lookups of `self` for work outside a scope (which keeps them in step with what it writes):
// compared with the tables and built afresh where they differ; null where they cannot serve.
SkyMeshIndex* SkyMeshIndex_Checked(CInstance* self);
// The delete brush's removal of vertices (as SkyMeshIndex::RemoveVertices removes them), passed on
// to the kept lookups.
void SkyMeshIndex_VerticesRemoved(CInstance* self, const std::vector<bool>& verticesKept);
// A removal renumbered rows: the lookups are built again at their next use.
void SkyMeshIndex_Forget(CInstance* self);
// The mesh scripts' appends, passed on to open lookups (read back from the tables).
void SkyMeshIndex_TriangleAppended(CInstance* self, double t);
void SkyMeshIndex_EdgeAppended(CInstance* self, double e);
// A row rewritten in place by the mesh scripts, passed on to open lookups (read back from the
// tables; a row that is no whole numbers drops them).
void SkyMeshIndex_TriangleChanged(CInstance* self, double t);
void SkyMeshIndex_EdgeChanged(CInstance* self, double e);

// Opens the lookups for `self` for its lifetime when `open` (scopes do not nest: an inner
// one leaves the outer as it is).
class SkyMeshIndexScope {
public:
    SkyMeshIndexScope(CInstance* self, bool open);
    ~SkyMeshIndexScope();
    SkyMeshIndexScope(const SkyMeshIndexScope&) = delete;
    SkyMeshIndexScope& operator=(const SkyMeshIndexScope&) = delete;

private:
    bool m_Opened = false;
};
