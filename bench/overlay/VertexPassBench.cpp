// The vertex pass of the editor's draw event with the brush idle: sections 23 to 25 (the
// marker batch opened, the pass over every vertex, the last batch drawn) on meshes of 5,500
// and 22,000 vertices spread over the window, each in the current layer and in front of the
// camera, none under the brush; with vertex points on (every vertex's marker drawn, the
// editor's default) and off (the pass's tests alone). The time of a pass should grow with the
// number of vertices and no faster. On a software renderer the markers' uploads share the
// machine with the renderer's own threads; LP_NUM_THREADS=0 keeps its drawing in this thread.
//
// The editor runs in this process as the program starts it, with its window and graphics
// device (a display is needed; Xvfb will do). Each iteration runs the three sections once;
// a frame, untimed, follows it and draws what the pass queued.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/GlobalTables.h"
#include "core/ProcessExit.h"
#include "game/CommandLine.h"
#include "game/GameStart.h"
#include "game/Input.h"
#include "game/MainLoop.h"
#include "game/Startup.h"
#include "game/SubsystemHooks.h"
#include "game/WindowProc.h"
#include "kilnrun/KilnRun.h"
#include "welkinor/AppScript.h"
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/link/LinkRecord.h"

namespace {
namespace KW_LOCAL {

const std::vector<uint8_t>& DataFile() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(WELKINOR_DATA_FILE, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

CompiledLinkInfo* Link(CompiledLinkInfo* info) {
    return WelkinorLink_Fill(info, DataFile().data(), static_cast<int32_t>(DataFile().size()));
}

void Frame() {
    Hooks_Input().CopyPointerSlots();
    Run_Frame();
    Hooks_Input().ProcessMessages();
}

// n vertices in a grid over the window below the top 100 rows and left of x = 900, shown with
// their markers when points is 1.
void Mesh(CInstance* self, int64_t n, int64_t points = 1) {
    using namespace app;
    using namespace ctl;
    const int64_t columns = 180;
    const double rowSpacing = 660.0 / static_cast<double>((n + columns - 1) / columns);
    Set(self, num_vertices, 0);
    for (int64_t i = n - 1; i >= 0; --i) {
        const double x = 5.0 * static_cast<double>(i % columns);
        const double y = 100 + rowSpacing * static_cast<double>(i / columns);
        Set(self, vertex_x, i, 100), Set(self, vertex_y, i, 0), Set(self, vertex_z, i, 0);
        Set(self, vertex_x2d, i, x), Set(self, vertex_y2d, i, y), Set(self, vertex_d2d, i, 50);
        Set(self, vertex_color, i, static_cast<double>((i * 2654435761) % 16777216));
        Set(self, vertex_group, i, static_cast<double>(i % 10));
        Set(self, vertex_layer, i, Get(self, current_layer));
    }
    Set(self, num_vertices, static_cast<double>(n));
    Set(self, num_triangles, 0), Set(self, num_edges, 0), Set(self, num_selected_vertices, 0);
    SetText(self, edit_mode, "paint");
    Set(self, display_points, static_cast<double>(points));
    Set(self, mouse_xprevious, 1000), Set(self, mouse_yprevious, 20);
}

// The editor, started once: its controller, or null when it could not start.
CInstance* Editor() {
    static CInstance* controller = [] () -> CInstance* {
        if (DataFile().empty()) return nullptr;
        Compiled_SetLinkProvider(Link);
        KilnRun_InstallSubsystems();
        Controller_InstallViewReaders();
        g_Startup.commandLine = "\"" + std::string(GetExecutablePath()) + "\"";
        ParseCommandLine(g_Startup.commandLine.c_str());
        g_RunHeadless = false;
        if (!InitSubsystems()) return nullptr;
        InitRunner();
        g_WindowHasFocus = true;
        g_FrameTiming.frameWaitingEnabled = false;
        CInstance* self = InstanceMap_Find(100000);
        if (!g_Startup.started || !self) return nullptr;
        Mesh(self, 0);
        // The pointer in the top-right corner, away from every vertex.
        IO_OnMouseMove(1000, 20);
        for (int i = 0; i < 8; ++i) Frame();
        return self;
    }();
    return controller;
}

void BM_VertexPassIdle(benchmark::State& state) {
    CInstance* self = Editor();
    if (!self) {
        state.SkipWithError("the editor did not start (no display, or no data file)");
        return;
    }
    const int64_t n = state.range(0);
    const int64_t points = state.range(1);
    Mesh(self, n, points);
    for (auto _ : state) {
        StackTraceEntry trace("ksc_Object_oController_Draw_0", 1);
        DrawFrame f(self, self, trace);
        Section23_OverlaySetup(f);
        Section24_VertexPass(f);
        Section25_OverlayEnd(f);
        state.PauseTiming();
        Mesh(self, n, points);  // the frame's own pass and screen cache may have changed them
        Frame();
        Mesh(self, n, points);
        state.ResumeTiming();
    }
    state.counters["vertices_per_second"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VertexPassIdle)
    ->ArgNames({"vertices", "points"})
    ->Args({5500, 1})
    ->Args({22000, 1})
    ->Args({5500, 0})
    ->Args({22000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
