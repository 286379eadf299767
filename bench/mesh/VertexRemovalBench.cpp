// The removal of the vertices the delete brush marked (the draw event's section 27) on a closed
// mesh of 44,000 triangles (22,002 vertices, 66,000 edges), with 1 and with 1,000 vertices
// marked, spread over the mesh. The compaction passes once over every table, so both should
// take about the same time, and the time per row (V + E + T before the removal) should not grow
// with the number marked. Meshes of 10,000 and 20,000 triangles show the growth with the size.
//
// Each iteration starts from the same mesh: its tables are put back (untimed) as private copies,
// so the timed part pays for no copy-on-write of a shared table.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/mesh/ClosedMesh.h"
#include "core/CompiledCode.h"
#include "welkinor/AppScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

const CompiledNameRef* const kTables[] = {
    &ctl::vertex_x,   &ctl::vertex_y,     &ctl::vertex_z,       &ctl::vertex_x2d,       &ctl::vertex_y2d,
    &ctl::vertex_d2d, &ctl::vertex_color, &ctl::vertex_group,   &ctl::vertex_layer,     &ctl::edge_v,
    &ctl::triangle_v, &ctl::triangle_n,   &ctl::num_vertices,   &ctl::num_edges,        &ctl::num_triangles,
    &ctl::selected_vertex, &ctl::num_selected_vertices, &ctl::relevant_vertex, &ctl::num_relevant_vertices};

// The mesh's tables as they were, to put back before each removal.
class SavedMesh {
public:
    explicit SavedMesh(CInstance* self) : m_Self(self), m_Saved(std::size(kTables)) {
        for (size_t k = 0; k < m_Saved.size(); ++k) DynValue_Assign(&m_Saved[k], app::Var(self, *kTables[k]));
    }
    // Each table back, its own copy (the first write into a shared table copies it).
    void Restore() {
        for (size_t k = 0; k < m_Saved.size(); ++k) {
            DynValue* slot = app::Var(m_Self, *kTables[k]);
            DynValue_Assign(slot, &m_Saved[k]);
            if (slot->Kind() == VALUE_ARRAY) DynValue_ArrayElementForWrite(slot, 0);
        }
    }

private:
    CInstance* m_Self;
    std::vector<CompiledLocal> m_Saved;
};

void BM_VertexRemoval(benchmark::State& state) {
    CInstance* self = BenchController();
    BuildClosedMesh(self, static_cast<int>(state.range(0)));
    CompiledLocal result;
    ksc_Script_triangles_update_neighbors_and_edges(self, self, &result, 0, nullptr);
    const double vertices = app::Get(self, ctl::num_vertices);
    const double rows = vertices + app::Get(self, ctl::num_edges) + app::Get(self, ctl::num_triangles);
    for (double v = 0; v < vertices; ++v) {
        app::Set(self, ctl::vertex_x2d, v, 0), app::Set(self, ctl::vertex_y2d, v, 0), app::Set(self, ctl::vertex_d2d, v, 1);
        app::Set(self, ctl::vertex_color, v, 0), app::Set(self, ctl::vertex_group, v, 0), app::Set(self, ctl::vertex_layer, v, 0);
    }
    for (double s = 0; s < 50; ++s) app::Set(self, ctl::selected_vertex, s, s * 400);
    app::Set(self, ctl::num_selected_vertices, 50);
    SavedMesh saved(self);

    const int64_t marked = state.range(1);
    const double spacing = vertices / static_cast<double>(marked + 1);
    double left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        saved.Restore();
        StackTraceEntry trace("ksc_Object_oController_Draw_0", 1);
        auto* f = new DrawFrame(self, self, trace);
        for (double v = 0; v < vertices; ++v) app::SetAt(&f->vertex_destroyed, v, 0);
        for (int64_t k = 1; k <= marked; ++k) app::SetAt(&f->vertex_destroyed, static_cast<double>(static_cast<int64_t>(k * spacing)), 1);
        DynValue_SetReal(&f->destroy_pending, 1);
        state.ResumeTiming();
        Section27_VertexRemoval(*f);
        state.PauseTiming();
        left = app::Get(self, ctl::num_vertices);
        delete f;
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["vertices_left"] = left;
    state.counters["ns_per_row"] =
        benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    saved.Restore();
}
BENCHMARK(BM_VertexRemoval)
    ->Args({10000, 1})
    ->Args({10000, 1000})
    ->Args({20000, 1})
    ->Args({44000, 1})
    ->Args({44000, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
