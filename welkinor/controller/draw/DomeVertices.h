// The vertices as the dome's faces and edges read them, gathered in one pass in vertex order
// before the faces or the edges are sent: position, colour and layer, and whether the layer
// equals current_layer by the value comparison. A triangle's or an edge's corner then reads one
// record instead of an element of five arrays scattered over the heap.
//
// The table answers for a vertex only what reading the arrays would answer: it holds the first
// row's elements (vertex numbers below 32000, the rest of the packed index space being further
// rows) up to the shortest of the five arrays, and only while every one of them holds plain
// numbers and current_layer is a number. Anything else (a vertex it does not hold, arrays it
// cannot serve) is read from the arrays themselves, with their errors.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/CompiledCode.h"
#include "welkinor/controller/ControllerScript.h"

struct DomeVertex {
    double x, y, z, colour, layer;
    bool inCurrentLayer;
};

class DomeVertexTable {
public:
    // Gathers the vertices of `self`'s arrays, reusing the table's storage.
    void Gather(CInstance* self) {
        using namespace app;
        m_Count = 0;
        const DynValue* currentLayer = Var(self, ctl::current_layer);
        if (currentLayer->Kind() != VALUE_REAL) return;
        const ArrayRow* rows[5] = {FirstRow(Var(self, ctl::vertex_x)), FirstRow(Var(self, ctl::vertex_y)),
                                   FirstRow(Var(self, ctl::vertex_z)), FirstRow(Var(self, ctl::vertex_color)),
                                   FirstRow(Var(self, ctl::vertex_layer))};
        int32_t count = ARRAY_ROW_STRIDE;
        for (const ArrayRow* row : rows) {
            if (!row) return;
            count = std::min(count, row->length);
        }
        if (count <= 0) return;
        if (m_Vertices.size() < static_cast<size_t>(count)) m_Vertices.resize(static_cast<size_t>(count));
        double values[5];
        for (int32_t k = 0; k < count; ++k) {
            for (int a = 0; a < 5; ++a) {
                const DynValue& item = rows[a]->items[k];
                if (item.Kind() != VALUE_REAL) return;
                values[a] = item.real;
            }
            m_Vertices[static_cast<size_t>(k)] = {values[0], values[1], values[2], values[3], values[4],
                                                  Eq(values[4], currentLayer->real)};
        }
        m_Count = count;
    }
    // The record of vertex v (a vertex number as the arrays index it), or null where the arrays
    // must be read.
    const DomeVertex* Find(double v) const {
        if (!(v >= 0 && v < static_cast<double>(m_Count))) return nullptr;
        return &m_Vertices[static_cast<size_t>(v)];
    }

private:
    // The first row of an array value read in place, or null where reading it could do more than
    // answer numbers: no array, no row, or no owning value (the first read would take this one).
    static const ArrayRow* FirstRow(const DynValue* value) {
        if (value->Kind() != VALUE_ARRAY || !value->arr || value->arr->rowCount < 1 || !value->arr->owner) {
            return nullptr;
        }
        return &value->arr->rows[0];
    }

    std::vector<DomeVertex> m_Vertices;
    int32_t m_Count = 0;
};

// The first N columns of the rows of a two-dimensional array value (triangle_v, edge_v),
// gathered in row order before a list is sent, so that the list reads each row's numbers from
// one place. Like the vertex table it answers only what reading the array would: rows it
// holds with N plain numbers, from an array it can read in place; for any other row the array
// is read itself.
template <int N>
class DomeRowTable {
public:
    void Gather(const DynValue* array) {
        m_Count = 0;
        if (array->Kind() != VALUE_ARRAY || !array->arr || !array->arr->owner) return;
        // Row r's element [r, N - 1] has a packed index only up to this row.
        const int32_t count = std::min(array->arr->rowCount, (INT32_MAX - (N - 1)) / ARRAY_ROW_STRIDE + 1);
        if (count <= 0) return;
        if (m_Rows.size() < static_cast<size_t>(count)) m_Rows.resize(static_cast<size_t>(count));
        for (int32_t r = 0; r < count; ++r) {
            const ArrayRow& row = array->arr->rows[r];
            Row& out = m_Rows[static_cast<size_t>(r)];
            out.held = row.length >= N;
            for (int k = 0; out.held && k < N; ++k) {
                if (row.items[k].Kind() != VALUE_REAL) {
                    out.held = false;
                } else {
                    out.values[k] = row.items[k].real;
                }
            }
        }
        m_Count = count;
    }
    // Row i's first N numbers, or null where the array must be read.
    const double* Find(double i) const {
        if (!(i >= 0 && i < static_cast<double>(m_Count))) return nullptr;
        const Row& row = m_Rows[static_cast<size_t>(i)];
        return row.held ? row.values : nullptr;
    }

private:
    struct Row {
        double values[N];
        bool held;
    };
    std::vector<Row> m_Rows;
    int32_t m_Count = 0;
};

// The table the dome's drawing sections share, gathered afresh from `self`'s arrays.
inline const DomeVertexTable& DomeVertices_Gather(CInstance* self) {
    static DomeVertexTable shared;
    shared.Gather(self);
    return shared;
}

// The rows of triangle_v (the faces) or of edge_v (the edges), gathered afresh.
inline const DomeRowTable<3>& DomeVertices_GatherTriangles(CInstance* self) {
    static DomeRowTable<3> shared;
    shared.Gather(app::Var(self, ctl::triangle_v));
    return shared;
}
inline const DomeRowTable<2>& DomeVertices_GatherEdges(CInstance* self) {
    static DomeRowTable<2> shared;
    shared.Gather(app::Var(self, ctl::edge_v));
    return shared;
}
