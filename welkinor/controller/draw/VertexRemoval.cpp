// Section 27: when the vertex pass marked vertices for deletion (destroy_pending), they go with
// every edge and triangle that uses one of them, and the mesh is compacted in place in the same
// frame: the survivors keep their order and close up, every vertex and triangle number held in
// the tables (edge ends, corners, neighbour links, the selection) is renumbered, and the
// relevant list is rebuilt as the vertices with more edge ends than triangle corners. The nine
// per-vertex tables move together, the screen cache among them, so the rest of the frame draws
// each survivor where it is.
//
// Each table is compacted by one forward pass that copies every survivor once to the next free
// row (a row is read before anything at or above it is written), so the cost grows with the
// numbers of vertices, edges and triangles, whatever the number marked. The frame's locals keep
// the maps: vert_original_ind and triangle_original_ind (new number to old), vert_new_ind and
// triangle_new_ind (old to new, -1 for gone), triangle_destroyed, vert_selected (by new number
// once moved), vert_num_edges and vert_num_tris. Rows past the new counts keep stale values.
//
// The pass reads no table outside its entries: an edge end or a corner that is no vertex of the
// mesh, or a neighbour link that is no triangle, is a corrupt mesh. Such an edge or triangle is
// dropped (such a link opened), and the pass shows one "ERROR" however many it met; a selection
// entry that is no vertex drops out of the selection.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/SelectionFlags.h"
#include "welkinor/mesh/MeshIndex.h"
#include "welkinor/mesh/NumberElements.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// The per-vertex tables, in the order they move (lines 968 to 976).
const CompiledNameRef* const kVertexTables[] = {&vertex_x,   &vertex_y,     &vertex_z,     &vertex_x2d, &vertex_y2d,
                                                &vertex_d2d, &vertex_color, &vertex_group, &vertex_layer};

DynValue* NumberInPlace(DynValue* array, int32_t packed) { return NumberElement_InPlace(array, packed); }
double Read(DynValue* array, int32_t packed) { return NumberElement_Read(array, packed); }
double Read(DynValue* array, double index) { return Read(array, PackedIndex(0, index)); }
void Write(DynValue* array, int32_t packed, double x) { NumberElement_Write(array, packed, x); }
void Write(DynValue* array, double index, double x) { Write(array, PackedIndex(0, index), x); }

// The frame's lists are new each frame and filled from their first element up to the last below
// `count`. A list's elements lie in rows of ARRAY_ROW_STRIDE; the last element each row will
// hold is stored first (the number 0, which the filling replaces), so that the rows have their
// lengths at once and the filling stores each number in place. What the filling leaves is the
// same.
void Reserve(DynValue* array, double count) {
    const int32_t last = ToIndex(count) - 1;
    if (last < 0 || !Lt(last, count)) return;
    for (int32_t row = 0; row <= last / ARRAY_ROW_STRIDE; ++row) {
        const int32_t packed = std::min(last, (row + 1) * ARRAY_ROW_STRIDE - 1);
        if (!NumberInPlace(array, packed)) SetAt(array, packed, 0);
    }
}

// array[to] = array[from], whatever the element holds; from is never below to.
void MoveElement(DynValue* array, double from, double to) {
    if (ToIndex(from) == ToIndex(to)) return;
    const int32_t source = PackedIndex(0, from), target = PackedIndex(0, to);
    const DynValue* number = NumberInPlace(array, source);
    if (DynValue* place = number ? NumberInPlace(array, target) : nullptr) {
        *place = *number;  // a number is copied whole, as the element access copies it
        return;
    }
    CompiledLocal element;
    Compiled_ReadElement(&element, array, source);
    Compiled_WriteElement(array, target, &element);
}

