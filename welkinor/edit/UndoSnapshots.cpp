// undo_add_layer, undo, redo and undo_clear_layers: the edit history as a stack of whole
// copies of the mesh. Each script runs its body in a with-block on oController, whichever
// instance calls it. Snapshot L is record L of the undo store; num_undo_layers counts the
// history (its last snapshot is the current mesh) and num_redo_layers the snapshots above it
// that undo stepped back from. A snapshot shares with the one before it every block of entries
// that the edit between them left as it was (UndoStore.h).
#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/edit/UndoStore.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// The number of entries a count covers: the whole indices 0, 1, … that are below it.
size_t Covered(double count) {
    if (!(count > 0)) return 0;
    double n = std::ceil(std::fmin(count, INT32_MAX));
    while (n > 0 && !Lt(n - 1, count)) n -= 1;
    return static_cast<size_t>(n);
}

// The list takes the entries of a one-dimensional table that a count covers, sharing the blocks
// that equal those of the list `like` (the same list of the snapshot before, if any).
void Entries(CInstance* self, const CompiledNameRef& table, double count, UndoList* list, const UndoList* like) {
    DynValue* values = Var(self, table);
    list->Fill(Covered(count), [&](size_t i) { return At(values, static_cast<double>(i)); }, like);
}

// The lists take the columns of the rows of a two-dimensional table that a count covers, one
// list per column.
template <size_t N>
void Entries2(CInstance* self, const CompiledNameRef& table, double count, UndoList* const (&columns)[N],
              const UndoList* const (&like)[N]) {
    DynValue* values = Var(self, table);
    const size_t rows = Covered(count);
    for (size_t k = 0; k < N; ++k) {
        columns[k]->Fill(rows, [&](size_t i) { return At(values, PackedIndex(static_cast<double>(i), static_cast<double>(k))); },
                         like[k]);
    }
}

void Restore(CInstance* self, const CompiledNameRef& table, const UndoList& list) {
    for (size_t i = 0; i < list.size(); ++i) Set(self, table, static_cast<double>(i), list[i]);
}

template <size_t N>
void Restore2(CInstance* self, const CompiledNameRef& table, const UndoList* const (&columns)[N]) {
    for (size_t i = 0; i < columns[0]->size(); ++i) {
        for (size_t k = 0; k < N; ++k) Set2(self, table, static_cast<double>(i), static_cast<double>(k), (*columns[k])[i]);
    }
}

// Puts snapshot L back into the mesh. The mesh tables are written in place and never shrink:
// entries past the restored counts keep what they held and nothing reads them.
void RestoreLayer(CInstance* self, const UndoLayer& layer, StackTraceEntry& trace) {
    trace.line = 4;
    Set(self, num_vertices, layer.num_vertices);
    Restore(self, vertex_x, layer.vertex_x);
    Restore(self, vertex_y, layer.vertex_y);
    Restore(self, vertex_z, layer.vertex_z);
    Restore(self, vertex_color, layer.vertex_color);
    Restore(self, vertex_group, layer.vertex_group);
    Restore(self, vertex_layer, layer.vertex_layer);
    trace.line = 13;
    Set(self, num_edges, layer.num_edges);
    Restore2(self, edge_v, {&layer.edge_v1, &layer.edge_v2});
    trace.line = 18;
    Set(self, num_triangles, layer.num_triangles);
    Restore2(self, triangle_v, {&layer.triangle_v1, &layer.triangle_v2, &layer.triangle_v3});
    Restore2(self, triangle_n, {&layer.triangle_n1, &layer.triangle_n2, &layer.triangle_n3});
    trace.line = 27;
    Set(self, num_relevant_vertices, layer.num_relevant_vertices);
    Restore(self, relevant_vertex, layer.relevant_vertex);
    trace.line = 30;
    Set(self, num_selected_vertices, layer.num_selected_vertices);
    Restore(self, selected_vertex, layer.selected_vertex);
}

