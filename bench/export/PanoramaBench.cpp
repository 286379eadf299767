// The PNG panorama export on the graphics device: 4096 columns, each one draw of the dome model
// into a surface one pixel wide, pasted into the 4096 x 1024 panorama, which is then saved. On
// the starting dome (728 triangles) and on a closed sky of 44,700 triangles (22,352 vertices in
// six interleaved layers, 67,050 edges: about the largest closed sky the edge table holds).
//
// Two model draws are timed in the same run, each sky exported with both in turn (old first):
//  - new: the runner's d3d_model_draw, which sends only the triangles that can reach the
//    viewport;
//  - old: the model draw as it was before, kept here only: every draw sends the whole model.
// Both go through the device as it is, whose vertex store waits for the renderer when one frame
// sends more than the store holds (the old draw sends 4.8 MB a column on the large sky). The
// goal is new at most a tenth of old on the large sky. Both must write the same file: the
// counter png_same is 1 when the two PNGs agree byte for byte.
//
// Needs a display (Xvfb will do).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "bench/BenchDevice.h"
#include "bench/mesh/ClosedMesh.h"
#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "core/tests/support/TempFolder.h"
#include "graphics/D3DArgs.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsRecorder.h"
#include "graphics/GraphicsServices.h"
#include "graphics/Matrix.h"
#include "graphics/Model3D.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "graphics/View.h"
#include "storage/LoadSave.h"
#include "welkinor/AppScript.h"
#include "welkinor/files/export/ExportScripts.h"
#include "welkinor/files/export/tests/ExportSky.h"
#include "welkinor/files/export/tests/ExportWorld.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

// ---- The old model draw ---------------------------------------------------------------------

// Draws a recorder's lists whole, each draw sending every vertex.
void DrawWholeList(uint32_t type, const std::vector<BatchVertex36>& list) {
    if (list.empty()) return;
    const int32_t primitives = Graphics_PrimitiveCount(static_cast<int32_t>(type), static_cast<int32_t>(list.size()));
    if (primitives <= 0) return;
    g_pGfxDevice->SetFVF(GFX_FVF_BATCH36);
    g_pGfxDevice->DrawPrimitiveUP(type, static_cast<uint32_t>(primitives), list.data(), sizeof(BatchVertex36));
}

void OldDrawVertexBuffers(GraphicsRecorder* r, float x, float y, float z) {
    GraphicsFlush();
    const GfxMatrix world = GR_D3D_GetMatrix(MK_WORLD);
    GR_D3D_SetMatrix(MK_WORLD, Matrix_Multiply(Matrix_BuildTranslation(x, y, z), world));
    GR_MarkVisibleRegionDirty();
    const bool repeat = GR_GetRepeat();
    GR_SetRepeat(true);
    RenderStateCache::Flush();
    GR_D3D_SetTexture(g_DrawState.baseTextureStage, Texture_GetRecord(Texture_ResolveValue(r->textureKey).index));
    DrawWholeList(GFX_PT_TRIANGLELIST, r->triangles);
    DrawWholeList(GFX_PT_LINELIST, r->lines);
    DrawWholeList(GFX_PT_POINTLIST, r->points);
    Graphics_EndBatchForDirectDraw();
    GR_SetRepeat(repeat);
    GR_D3D_SetMatrix(MK_WORLD, world);
    GR_MarkVisibleRegionDirty();
}

void OldModelDraw(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    const D3DArgs<5> a(args, argc);
    if (Model3D* model = Model_Get(a.Rounded(0)); model != nullptr) {
        OldDrawVertexBuffers(Model_Recorder(model, a.Texture(4)), a.Float(1), a.Float(2), a.Float(3));
    }
}

// ---- The world ------------------------------------------------------------------------------

int g_Errors = 0;
void CountError(const char*, bool) { ++g_Errors; }

kwtest::TempFolder& Folder() {
    static kwtest::TempFolder folder("kw_panorama_bench_");
    return folder;
}

// The device, the graphics services and the export's world, made once; the controller, or null
// without a display.
CInstance* Controller() {
    static ExportWorld world;
    static CInstance* controller = []() -> CInstance* {
        if (!BenchDevice_Open()) return nullptr;
        setenv("XDG_DATA_HOME", Folder().Path("data").c_str(), 1);
        LoadSave_SetGameName("PanoramaBench");
        LoadSave_ResetAreas();
        Texture_InstallServices();
        View_InstallServices();
        View_Reset();
        GR_Draw_Init();
        Surface_ResetGlobals();
        Graphics_InstallServices();
        Runtime_SetErrorReporter(CountError);
        std::string fault;
        if (!world.Start(&fault)) return nullptr;
        ExportWorld::Background() = 30 + 60 * 256 + 90 * 65536;
        return world.controller();
    }();
    return controller;
}