// Whether element `packed` of the array holds the number x already, bit for bit, so that storing x
// there would leave the array as it is (read without the element access's reports).
bool Holds(const DynValue* array, int32_t packed, double x) {
    if (packed < 0 || array->Kind() != VALUE_ARRAY || !array->arr) return false;
    const SharedArray* record = array->arr;
    const int32_t row = packed / ARRAY_ROW_STRIDE, column = packed % ARRAY_ROW_STRIDE;
    if (row >= record->rowCount || column >= record->rows[row].length) return false;
    const DynValue& element = record->rows[row].items[column];
    return element.Kind() == VALUE_REAL && element.flags == 0 &&
           std::bit_cast<uint64_t>(element.real) == std::bit_cast<uint64_t>(x);
}

// table[row, column] = x, skipped where the element holds x already: the rows below the first
// one the removal moves keep most of their numbers.
void Renew2(CInstance* self, const CompiledNameRef& table, double row, double column, double x) {
    DynValue* array = Var(self, table);
    const int32_t packed = PackedIndex(row, column);
    if (!Holds(array, packed, x)) Write(array, packed, x);
}

// table[row, column]
double Read2(CInstance* self, const CompiledNameRef& table, double row, double column) {
    return Read(Var(self, table), PackedIndex(row, column));
}

class Removal {
public:
    explicit Removal(DrawFrame& f) : m_F(f), m_Self(f.self) {}

    // By old number, the vertices kept (after Vertices).
    const std::vector<bool>& Kept() const { return m_Kept; }

    // Lines 943-983: the survivors listed, their data moved, the selection rebuilt.
    void Vertices() {
        DrawFrame& f = m_F;
        m_Vertices = Get(m_Self, num_vertices);
        f.trace.line = 943;
        for (DynValue* list : {&f.vert_original_ind, &f.vert_new_ind, &f.vert_selected}) Reserve(list, m_Vertices);
        for (double i = 0; Lt(i, m_Vertices); i += 1) {
            f.trace.line = 944;
            Write(&f.vert_original_ind, i, i);
            f.trace.line = 945;
            Write(&f.vert_new_ind, i, -1);
            f.trace.line = 946;
            Write(&f.vert_selected, i, 0);
        }
        for (double s = 0; f.trace.line = 948, Lt(s, Get(m_Self, num_selected_vertices)); s += 1) {
            f.trace.line = 949;
            const double v = Get(m_Self, selected_vertex, s);
            if (IsVertex(v)) Write(&f.vert_selected, v, 1);
        }
        KeepUnmarked(num_vertices, m_Vertices, &f.vert_original_ind, 952, [&](double j) {
            const bool marked = Marked(j);
            m_Kept.push_back(!marked);
            return marked;
        });

        for (double i = 0; f.trace.line = 964, Lt(i, Get(m_Self, num_vertices)); i += 1) {
            f.trace.line = 965;
            const double o = Read(&f.vert_original_ind, i);
            f.trace.line = 967;
            Write(&f.vert_new_ind, o, i);
            int32_t line = 968;
            for (const CompiledNameRef* table : kVertexTables) {
                f.trace.line = line++;
                MoveElement(Var(m_Self, *table), o, i);
            }
            f.trace.line = 977;
            MoveElement(&f.vert_selected, o, i);
        }
        SelectionFromFlags(f, 979);
    }

    // Lines 986-998: the edges without a deleted end kept, in order, with their ends renumbered.
    void Edges() {
        DrawFrame& f = m_F;
        f.trace.line = 986;
        const double edges = Get(m_Self, num_edges);
        double kept = 0;
        for (double e = 0; Lt(e, edges); e += 1) {
            f.trace.line = 987;
            const double a = Read2(m_Self, edge_v, e, 0);
            const double b = Read2(m_Self, edge_v, e, 1);
            if (!IsVertex(a) || !IsVertex(b)) {
                m_Corrupt = true;
                continue;
            }
            if (Marked(a) || Marked(b)) continue;
            f.trace.line = 997;
            Renew2(m_Self, edge_v, kept, 0, Read(&f.vert_new_ind, a));
            f.trace.line = 998;
            Renew2(m_Self, edge_v, kept, 1, Read(&f.vert_new_ind, b));
            kept += 1;
        }
        f.trace.line = 987;
        Set(m_Self, num_edges, kept);
    }

