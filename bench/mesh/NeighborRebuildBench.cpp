// Rebuilding the neighbour links and the edge table (triangles_update_neighbors_and_edges) on
// the starting mesh and on larger closed latitude-longitude meshes, in its sorted form and in
// the scan form the script states (quadratic in the number of triangles).
// (Sizes: ClosedMesh.h.)
#include <benchmark/benchmark.h>

#include "bench/mesh/ClosedMesh.h"
#include "core/CompiledCode.h"
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

void BM_RebuildSorted(benchmark::State& state) {
    CInstance* self = BenchController();
    BuildClosedMesh(self, static_cast<int>(state.range(0)));
    CompiledLocal result;
    for (auto _ : state) {
        ksc_Script_triangles_update_neighbors_and_edges(self, self, &result, 0, nullptr);
    }
    state.counters["triangles"] = app::Get(self, ctl::num_triangles);
    state.counters["edges"] = app::Get(self, ctl::num_edges);
}
BENCHMARK(BM_RebuildSorted)->Arg(728)->Arg(10000)->Arg(44000)->Unit(benchmark::kMillisecond);

void BM_RebuildScan(benchmark::State& state) {
    CInstance* self = BenchController();
    BuildClosedMesh(self, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SkyMesh_RebuildLinksByScan(self, self);
    }
    state.counters["triangles"] = app::Get(self, ctl::num_triangles);
    state.counters["edges"] = app::Get(self, ctl::num_edges);
}
BENCHMARK(BM_RebuildScan)->Arg(728)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildScan)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
