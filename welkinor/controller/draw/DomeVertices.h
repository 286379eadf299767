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

// The table the dome's drawing sections share, gathered afresh from `self`'s arrays.
inline const DomeVertexTable& DomeVertices_Gather(CInstance* self) {
    static DomeVertexTable shared;
    shared.Gather(self);
    return shared;
}
