// The large brushes on a large sky: the sections of the controller's draw event that a brush
// frame runs (the screen cache, the delete brush on triangles, the vertex pass between its
// overlay set-up and end, the autofill after it, the beautify brush) on a closed sky of 25,000
// triangles (12,502 vertices, 37,500 edges), seen from its centre, the pointer in the middle of
// the 1024 × 768 view and the brush of radius 140:
//
// - no_tool: the same frame with the left button up (the fill tool chosen, nothing under way);
// - fill_drag: the fill tool with the left button held, the pointer moving 20 pixels a frame
//   (every vertex of the closed sky is trapped, so the drag asks about each one under the brush
//   and adds nothing: each frame finds the same sky);
// - delete_click: the delete tool with Shift and the left button held, the frame that removes
//   every triangle under the brush (the sky is built again, untimed, before each frame).
//
// and on the largest closed sky the edge and triangle tables hold, 44,736 triangles (22,370
// vertices, 67,104 edges; 97 bands of 233 columns):
//
// - autofill_drag: the autofill tool with the left button held, the pointer moving 20 pixels a
//   frame (every vertex is trapped: the pass asks about each one under the brush, and no
//   candidate is left for the autofill);
// - beautify_drag: the beautify brush with the left button held, the pointer moving 20 pixels a
//   frame over the same sky (each frame offers every edge under the brush to edge_beautify);
// - beautify_first: the first frame of a beautify stroke on a freshly built sky, which makes
//   the flips of the stroke (the sky is built again, untimed, before each frame);
// - delete_vertices: the delete tool without Shift at radius 40, the frame that removes the
//   vertices near the pointer with their edges and triangles (the sky is built again, untimed,
//   before each frame);
// - flip_hover and collapse_hover: a frame of the flip tool and of the collapse-edge tool with
//   the button up, which picks the edge nearest the pointer and highlights it;
// - move_brush_drag: the move brush with the left button held, the pointer's dome point going
//   back and forth by 0.05 radians about the view direction, so each frame turns the vertices
//   within the brush's reach;
// - create_refused: add_vertex with the pointer over the sky when one split has brought the edge
//   table within two rows of its limit: the scan finds the triangle under the pointer and the
//   split is refused with a message (the sky is left as it is, so each call finds the same).
//
// The application runs as linked for the runner, with the runner's own 3-D built-ins and
// primitive builder; no graphics device is opened, so the figures are the frames' work on the
// processor, without the drawing; each frame ends as the display ends one, its batches flushed and
// the vertex pool reset. The button is the bench's own mouse_check_button, and the
// delete brush draws with no texture (the bench has no backgrounds).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "bench/dome/DomeBenchGame.h"
#include "core/Builtins.h"
#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/Instance.h"
#include "graphics/VertexBatch.h"
#include "sprites/GraphicsFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/edit/tests/ClosedSky.h"
#include "welkinor/mesh/tests/TestGameLink.h"

