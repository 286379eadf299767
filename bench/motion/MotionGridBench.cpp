// mp_grid_path: the breadth-first search over grids of growing size (time per cell should stay
// flat), and the allocations each search makes once the first search has sized the shared queue
// and the path (there should be none).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "sprites/MotionGrid.h"
#include "sprites/Path.h"

namespace {
namespace KW_LOCAL {

// A grid of side × side cells of 8 pixels with a wall across the middle, open at one end, so
// that the search floods nearly every cell and the path winds round the wall.
int32_t WalledGrid(int32_t side) {
    const int32_t grid = MotionGrid_Create(0, 0, side, side, 8, 8);
    MotionGrid_AddRectangle(grid, 0, side * 4, (side - 2) * 8, side * 4);
    return grid;
}

void BM_GridPath(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    const bool diagonal = state.range(1) != 0;
    const int32_t grid = WalledGrid(side);
    const int32_t path = Path_Add();
    const int32_t far = side * 8 - 4;
    // The first search sizes the queue and the path.
    if (!MotionGrid_Path(grid, path, 4, 4, 4, far, diagonal)) state.SkipWithError("no path");
    int64_t allocations = 0;
    for (auto _ : state) {
        const int64_t before = Bench_AllocationCount();
        benchmark::DoNotOptimize(MotionGrid_Path(grid, path, 4, 4, 4, far, diagonal));
        allocations += Bench_AllocationCount() - before;
    }
    const int64_t cells = static_cast<int64_t>(side) * side;
    state.SetItemsProcessed(state.iterations() * cells);
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["allocs_per_search"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    MotionGrid_Destroy(grid);
    Path_Delete(path);
}
BENCHMARK(BM_GridPath)
    ->ArgsProduct({{32, 64, 128, 256, 512}, {0, 1}})
    ->ArgNames({"side", "diagonal"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace KW_LOCAL
}  // namespace