// Restores snapshot L, and moves one snapshot between the history and the redo list: `step`
// is -1 for undo, +1 for redo. A snapshot never taken changes nothing.
void StepTo(CInstance* self, double L, double step, StackTraceEntry& trace) {
    const UndoLayer* layer = UndoStore_Layer(ToIndex(L));
    if (!layer) return;
    RestoreLayer(self, *layer, trace);
    trace.line = 33;
    Set(self, num_undo_layers, Get(self, num_undo_layers) + step);
    Set(self, num_redo_layers, Get(self, num_redo_layers) - step);
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_undo_add_layer(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_undo_add_layer", 1);
    trace.line = 1;
    With(self, other, obj::oController, [&](CInstance* self, CInstance*) {
        trace.line = 3;
        const double L = Get(self, num_undo_layers);
        const int32_t row = ToIndex(L);
        if (row < 0) {
            Compiled_ArrayWriteError(row, 0);
            return;
        }
        UndoLayer& layer = UndoStore_Record(row);
        // The snapshot before this one, whose unchanged blocks this one shares (looked up after
        // the record above was made, which may move the records).
        const UndoLayer* before = UndoStore_Sharing() ? UndoStore_Layer(row - 1) : nullptr;
        auto like = [&](UndoList UndoLayer::*list) { return before ? &(before->*list) : nullptr; };
        trace.line = 4;
        layer.num_vertices = Get(self, num_vertices);
        Entries(self, vertex_x, layer.num_vertices, &layer.vertex_x, like(&UndoLayer::vertex_x));
        Entries(self, vertex_y, layer.num_vertices, &layer.vertex_y, like(&UndoLayer::vertex_y));
        Entries(self, vertex_z, layer.num_vertices, &layer.vertex_z, like(&UndoLayer::vertex_z));
        Entries(self, vertex_color, layer.num_vertices, &layer.vertex_color, like(&UndoLayer::vertex_color));
        Entries(self, vertex_group, layer.num_vertices, &layer.vertex_group, like(&UndoLayer::vertex_group));
        Entries(self, vertex_layer, layer.num_vertices, &layer.vertex_layer, like(&UndoLayer::vertex_layer));
        trace.line = 13;
        layer.num_edges = Get(self, num_edges);
        Entries2(self, edge_v, layer.num_edges, {&layer.edge_v1, &layer.edge_v2},
                 {like(&UndoLayer::edge_v1), like(&UndoLayer::edge_v2)});
        trace.line = 18;
        layer.num_triangles = Get(self, num_triangles);
        Entries2(self, triangle_v, layer.num_triangles, {&layer.triangle_v1, &layer.triangle_v2, &layer.triangle_v3},
                 {like(&UndoLayer::triangle_v1), like(&UndoLayer::triangle_v2), like(&UndoLayer::triangle_v3)});
        Entries2(self, triangle_n, layer.num_triangles, {&layer.triangle_n1, &layer.triangle_n2, &layer.triangle_n3},
                 {like(&UndoLayer::triangle_n1), like(&UndoLayer::triangle_n2), like(&UndoLayer::triangle_n3)});
        trace.line = 27;
        layer.num_relevant_vertices = Get(self, num_relevant_vertices);
        Entries(self, relevant_vertex, layer.num_relevant_vertices, &layer.relevant_vertex,
                like(&UndoLayer::relevant_vertex));
        trace.line = 30;
        layer.num_selected_vertices = Get(self, num_selected_vertices);
        Entries(self, selected_vertex, layer.num_selected_vertices, &layer.selected_vertex,
                like(&UndoLayer::selected_vertex));
        trace.line = 34;
        Set(self, num_undo_layers, L + 1);
        Set(self, ask_if_save, 1);
    });
    return result;
}

// Without an earlier snapshot (fewer than two in the history) there is nothing to go back to,
// and undo changes nothing.
DynValue* ksc_Script_undo(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_undo", 1);
    trace.line = 1;
    With(self, other, obj::oController, [&](CInstance* self, CInstance*) {
        trace.line = 2;
        if (Lt(Get(self, num_undo_layers), 2)) return;
        trace.line = 3;
        KW_LOCAL::StepTo(self, Get(self, num_undo_layers) - 2, -1, trace);
    });
    return result;
}

// With nothing to redo (num_redo_layers not above 0) redo changes nothing.
DynValue* ksc_Script_redo(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_redo", 1);
    trace.line = 1;
    With(self, other, obj::oController, [&](CInstance* self, CInstance*) {
        trace.line = 2;
        if (!Gt(Get(self, num_redo_layers), 0)) return;
        trace.line = 3;
        KW_LOCAL::StepTo(self, Get(self, num_undo_layers), 1, trace);
    });
    return result;
}

DynValue* ksc_Script_undo_clear_layers(CInstance* self, CInstance* other, DynValue* result, int argc,
                                       DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_undo_clear_layers", 1);
    trace.line = 1;
    With(self, other, obj::oController, [&](CInstance* self, CInstance*) {
        trace.line = 2;
        Set(self, num_undo_layers, 0);
    });
    return result;
}
