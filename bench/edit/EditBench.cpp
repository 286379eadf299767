// Error solving, one autofill call and the palette from the sky against the size of the mesh:
// the starting dome (728 triangles, 366 vertices) and closed skies of 10,920 and 44,100
// triangles (106 bands of 210 columns: 22,052 vertices). Each runs in the script's form and,
// where a faster form replaces the stated one, in the stated form for comparison:
//
// - solve_errors on a sound mesh (its message taken by the test games' show_message, its snapshot
//   rewritten in the same record each time); the edge pass alone by the scan the script states.
// - autofill_vertices with the 20 vertices nearest a point of the upper dome (on the test
//   game's screen: a vertex (x, y, z) at (512 + x, 384 + y), depth z), the brush just holding
//   them; and the same call testing each candidate with triangle_exists. Its cost beyond the
//   two scans of the mesh is that of the up to 20³ candidates against the brush's triangles.
// - palette_from_sky with every vertex a colour of its own; and the clustering whose passes go
//   on past the 41st representative.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/edit/UndoStore.h"
#include "welkinor/edit/tests/ClosedSky.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/TestGameLink.h"

namespace {
namespace KW_LOCAL {

struct Game {
    CInstance* controller;
    CInstance* palette;
};

// The bench game: the controller, the palette and the picker, each listed with its object.
const Game& TheGame() {
    static const Game game = [] {
        TestGame_RegisterBuiltins();
        static TestGameBinding binding;
        std::string fault;
        if (!binding.Bind(TestGame_Link, TestGame_VariableRefs().data(), &fault)) {
            std::fprintf(stderr, "%s\n", fault.c_str());
        }
        Game g;
        g.controller = binding.AddInstance(app::obj::oController, 100000);
        g.palette = binding.AddInstance(app::obj::oPalette, 100001);
        binding.AddInstance(app::obj::oRainbow, 100002);
        binding.AddInstance(app::obj::oValue, 100003);
        app::Set(g.palette, widget::num_colors, 40);
        app::Set(g.palette, widget::current_color_l, 0);
        app::Set(g.palette, widget::current_color_r, 1);
        app::Set(g.palette, widget::last, 0);
        return g;
    }();
    return game;
}

void Run(CompiledScriptFunction script) {
    CompiledLocal result;
    CInstance* self = TheGame().controller;
    script(self, self, &result, 0, nullptr);
}

// The mesh of that many triangles, every vertex a colour of its own (an odd multiplier is a
// one-to-one map of the 24-bit colours), seen on the test game's screen.
void SkyOfSize(CInstance* self, int64_t triangles) {
    using namespace ctl;
    if (triangles == 728) Run(ksc_Script_model_init);
    if (triangles == 10920) ClosedSky_Build(self, 53, 105);
    if (triangles == 44100) ClosedSky_Build(self, 106, 210);
    app::Set(self, num_selected_vertices, 0);
    app::Set(self, num_relevant_vertices, 0);
    app::Set(self, current_layer, 0);
    app::Set(self, cam_dist, 50);
    for (double v = 0; v < app::Get(self, num_vertices); v += 1) {
        app::Set(self, vertex_color, v, static_cast<double>((static_cast<uint32_t>(v) * 2654435761u) & 0xFFFFFFu));
        app::Set(self, vertex_x2d, v, 512 + app::Get(self, vertex_x, v));
        app::Set(self, vertex_y2d, v, 384 + app::Get(self, vertex_y, v));
        app::Set(self, vertex_d2d, v, app::Get(self, vertex_z, v));
    }
    UndoStore_Free();
    app::Set(self, num_undo_layers, 0);
    app::Set(self, num_redo_layers, 0);
}

void BM_SolveErrors(benchmark::State& state) {
    CInstance* self = TheGame().controller;
    SkyOfSize(self, state.range(0));
    for (auto _ : state) {
        app::Set(self, ctl::num_undo_layers, 0);
        Run(ksc_Script_solve_errors);
    }
    state.SetComplexityN(state.range(0));
    UndoStore_Free();
}
BENCHMARK(BM_SolveErrors)->Arg(728)->Arg(10920)->Arg(44100)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);

void BM_EdgePassByScan(benchmark::State& state) {
    CInstance* self = TheGame().controller;
    SkyOfSize(self, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(SolveErrors_EdgePassByScan(self));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EdgePassByScan)->Arg(728)->Arg(10920)->Iterations(1)->Unit(benchmark::kMillisecond);

// The 20 listed vertices nearest the screen point (552, 394), the brush reaching the farthest.
CompiledLocal& TwentyNearest(CInstance* self) {
    static CompiledLocal list;
    const double mx = 552, my = 394;
    TestGame_SetMouse(mx, my);
    std::vector<std::pair<double, double>> byDistance;
    for (double v = 0; v < app::Get(self, ctl::num_vertices); v += 1) {
        if (app::Get(self, ctl::vertex_d2d, v) <= 0) continue;
        byDistance.push_back({std::hypot(app::Get(self, ctl::vertex_x2d, v) - mx, app::Get(self, ctl::vertex_y2d, v) - my), v});
    }
    std::sort(byDistance.begin(), byDistance.end());
    DynValue_SetUndefined(&list);
    for (int i = 0; i < 20; ++i) app::SetAt(&list, static_cast<double>(i), byDistance[static_cast<size_t>(i)].second);
    app::Set(self, ctl::brush_radius, byDistance[19].first + 0.5);
    return list;
}

void Autofill(benchmark::State& state, AutofillExistence existence) {
    CInstance* self = TheGame().controller;
    SkyOfSize(self, state.range(0));
    CompiledLocal& list = TwentyNearest(self);
    // A closed sky has no hole: every candidate is rejected and the mesh stays as it is (the
    // counter would show a triangle made).
    double made = 0;
    for (auto _ : state) made += Autofill_Vertices(self, self, &list, existence);
    state.counters["made"] = made;
    state.SetComplexityN(state.range(0));
}
void BM_Autofill(benchmark::State& state) { Autofill(state, AutofillExistence::ListedTriangles); }
void BM_AutofillScanPerCandidate(benchmark::State& state) { Autofill(state, AutofillExistence::ScanPerCandidate); }
BENCHMARK(BM_Autofill)->Arg(728)->Arg(10920)->Arg(44100)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutofillScanPerCandidate)->Arg(728)->Arg(10920)->Arg(44100)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PaletteFromSky(benchmark::State& state) {
    CInstance* self = TheGame().controller;
    SkyOfSize(self, state.range(0));
    for (auto _ : state) Run(ksc_Script_palette_from_sky);
    state.counters["colours"] = app::Get(self, ctl::num_vertices);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PaletteFromSky)->Arg(728)->Arg(10920)->Arg(44100)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);

void BM_ClusteringWholePasses(benchmark::State& state) {
    CInstance* self = TheGame().controller;
    SkyOfSize(self, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Palette_Representatives(self, self, false));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ClusteringWholePasses)->Arg(728)->Arg(10920)->Arg(44100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
