// The undo history: the memory of 1,000 snapshots of the starting dome, the memory of 500
// paint-stroke snapshots of a sky of 25,280 triangles, and the time of a snapshot
// (undo_add_layer) and of an undo against the size of the mesh, up to the closed sky of 44,100
// triangles (106 bands of 210 columns).
//
// Counters: `bytes_per_value` is the store's memory (its record table and every block, shared
// ones once) over the number of reals its snapshots hold; `heap_MB` what the process heap grew
// by while the snapshots were taken, as an independent check of `store_MB`; `KB_per_snapshot`
// and `s_per_snapshot` what one paint stroke's snapshot adds to the store and takes.
//
// BM_PaintSnapshots runs twice in one run: with sharing off (/0), every snapshot a whole copy
// as the store kept them before it shared blocks, the baseline; and with sharing on (/1), as
// the editor runs. The goal: 500 snapshots grow the store by less than 100 MB.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>

#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"
#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/edit/UndoStore.h"
#include "welkinor/edit/tests/ClosedSky.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

std::vector<CompiledNameRef*> Joined(CompiledNameRef* const* a, CompiledNameRef* const* b) {
    std::vector<CompiledNameRef*> all;
    for (CompiledNameRef* const* list : {a, b}) {
        for (CompiledNameRef* const* r = list; *r; ++r) all.push_back(*r);
    }
    all.push_back(nullptr);
    return all;
}
std::vector<CompiledNameRef*> g_VariableRefs = Joined(SkyModel_VariableRefs(), Edit_VariableRefs());
std::vector<CompiledNameRef*> g_FunctionRefs = Joined(SkyModel_FunctionRefs(), Edit_FunctionRefs());

CompiledLinkInfo* BenchLink(CompiledLinkInfo* info) {
    info->variableRefs = g_VariableRefs.data();
    info->functionRefs = g_FunctionRefs.data();
    return info;
}

// The controller of a bench game: an instance of oController, listed with its object so that
// the undo scripts' with-blocks reach it.
CInstance* Controller() {
    static CInstance* controller = [] {
        InitMathFunctions();
        static CHash<CObjectDef> objects;
        objects.Init(OBJECT_MAP_BUCKETS);
        objects.Insert(app::obj::oController, new CObjectDef(app::obj::oController));
        g_pObjectMap = &objects;
        Compiled_SetLinkProvider(BenchLink);
        Compiled_TakeLink();
        Code_BindReferences();
        int32_t slots = 0;
        for (CompiledNameRef* const* r = g_VariableRefs.data(); *r; ++r) {
            slots = std::max(slots, (*r)->id - VARIABLE_ID_BASE + 1);
        }
        g_InstanceVariableCount = slots;
        g_pGlobalObject = ZUObjectBase_Alloc(slots, VALUE_UNSET);
        return new CInstance(0, 0, 100000, app::obj::oController, true);
    }();
    return controller;
}

void Run(CompiledScriptFunction script) {
    CompiledLocal result;
    CInstance* self = Controller();
    script(self, self, &result, 0, nullptr);
}

// The number of reals one snapshot of the current mesh holds.
double ValuesPerSnapshot(CInstance* self) {
    using app::Get;
    return 6 * Get(self, ctl::num_vertices) + 2 * Get(self, ctl::num_edges) + 6 * Get(self, ctl::num_triangles) +
           Get(self, ctl::num_relevant_vertices) + Get(self, ctl::num_selected_vertices);
}

void StartHistory(CInstance* self) {
    UndoStore_Free();
    app::Set(self, ctl::num_undo_layers, 0);
    app::Set(self, ctl::num_redo_layers, 0);
}

void BM_DomeSnapshots(benchmark::State& state) {
    CInstance* self = Controller();
    Run(ksc_Script_model_init);
    app::Set(self, ctl::num_selected_vertices, 0);
    const int snapshots = static_cast<int>(state.range(0));
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StartHistory(self);
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        for (int i = 0; i < snapshots; ++i) Run(ksc_Script_undo_add_layer);
        state.PauseTiming();
        heap = static_cast<double>(mallinfo2().uordblks - before);
        state.ResumeTiming();
    }
    const double values = snapshots * ValuesPerSnapshot(self);
    state.counters["snapshots"] = app::Get(self, ctl::num_undo_layers);
    state.counters["store_MB"] = static_cast<double>(UndoStore_Bytes()) / 1e6;
    state.counters["heap_MB"] = heap / 1e6;
    state.counters["bytes_per_value"] = static_cast<double>(UndoStore_Bytes()) / values;
    StartHistory(self);
}
BENCHMARK(BM_DomeSnapshots)->Arg(1000)->Unit(benchmark::kMillisecond);