namespace {
namespace KW_LOCAL {

bool g_LeftHeld = false;

void CheckButton(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const double button = argc > 0 && args ? DynValue_ToReal(&args[0]) : 0;
    *result = DynValue_Real(button == 1 && g_LeftHeld ? 1 : 0);
}

// No button goes down or up, and no key is held, within a drag.
void Never(DynValue* result, CInstance*, CInstance*, int, DynValue*) { *result = DynValue_Real(0); }

// The bench has no data file, so no background to take the delete brush's texture from: the
// brush's highlight is drawn with none.
void NoBackgroundTexture(DynValue* result, CInstance*, CInstance*, int, DynValue*) { *result = DynValue_Real(-1); }

// The built-ins the brush frame needs beyond the dome benchmarks' own.
void RegisterBrushBuiltins() {
    int found = -1;
    if (!Code_Function_Find("mouse_check_button", &found)) Function_Add("mouse_check_button", CheckButton, 1, 0);
    for (const char* name : {"mouse_check_button_pressed", "mouse_check_button_released", "keyboard_check"}) {
        if (!Code_Function_Find(name, &found)) Function_Add(name, Never, 1, 0);
    }
    if (!Code_Function_Find("background_get_texture", &found)) {
        Function_Add("background_get_texture", NoBackgroundTexture, 1, 0);
    }
    if (!Code_Function_Find("draw_primitive_begin", &found)) InitGraphicsFunctions();
}

struct SkySize {
    int bands, columns;
};
// 25,000 triangles, and the largest the tables hold (44,736).
constexpr SkySize kLarge{101, 125};
constexpr SkySize kLargest{97, 233};

// The controller with the closed sky, every vertex in layer 0, the camera at the centre looking
// along x, the brush of radius 140 and the tool given.
CInstance* Sky(const char* tool, SkySize size = kLarge) {
    using namespace ctl;
    DomeBench_LinkOnce(RegisterBrushBuiltins);
    static CInstance* self = new CInstance(0, 0, 100000, 0, false);
    ClosedSky_Build(self, size.bands, size.columns);
    app::Set(self, min_layer, 0);
    app::Set(self, max_layer, 5);
    app::Set(self, current_layer, 0);
    app::Set(self, cam_dist, 50);
    app::Set(self, brush_radius, 140);
    app::Set(self, mouse_over_tools, 0);
    app::Set(self, shiftcontrol, 1);
    app::Set(self, num_relevant_vertices, 0);
    app::Set(self, num_selected_vertices, 0);
    app::Set(self, num_fill_v, 0);
    app::Set(self, collapsed_edge_held_vertex, -1);
    for (const CompiledNameRef* flag : {&display_faces, &display_edges, &display_points, &display_layers}) {
        app::Set(self, *flag, 1);
    }
    app::SetText(self, edit_mode, tool);
    DomeBench_LookFromCentre(self);
    return self;
}

// One brush frame with the pointer at (x, y), having come from (px, py).
void BrushFrame(CInstance* self, double x, double y, double px, double py) {
    using namespace ctl;
    app::Set(self, mouse_xprevious, px);
    app::Set(self, mouse_yprevious, py);
    TestGame_SetMouse(x, y);
    StackTraceEntry trace("ksc_Object_oController_Draw_0", 1);
    DrawFrame f(self, self, trace);
    Section9_MoveBrush(f);
    Section10_ScreenCache(f);
    Section22_DeleteBrush(f);
    Section23_OverlaySetup(f);
    Section24_VertexPass(f);
    Section25_OverlayEnd(f);
    Section26_Autofill(f);
    Section27_VertexRemoval(f);
    Section33_Flip(f);
    Section34_CollapseEdge(f);
    Section35_Beautify(f);
    // The frame's end, as the display's end of a scene: the batches flushed (to no device) and
    // the vertex pool reset, so that the next frame's batches start afresh.
    GraphicsFlush();
    Graphics_ResetVertexPool();
}

void NoTool(benchmark::State& state) {
    CInstance* self = Sky("fill");
    g_LeftHeld = false;
    for (auto _ : state) BrushFrame(self, 512, 384, 492, 384);
    state.counters["triangles"] = app::Get(self, ctl::num_triangles);
}

// Frames of a drag with the tool, the pointer going back and forth by 20 pixels.
// The process's resident memory in megabytes.
double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

void Drag(benchmark::State& state, const char* tool, SkySize size) {
    CInstance* self = Sky(tool, size);
    g_LeftHeld = true;
    double x = 492;
    BrushFrame(self, x, 384, x, 384);
    const double resident = ResidentMegabytes();
    for (auto _ : state) {
        const double from = x;
        x = x == 492 ? 512 : 492;
        BrushFrame(self, x, 384, from, 384);
    }
    g_LeftHeld = false;
    state.counters["triangles"] = app::Get(self, ctl::num_triangles);
    // What the frames after the first kept.
    state.counters["resident_growth_MB"] = ResidentMegabytes() - resident;
}

void FillDrag(benchmark::State& state) { Drag(state, "fill", kLarge); }
void AutofillDrag(benchmark::State& state) { Drag(state, "autofill", kLargest); }
void BeautifyDrag(benchmark::State& state) { Drag(state, "beautify", kLargest); }

// The edges of the sky that differ from those of a sky just built: the flips.
double EdgesChanged(CInstance* self, CInstance* fresh) {
    double changed = 0;
    for (double e = 0; e < app::Get(self, ctl::num_edges); e += 1) {
        if (app::Get2(self, ctl::edge_v, e, 0) != app::Get2(fresh, ctl::edge_v, e, 0) ||
            app::Get2(self, ctl::edge_v, e, 1) != app::Get2(fresh, ctl::edge_v, e, 1)) {
            changed += 1;
        }
    }
    return changed;
}

void BeautifyFirst(benchmark::State& state) {
    static CInstance* fresh = new CInstance(0, 0, 100001, 0, false);
    ClosedSky_Build(fresh, kLargest.bands, kLargest.columns);
    double flipped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CInstance* self = Sky("beautify", kLargest);
        g_LeftHeld = true;
        state.ResumeTiming();
        BrushFrame(self, 512, 384, 512, 384);
        state.PauseTiming();
        g_LeftHeld = false;
        flipped = EdgesChanged(self, fresh);
        state.ResumeTiming();
    }
    state.counters["flipped"] = flipped;
}

// The press frame of the delete tool on a sky built afresh (untimed) before each: `radius` the
// brush, `shift` whether Shift is held (the brush on triangles) or not (the vertices near the
// pointer go), and `removed` the count whose rows the frame takes away.
void DeletePress(benchmark::State& state, SkySize size, double radius, double shift, const CompiledNameRef& removedFrom) {
    double removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CInstance* self = Sky("delete", size);
        app::Set(self, ctl::shiftcontrol, shift);
        app::Set(self, ctl::brush_radius, radius);
        const double before = app::Get(self, removedFrom);
        g_LeftHeld = true;
        state.ResumeTiming();
        BrushFrame(self, 512, 384, 512, 384);
        state.PauseTiming();
        g_LeftHeld = false;
        removed = before - app::Get(self, removedFrom);
        state.ResumeTiming();
    }
    state.counters["removed"] = removed;
}