    // Lines 1003-1029: the triangles without a deleted corner kept, in order, with their corners
    // renumbered and their links carried along (still old numbers).
    void Triangles() {
        DrawFrame& f = m_F;
        m_Triangles = Get(m_Self, num_triangles);
        for (DynValue* list : {&f.triangle_destroyed, &f.triangle_original_ind, &f.triangle_new_ind}) {
            Reserve(list, m_Triangles);
        }
        for (double t = 0; f.trace.line = 1003, Lt(t, m_Triangles); t += 1) {
            f.trace.line = 1004;
            const bool destroyed = CornerGoes(t, 0) || CornerGoes(t, 1) || CornerGoes(t, 2);
            f.trace.line = destroyed ? 1005 : 1006;
            Write(&f.triangle_destroyed, t, destroyed ? 1 : 0);
            f.trace.line = 1007;
            Write(&f.triangle_original_ind, t, t);
            f.trace.line = 1008;
            Write(&f.triangle_new_ind, t, -1);
        }
        KeepUnmarked(num_triangles, m_Triangles, &f.triangle_original_ind, 1011,
                     [&](double t) { return IsTrue(Read(&f.triangle_destroyed, t)); });

        for (double i = 0; f.trace.line = 1021, Lt(i, Get(m_Self, num_triangles)); i += 1) {
            f.trace.line = 1022;
            const double old = Read(&f.triangle_original_ind, i);
            f.trace.line = 1023;
            Write(&f.triangle_new_ind, old, i);
            for (double c = 0; c < 3; c += 1) {
                f.trace.line = 1024 + static_cast<int32_t>(c);
                Renew2(m_Self, triangle_v, i, c, Read(&f.vert_new_ind, Read2(m_Self, triangle_v, old, c)));
            }
            if (ToIndex(old) == ToIndex(i)) continue;
            for (double c = 0; c < 3; c += 1) {
                f.trace.line = 1027 + static_cast<int32_t>(c);
                Write(Var(m_Self, triangle_n), PackedIndex(i, c), Read2(m_Self, triangle_n, old, c));
            }
        }
    }

    // Lines 1032-1036: every link renumbered; a link to a removed triangle opens (-1).
    void Links() {
        DrawFrame& f = m_F;
        for (double i = 0; f.trace.line = 1032, Lt(i, Get(m_Self, num_triangles)); i += 1) {
            for (double k = 0; k < 3; k += 1) {
                f.trace.line = 1033;
                const double n = Read2(m_Self, triangle_n, i, k);
                if (Compiled_EqualReal(n, -1)) continue;
                f.trace.line = 1034;
                double renumbered = -1;
                if (IsBelow(n, m_Triangles)) {
                    renumbered = Read(&f.triangle_new_ind, n);
                } else {
                    m_Corrupt = true;
                }
                Renew2(m_Self, triangle_n, i, k, renumbered);
            }
        }
    }