// 500 strokes of the paint brush over the sky of 25,280 triangles (80 bands of 160 columns),
// each followed by its snapshot as the step event takes it: a stroke colours 25 vertices, five
// in each of five neighbouring rings, about a point that moves on from stroke to stroke.
void BM_PaintSnapshots(benchmark::State& state) {
    CInstance* self = Controller();
    constexpr int kStrokes = 500;
    constexpr int kColumns = 160;
    double heap = 0, store = 0, perSnapshot = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClosedSky_Build(self, 80, kColumns);
        UndoStore_SetSharing(state.range(0) != 0);
        StartHistory(self);
        Run(ksc_Script_undo_add_layer);
        perSnapshot = ValuesPerSnapshot(self);
        malloc_trim(0);
        const size_t heapBefore = mallinfo2().uordblks;
        const size_t storeBefore = UndoStore_Bytes();
        const double vertices = app::Get(self, ctl::num_vertices);
        uint32_t point = 12345;
        state.ResumeTiming();
        for (int stroke = 0; stroke < kStrokes; ++stroke) {
            point = point * 1103515245u + 12345u;
            const double centre = 3 * kColumns + static_cast<double>(point % static_cast<uint32_t>(vertices - 6 * kColumns));
            for (int ring = -2; ring <= 2; ++ring) {
                for (int along = -2; along <= 2; ++along) {
                    app::Set(self, ctl::vertex_color, centre + ring * kColumns + along, (point >> 8) & 0xFFFFFF);
                }
            }
            Run(ksc_Script_undo_add_layer);
            app::Set(self, ctl::num_redo_layers, 0);
        }
        state.PauseTiming();
        heap = static_cast<double>(mallinfo2().uordblks - heapBefore);
        store = static_cast<double>(UndoStore_Bytes() - storeBefore);
        state.ResumeTiming();
    }
    state.counters["snapshots"] = app::Get(self, ctl::num_undo_layers);
    state.counters["store_growth_MB"] = store / 1e6;
    state.counters["heap_growth_MB"] = heap / 1e6;
    state.counters["whole_copies_MB"] = kStrokes * perSnapshot * sizeof(double) / 1e6;
    // What one stroke's snapshot costs: the store's growth, and the time of the stroke and its
    // snapshot.
    state.counters["KB_per_snapshot"] = store / kStrokes / 1e3;
    state.counters["s_per_snapshot"] =
        benchmark::Counter(kStrokes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_value"] = static_cast<double>(UndoStore_Bytes()) / ((kStrokes + 1) * perSnapshot);
    UndoStore_SetSharing(true);
    StartHistory(self);
}
BENCHMARK(BM_PaintSnapshots)->ArgName("sharing")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Closed skies of 728, 10,920 and 44,100 triangles.
void SkyOfSize(CInstance* self, int64_t triangles) {
    if (triangles == 728) ClosedSky_Build(self, 14, 28);
    if (triangles == 10920) ClosedSky_Build(self, 53, 105);
    if (triangles == 44100) ClosedSky_Build(self, 106, 210);
}

void BM_Snapshot(benchmark::State& state) {
    CInstance* self = Controller();
    SkyOfSize(self, state.range(0));
    StartHistory(self);
    for (auto _ : state) {
        app::Set(self, ctl::num_undo_layers, 0);  // the same record, rewritten each time
        Run(ksc_Script_undo_add_layer);
    }
    state.SetComplexityN(state.range(0));
    state.counters["bytes_per_value"] = static_cast<double>(UndoStore_Bytes()) / ValuesPerSnapshot(self);
    StartHistory(self);
}
BENCHMARK(BM_Snapshot)->Arg(728)->Arg(10920)->Arg(44100)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_Undo(benchmark::State& state) {
    CInstance* self = Controller();
    SkyOfSize(self, state.range(0));
    StartHistory(self);
    Run(ksc_Script_undo_add_layer);
    Run(ksc_Script_undo_add_layer);
    for (auto _ : state) {
        Run(ksc_Script_undo);
        state.PauseTiming();
        Run(ksc_Script_redo);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    StartHistory(self);
}
BENCHMARK(BM_Undo)->Arg(728)->Arg(10920)->Arg(44100)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
