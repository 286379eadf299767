// Rebuilding the neighbour links and the edge table (triangles_update_neighbors_and_edges) on
// the starting mesh and on larger closed latitude-longitude meshes, in its sorted form and in
// the scan form the script states (quadratic in the number of triangles).
//
// Sizes: 728 triangles (the starting mesh), 10,000, and 44,000: a closed mesh of 50,000
// triangles needs 75,000 edge rows, and the runner's packed array index (row × 32000 + column
// in 32 bits) reaches no row past 67,108, so 44,000 triangles (66,000 edges) is the largest
// closed mesh the edge table can hold.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/Instance.h"
#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {

CompiledLinkInfo* BenchLink(CompiledLinkInfo* info) {
    info->variableRefs = SkyModel_VariableRefs();
    info->functionRefs = SkyModel_FunctionRefs();
    return info;
}

// The controller of a bench game, its references bound as the loader binds them.
CInstance* Controller() {
    static CInstance* controller = [] {
        InitMathFunctions();
        Compiled_SetLinkProvider(BenchLink);
        Compiled_TakeLink();
        Code_BindReferences();
        int32_t slots = 0;
        for (CompiledNameRef* const* r = SkyModel_VariableRefs(); *r; ++r)
            slots = std::max(slots, (*r)->id - VARIABLE_ID_BASE + 1);
        g_InstanceVariableCount = slots;
        auto* instance = new CInstance(0, 0, 100000, 0, false);
        app::Set(instance, ctl::num_selected_vertices, 0);
        return instance;
    }();
    return controller;
}

// A closed mesh: the starting mesh for 728, otherwise rings of vertices joined band by band,
// each cell split into two triangles, and the two end rings closed by fans around a pole
// vertex: 2 × columns × rings triangles and 1.5 times as many edges.
void BuildMesh(CInstance* self, int triangles) {
    using namespace ctl;
    using app::Set;
    using app::Set2;
    CompiledLocal result;
    ksc_Script_model_init(self, self, &result, 0, nullptr);
    if (triangles == 728) return;
    const int columns = triangles == 10000 ? 100 : 200;
    const int rings = triangles / (2 * columns);  // two fans and rings − 1 bands of cells
    double v = 0;
    Set(self, vertex_x, v, 0), Set(self, vertex_y, v, 0), Set(self, vertex_z, v, 100), v += 1;
    for (int r = 0; r < rings; ++r) {
        const double latitude = 90 - 180.0 * (r + 1) / (rings + 1);
        for (int c = 0; c < columns; ++c, v += 1) {
            const double longitude = 360.0 * c / columns;
            Set(self, vertex_x, v, 100 * std::cos(latitude * M_PI / 180) * std::cos(longitude * M_PI / 180));
            Set(self, vertex_y, v, 100 * std::cos(latitude * M_PI / 180) * std::sin(longitude * M_PI / 180));
            Set(self, vertex_z, v, 100 * std::sin(latitude * M_PI / 180));
        }
    }
    Set(self, vertex_x, v, 0), Set(self, vertex_y, v, 0), Set(self, vertex_z, v, -100), v += 1;
    Set(self, num_vertices, v);
    const double south = v - 1;
    double t = 0;
    auto add = [&](double a, double b, double c) {
        Set2(self, triangle_v, t, 0, a);
        Set2(self, triangle_v, t, 1, b);
        Set2(self, triangle_v, t, 2, c);
        t += 1;
    };
    auto ring = [&](int r, int c) { return 1.0 + r * columns + (c % columns); };
    for (int c = 0; c < columns; ++c) add(0, ring(0, c), ring(0, c + 1));
    for (int r = 0; r + 1 < rings; ++r) {
        for (int c = 0; c < columns; ++c) {
            add(ring(r, c), ring(r + 1, c), ring(r, c + 1));
            add(ring(r + 1, c), ring(r + 1, c + 1), ring(r, c + 1));
        }
    }
    for (int c = 0; c < columns; ++c) add(south, ring(rings - 1, c + 1), ring(rings - 1, c));
    Set(self, num_triangles, t);
}

void BM_RebuildSorted(benchmark::State& state) {
    CInstance* self = Controller();
    BuildMesh(self, static_cast<int>(state.range(0)));
    CompiledLocal result;
    for (auto _ : state) {
        ksc_Script_triangles_update_neighbors_and_edges(self, self, &result, 0, nullptr);
    }
    state.counters["triangles"] = app::Get(self, ctl::num_triangles);
    state.counters["edges"] = app::Get(self, ctl::num_edges);
}
BENCHMARK(BM_RebuildSorted)->Arg(728)->Arg(10000)->Arg(44000)->Unit(benchmark::kMillisecond);

void BM_RebuildScan(benchmark::State& state) {
    CInstance* self = Controller();
    BuildMesh(self, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SkyMesh_RebuildLinksByScan(self, self);
    }
    state.counters["triangles"] = app::Get(self, ctl::num_triangles);
    state.counters["edges"] = app::Get(self, ctl::num_edges);
}
BENCHMARK(BM_RebuildScan)->Arg(728)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildScan)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
