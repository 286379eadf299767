// The dome's per-frame passes of the controller's draw event against the size of the sky: the
// screen cache and layer statistics (every vertex projected and counted), the faces (every
// triangle sent) and the edges (every edge tested, those of the current layer sent), on closed
// skies of 10,920 triangles (5,462 vertices, 16,380 edges) and 44,100 triangles (22,052
// vertices, 66,150 edges). The sections run in the application as linked for the runner, with
// the runner's own 3-D built-ins and primitive builder; no graphics device is opened, so the
// figures are the frame's work on the processor, without the drawing itself.
//
// The passes are linear in the mesh: the larger sky should take about 4 times as long (the
// goal is below 4.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "bench/dome/DomeBenchGame.h"
#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "graphics/D3DFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/edit/tests/ClosedSky.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/link/LinkRecord.h"
#include "welkinor/mesh/tests/TestGameLink.h"

namespace {
namespace KW_LOCAL {

// A controller holding the sky of that many triangles as the editor starts it: every vertex
// in layer 0 of layers 0 to 5, coloured one by one; everything shown, the camera at the centre
// looking along x. One controller per size, made once.
CInstance* Sky(int64_t triangles) {
    using namespace ctl;
    DomeBench_LinkOnce();
    static std::map<int64_t, CInstance*> skies;
    CInstance*& self = skies[triangles];
    if (self != nullptr) return self;
    self = new CInstance(0, 0, 100000 + static_cast<int32_t>(skies.size()), 0, false);
    if (triangles == 10920) ClosedSky_Build(self, 53, 105);
    if (triangles == 44100) ClosedSky_Build(self, 106, 210);
    for (double v = 0; v < app::Get(self, num_vertices); v += 1) {
        app::Set(self, vertex_color, v, static_cast<double>((static_cast<uint32_t>(v) * 2654435761u) & 0xFFFFFFu));
    }
    app::Set(self, min_layer, 0);
    app::Set(self, max_layer, 5);
    app::Set(self, current_layer, 0);
    app::Set(self, cam_dist, 50);
    for (const CompiledNameRef* flag : {&display_faces, &display_edges, &display_layers}) app::Set(self, *flag, 1);
    app::SetText(self, edit_mode, "paint");
    DomeBench_LookFromCentre(self);
    return self;
}

using Passes = void (*)(DrawFrame&);

void RunPasses(CInstance* self, Passes passes) {
    StackTraceEntry trace("ksc_Object_oController_Draw_0", 1);
    DrawFrame f(self, self, trace);
    passes(f);
}

void ScreenCache(DrawFrame& f) { Section10_ScreenCache(f); }
void Faces(DrawFrame& f) { Section13_Faces(f); }
void Edges(DrawFrame& f) { Section15_Edges(f); }
void AllThree(DrawFrame& f) {
    Section10_ScreenCache(f);
    Section13_Faces(f);
    Section15_Edges(f);
}

// The passes on one sky.
void Pass(benchmark::State& state, Passes passes) {
    CInstance* self = Sky(state.range(0));
    for (auto _ : state) RunPasses(self, passes);
    state.counters["vertices"] = app::Get(self, ctl::num_vertices);
    state.counters["edges"] = app::Get(self, ctl::num_edges);
}

// The passes on the large sky and on the small one in turn, each pair timed together so that
// the machine's load weighs on both alike; the counter is the median of the pairs' ratios.
void LargeOverSmall(benchmark::State& state, Passes passes) {
    CInstance* small = Sky(10920);
    CInstance* large = Sky(44100);
    std::vector<double> ratios;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const bool largeFirst = ratios.size() % 2 == 0;
        const auto t0 = Clock::now();
        RunPasses(largeFirst ? large : small, passes);
        const auto t1 = Clock::now();
        RunPasses(largeFirst ? small : large, passes);
        const auto t2 = Clock::now();
        const double first = std::chrono::duration<double>(t1 - t0).count();
        const double second = std::chrono::duration<double>(t2 - t1).count();
        ratios.push_back(largeFirst ? first / second : second / first);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["large_over_small"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

BENCHMARK_CAPTURE(Pass, screen_cache, ScreenCache)->Arg(10920)->Arg(44100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, faces, Faces)->Arg(10920)->Arg(44100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, edges, Edges)->Arg(10920)->Arg(44100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, all_three, AllThree)->Arg(10920)->Arg(44100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargeOverSmall, screen_cache, ScreenCache)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargeOverSmall, faces, Faces)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargeOverSmall, edges, Edges)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargeOverSmall, all_three, AllThree)->MinTime(2)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