// Frames of the tool with the button up, the pointer still.
void Hover(benchmark::State& state, const char* tool) {
    CInstance* self = Sky(tool, kLargest);
    g_LeftHeld = false;
    for (auto _ : state) BrushFrame(self, 512, 384, 512, 384);
}
void FlipHover(benchmark::State& state) { Hover(state, "flip"); }
void CollapseHover(benchmark::State& state) { Hover(state, "collapse edge"); }

void MoveBrushDrag(benchmark::State& state) {
    using namespace ctl;
    CInstance* self = Sky("movebrush", kLargest);
    g_LeftHeld = true;
    const double there[3] = {100 * std::cos(0.05), 0, 100 * std::sin(0.05)};
    const double here[3] = {100, 0, 0};
    bool out = true;
    for (auto _ : state) {
        const double* from = out ? here : there;
        const double* to = out ? there : here;
        app::Set(self, mouse_x3d_previous, from[0]);
        app::Set(self, mouse_y3d_previous, from[1]);
        app::Set(self, mouse_z3d_previous, from[2]);
        app::Set(self, mouse_x3d, to[0]);
        app::Set(self, mouse_y3d, to[1]);
        app::Set(self, mouse_z3d, to[2]);
        BrushFrame(self, 512, 384, 512, 384);
        out = !out;
    }
    g_LeftHeld = false;
}

void CreateRefused(benchmark::State& state) {
    using namespace ctl;
    CInstance* self = Sky("create", kLargest);
    TestGame_SetMouse(512, 384);
    app::Set(self, brush_color1, 255);
    app::Set(self, brush_opacity1, 1);
    app::Set(self, mouse_x3d, 100);
    app::Set(self, mouse_y3d, 0);
    app::Set(self, mouse_z3d, 0);
    CompiledLocal result;
    ksc_Script_add_vertex(self, self, &result, 0, nullptr);
    const double edges = app::Get(self, num_edges);
    for (auto _ : state) ksc_Script_add_vertex(self, self, &result, 0, nullptr);
    state.counters["edges_before"] = edges;
    state.counters["edges_after"] = app::Get(self, num_edges);
}

void DeleteClick(benchmark::State& state) { DeletePress(state, kLarge, 140, 1, ctl::num_triangles); }
void DeleteVertices(benchmark::State& state) { DeletePress(state, kLargest, 40, 0, ctl::num_vertices); }

BENCHMARK(NoTool)->Name("BM_BrushFrame/no_tool")->Unit(benchmark::kMillisecond);
BENCHMARK(FillDrag)->Name("BM_BrushFrame/fill_drag")->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteClick)->Name("BM_BrushFrame/delete_click")->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteVertices)->Name("BM_BrushFrame/delete_vertices")->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(FlipHover)->Name("BM_BrushFrame/flip_hover")->Unit(benchmark::kMillisecond);
BENCHMARK(CollapseHover)->Name("BM_BrushFrame/collapse_hover")->Unit(benchmark::kMillisecond);
BENCHMARK(MoveBrushDrag)->Name("BM_BrushFrame/move_brush_drag")->Unit(benchmark::kMillisecond);
BENCHMARK(CreateRefused)->Name("BM_BrushFrame/create_refused")->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(AutofillDrag)->Name("BM_BrushFrame/autofill_drag")->Unit(benchmark::kMillisecond);
BENCHMARK(BeautifyDrag)->Name("BM_BrushFrame/beautify_drag")->Unit(benchmark::kMillisecond);
BENCHMARK(BeautifyFirst)->Name("BM_BrushFrame/beautify_first")->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