    // Lines 1040-1066: the edge ends and corners counted at each vertex, and the relevant list
    // rebuilt from them; the one "ERROR" of a corrupt mesh.
    void Relevant() {
        DrawFrame& f = m_F;
        for (DynValue* list : {&f.vert_num_edges, &f.vert_num_tris}) Reserve(list, Get(m_Self, num_vertices));
        for (double v = 0; f.trace.line = 1040, Lt(v, Get(m_Self, num_vertices)); v += 1) {
            f.trace.line = 1041;
            Write(&f.vert_num_edges, v, 0);
            f.trace.line = 1042;
            Write(&f.vert_num_tris, v, 0);
        }
        f.trace.line = 1043;
        if (m_Corrupt) {
            TextLocal text("ERROR");
            CallValues(m_Self, f.other, &f.call, fn::show_message, &text);
        }
        for (double e = 0; f.trace.line = 1044, Lt(e, Get(m_Self, num_edges)); e += 1) {
            f.trace.line = 1047;
            Count(&f.vert_num_edges, Read2(m_Self, edge_v, e, 0));
            f.trace.line = 1048;
            Count(&f.vert_num_edges, Read2(m_Self, edge_v, e, 1));
        }
        for (double t = 0; f.trace.line = 1050, Lt(t, Get(m_Self, num_triangles)); t += 1) {
            for (double c = 0; c < 3; c += 1) {
                f.trace.line = 1051 + static_cast<int32_t>(c);
                Count(&f.vert_num_tris, Read2(m_Self, triangle_v, t, c));
            }
        }
        f.trace.line = 1060;
        Set(m_Self, num_relevant_vertices, 0);
        for (double v = 0; f.trace.line = 1061, Lt(v, Get(m_Self, num_vertices)); v += 1) {
            f.trace.line = 1062;
            if (!Gt(Read(&f.vert_num_edges, v), Read(&f.vert_num_tris, v))) continue;
            f.trace.line = 1063;
            Set(m_Self, relevant_vertex, Get(m_Self, num_relevant_vertices), v);
            f.trace.line = 1064;
            Set(m_Self, num_relevant_vertices, Get(m_Self, num_relevant_vertices) + 1);
        }
    }

private:
    // The elements 0 .. total − 1 that are not marked listed in order, by their old numbers, in
    // `kept` (new number to old), and their number stored in `count`. The loop stores `line`,
    // the mark test line + 1, the store line + 4 and the count line + 6.
    template <typename Marks>
    void KeepUnmarked(const CompiledNameRef& count, double total, DynValue* kept, int32_t line, Marks marked) {
        double k = 0;
        for (double j = 0; m_F.trace.line = line, Lt(j, total); j += 1) {
            m_F.trace.line = line + 1;
            if (marked(j)) continue;
            m_F.trace.line = line + 4;
            Write(kept, k, j);
            k += 1;
        }
        m_F.trace.line = line + 6;
        Set(m_Self, count, k);
    }
    // x names an element below count (as an index: its whole-number part).
    static bool IsBelow(double x, double count) {
        const int32_t i = ToIndex(x);
        return i >= 0 && i < ToIndex(count);
    }
    // x is a vertex number of the mesh before the removal.
    bool IsVertex(double x) const { return IsBelow(x, m_Vertices); }
    // Vertex v (a vertex number) is marked for deletion.
    // The list holds an entry for each vertex, in as many rows as it takes; a vertex without one
    // is not marked.
    bool Marked(double v) {
        DynValue* marks = &m_F.vertex_destroyed;
        if (const DynValue* number = NumberInPlace(marks, ToIndex(v))) return IsTrue(number->real);
        return HasElement(marks, v) && IsTrue(Read(marks, v));
    }
    // Corner c of triangle t is deleted, or is no vertex at all.
    bool CornerGoes(double t, double c) {
        const double v = Read2(m_Self, triangle_v, t, c);
        if (!IsVertex(v)) {
            m_Corrupt = true;
            return true;
        }
        return Marked(v);
    }
    // counts[v] += 1
    static void Count(DynValue* counts, double v) { Write(counts, v, Read(counts, v) + 1); }

    DrawFrame& m_F;
    CInstance* m_Self;
    double m_Vertices = 0;   // vertices before the removal
    double m_Triangles = 0;  // triangles before the removal
    bool m_Corrupt = false;
    std::vector<bool> m_Kept;  // by old number, the vertices kept
};

}  // namespace KW_LOCAL
}  // namespace

void Section27_VertexRemoval(DrawFrame& f) {
    using namespace app;
    f.trace.line = 941;
    if (!IsTrue(Num(f.destroy_pending))) return;
    KW_LOCAL::Removal removal(f);
    removal.Vertices();
    removal.Edges();
    removal.Triangles();
    removal.Links();
    removal.Relevant();
    // The mesh's kept lookups follow, for the next frame's questions.
    SkyMeshIndex_VerticesRemoved(f.self, removal.Kept());
}
