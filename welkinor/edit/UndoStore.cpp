#include "welkinor/edit/UndoStore.h"


namespace {

std::vector<UndoLayer> g_Layers;

size_t ListBytes(const std::vector<double>& list) { return list.capacity() * sizeof(double); }

}  // namespace

const UndoLayer* UndoStore_Layer(int64_t layer) {
    if (layer < 0 || static_cast<uint64_t>(layer) >= g_Layers.size()) return nullptr;
    return &g_Layers[static_cast<size_t>(layer)];
}

UndoLayer& UndoStore_Record(int64_t layer) {
    const size_t at = static_cast<size_t>(layer < 0 ? 0 : layer);
    if (at >= g_Layers.size()) g_Layers.resize(at + 1);
    return g_Layers[at];
}

void UndoStore_PrepareList(std::vector<double>* list, size_t n) {
    list->clear();
    if (list->capacity() < n || list->capacity() - n > n / 10) {
        std::vector<double> exact;
        exact.reserve(n);
        list->swap(exact);
    }
}

size_t UndoStore_Count() { return g_Layers.size(); }

size_t UndoStore_Bytes() {
    size_t bytes = g_Layers.capacity() * sizeof(UndoLayer);
    for (const UndoLayer& l : g_Layers) {
        for (const std::vector<double>* list :
             {&l.vertex_x, &l.vertex_y, &l.vertex_z, &l.vertex_color, &l.vertex_group, &l.vertex_layer, &l.edge_v1,
              &l.edge_v2, &l.triangle_v1, &l.triangle_v2, &l.triangle_v3, &l.triangle_n1, &l.triangle_n2,
              &l.triangle_n3, &l.relevant_vertex, &l.selected_vertex}) {
            bytes += ListBytes(*list);
        }
    }
    return bytes;
}

void UndoStore_Free() {
    g_Layers.clear();
    g_Layers.shrink_to_fit();
}