BuiltinHandler g_NewModelDraw = nullptr;

// Makes d3d_model_draw the runner's own or the old one.
void UseModelDraw(bool old) {
    int index = -1;
    Code_Function_Find("d3d_model_draw", &index);
    if (g_NewModelDraw == nullptr) Function_GetInfo(index, nullptr, &g_NewModelDraw, nullptr, nullptr);
    Function_Replace("d3d_model_draw", old ? OldModelDraw : g_NewModelDraw);
}

void CallBuiltin(const char* name, std::initializer_list<double> values) {
    int index = -1;
    Code_Function_Find(name, &index);
    std::vector<DynValue> args;
    for (double v : values) args.push_back(DynValue_Real(v));
    std::vector<DynValue*> argv;
    for (DynValue& v : args) argv.push_back(&v);
    CompiledLocal result;
    Function_CallByIndex(nullptr, nullptr, &result, static_cast<int>(argv.size()), index, argv.data());
}

// The sky of that many triangles in the controller: 728 the starting dome, 44,700 the closed
// sky of 150 columns and 149 rings, coloured vertex by vertex, layers 0 to 5 in turn.
void LoadSky(CInstance* self, int triangles) {
    ExportSky_Clear(self);
    if (triangles == 728) {
        ExportSky_Starting(self);
        return;
    }
    constexpr int kColumns = 150, kRings = 149;
    auto vertex = [&](double x, double y, double z) {
        const double v = app::Get(self, ctl::num_vertices);
        ExportSky_AddVertex(self, x, y, z, std::fmod(v * 2654435761.0, 16777216.0), std::fmod(v, 6));
    };
    vertex(0, 0, 100);
    for (int r = 0; r < kRings; ++r) {
        const double latitude = (90 - 180.0 * (r + 1) / (kRings + 1)) * M_PI / 180;
        for (int c = 0; c < kColumns; ++c) {
            const double longitude = 2 * M_PI * c / kColumns;
            vertex(100 * std::cos(latitude) * std::cos(longitude), 100 * std::cos(latitude) * std::sin(longitude),
                   100 * std::sin(latitude));
        }
    }
    vertex(0, 0, -100);
    ClosedMeshTriangles(kColumns, kRings, [&](double a, double b, double c) { ExportSky_AddTriangle(self, a, b, c); });
}

// One export inside a frame, as the export button runs it: 3-D mode, culling on, the world at
// the identity.
void Export(CInstance* self, const std::string& path) {
    Start_Frame();
    CallBuiltin("d3d_start", {});
    CallBuiltin("d3d_set_culling", {1});
    CallBuiltin("d3d_transform_set_identity", {});
    ExportSky_Run(ksc_Script_export_png, self, path);
    End_Frame(false);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Exports the sky with one draw and answers the seconds it took.
double TimedExport(CInstance* self, bool old, const std::string& path) {
    UseModelDraw(old);
    const auto start = std::chrono::steady_clock::now();
    Export(self, path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    UseModelDraw(false);
    return took.count();
}

// Each iteration exports the sky with the old draw and then with the new one, so that both meet
// the same load. Counters: the seconds of each (the last iteration's), new over old, and whether
// the two files agree byte for byte.
void BM_Panorama(benchmark::State& state) {
    CInstance* self = Controller();
    if (self == nullptr) {
        state.SkipWithError("no display or no device (run under Xvfb)");
        return;
    }
    LoadSky(self, static_cast<int>(state.range(0)));
    g_Errors = 0;
    const std::string oldPath = Folder().Path("data/PanoramaBench/old.png"),
                      newPath = Folder().Path("data/PanoramaBench/new.png");
    double oldSeconds = 0, newSeconds = 0;
    bool same = true;
    for (auto _ : state) {
        oldSeconds = TimedExport(self, true, oldPath);
        newSeconds = TimedExport(self, false, newPath);
        const std::string oldBytes = FileBytes(oldPath);
        same = same && !oldBytes.empty() && oldBytes == FileBytes(newPath);
    }
    state.counters["old_s"] = oldSeconds;
    state.counters["new_s"] = newSeconds;
    state.counters["new_over_old"] = newSeconds / oldSeconds;
    state.counters["png_same"] = same ? 1 : 0;
    state.counters["errors"] = g_Errors;
}
BENCHMARK(BM_Panorama)->Arg(728)->Arg(44700)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace KW_LOCAL
}  // namespace
