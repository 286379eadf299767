// The OBJ and PLY exports of a closed latitude-longitude sky of 44,000 triangles (22,002
// vertices, the largest closed mesh the edge table holds) and of half of it (22,000 triangles),
// beside a plain printf of the same numbers in the same forms to a file of the same folder.
// The exports read the controller's arrays, take the colours apart with the colour built-ins,
// gather the text and replace the file whole (temporary name, fsync, rename); the goal is at
// most four times the printf, and half the sky in about half the time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/mesh/ClosedMesh.h"
#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/Instance.h"
#include "core/tests/support/TempFolder.h"
#include "sprites/DrawColourFunctions.h"
#include "storage/LoadSave.h"
#include "welkinor/AppScript.h"
#include "welkinor/files/export/ExportScripts.h"
#include "welkinor/link/LinkRecord.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

// The program's link record, without its data file.
CompiledLinkInfo* BenchLink(CompiledLinkInfo* info) { return WelkinorLink_Fill(info, nullptr, 0); }

// The save area, a temporary folder.
const std::string& Folder() {
    static const kwtest::TempFolder root("kwexportbench");
    static const std::string folder = [] {
        setenv("XDG_DATA_HOME", root.Path().c_str(), 1);
        LoadSave_SetGameName("Bench");
        LoadSave_ResetAreas();
        return root.Path("Bench/");
    }();
    return folder;
}

// The controller of a bench game, its references bound as the loader binds them (the built-ins
// the exports do not reach stay unresolved).
CInstance* Controller() {
    static CInstance* controller = [] {
        InitColourFunctions();
        Compiled_SetLinkProvider(BenchLink);
        Compiled_TakeLink();
        Code_BindReferences();
        int32_t slots = 0;
        for (CompiledNameRef* const* r = Compiled_GetLink().variableRefs; *r; ++r)
            slots = std::max(slots, (*r)->id - VARIABLE_ID_BASE + 1);
        g_InstanceVariableCount = slots;
        return new CInstance(0, 0, 100000, 0, false);
    }();
    return controller;
}

// The sky's numbers as plain arrays, for the printf.
struct PlainSky {
    std::vector<double> x, y, z, colour, layer;
    std::vector<double> corners;  // three per triangle
};

// A closed sphere of radius 100: a vertex at each pole, `rings` rings of 200 vertices between,
// two fans and the bands between the rings: 400 × rings triangles. Colours and layers vary.
PlainSky BuildSky(CInstance* self, int triangles) {
    using namespace ctl;
    constexpr int columns = 200;
    const int rings = triangles / (2 * columns);
    PlainSky sky;
    auto vertex = [&](double x, double y, double z) {
        const double v = static_cast<double>(sky.x.size());
        const double colour = std::fmod(v * 2654435761.0, 16777216.0);
        const double layer = std::fmod(v, 6);
        sky.x.push_back(x), sky.y.push_back(y), sky.z.push_back(z), sky.colour.push_back(colour);
        sky.layer.push_back(layer);
        app::Set(self, vertex_x, v, x);
        app::Set(self, vertex_y, v, y);
        app::Set(self, vertex_z, v, z);
        app::Set(self, vertex_color, v, colour);
        app::Set(self, vertex_layer, v, layer);
    };
    vertex(0, 0, 100);
    for (int r = 0; r < rings; ++r) {
        const double latitude = (90 - 180.0 * (r + 1) / (rings + 1)) * M_PI / 180;
        for (int c = 0; c < columns; ++c) {
            const double longitude = 2 * M_PI * c / columns;
            vertex(100 * std::cos(latitude) * std::cos(longitude), 100 * std::cos(latitude) * std::sin(longitude),
                   100 * std::sin(latitude));
        }
    }
    vertex(0, 0, -100);
    app::Set(self, num_vertices, static_cast<double>(sky.x.size()));
    double t = 0;
    auto add = [&](double a, double b, double c) {
        for (double k : {a, b, c}) sky.corners.push_back(k);
        app::Set2(self, triangle_v, t, 0, a);
        app::Set2(self, triangle_v, t, 1, b);
        app::Set2(self, triangle_v, t, 2, c);
        t += 1;
    };
    ClosedMeshTriangles(columns, rings, add);
    app::Set(self, num_triangles, t);
    return sky;
}

void RunExport(CompiledScriptFunction script, CInstance* self, const char* name) {
    CompiledLocal argument, result;
    DynValue_SetString(&argument, name);
    DynValue* argv[] = {&argument};
    script(self, self, &result, 1, argv);
}

void BM_ExportObj(benchmark::State& state) {
    Folder();
    CInstance* self = Controller();
    BuildSky(self, static_cast<int>(state.range(0)));
    for (auto _ : state) RunExport(ksc_Script_export_obj, self, "bench.obj");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(Folder() + "bench.obj"));
}
BENCHMARK(BM_ExportObj)->Arg(22000)->Arg(44000)->Unit(benchmark::kMillisecond);

void BM_ExportPly(benchmark::State& state) {
    Folder();
    CInstance* self = Controller();
    BuildSky(self, static_cast<int>(state.range(0)));
    for (auto _ : state) RunExport(ksc_Script_export_ply, self, "bench.ply");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(Folder() + "bench.ply"));
}
BENCHMARK(BM_ExportPly)->Arg(22000)->Arg(44000)->Unit(benchmark::kMillisecond);

// The OBJ's numbers in its forms with fprintf: coordinates and colour fractions "%.6f", face
// numbers "%lld".
void BM_PrintfObjNumbers(benchmark::State& state) {
    const PlainSky sky = BuildSky(Controller(), static_cast<int>(state.range(0)));
    const std::string path = Folder() + "printf.obj";
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fprintf(file, "# Nubiform OBJ File:\r\no Sky\r\n");
        for (size_t i = 0; i < sky.x.size(); ++i) {
            const double s = sky.layer[i] * 0.1 + 1;
            const auto c = static_cast<int32_t>(sky.colour[i]);
            std::fprintf(file, "v %.6f %.6f %.6f %.6f %.6f %.6f\r\n", -(sky.x[i] * s), sky.y[i] * s, sky.z[i] * s,
                         (c % 256) / 255.0, (c / 256 % 256) / 255.0, (c / 65536 % 256) / 255.0);
        }
        std::fprintf(file, "s off");
        for (size_t t = 0; t < sky.corners.size(); t += 3) {
            std::fprintf(file, "\r\nf %lld %lld %lld", static_cast<long long>(sky.corners[t + 1]) + 1,
                         static_cast<long long>(sky.corners[t]) + 1, static_cast<long long>(sky.corners[t + 2]) + 1);
        }
        std::fclose(file);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_PrintfObjNumbers)->Arg(22000)->Arg(44000)->Unit(benchmark::kMillisecond);

// The PLY's numbers in its forms with fprintf: coordinates "%.2f", colour bytes and face
// numbers "%lld".
void BM_PrintfPlyNumbers(benchmark::State& state) {
    const PlainSky sky = BuildSky(Controller(), static_cast<int>(state.range(0)));
    const std::string path = Folder() + "printf.ply";
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fprintf(file, "ply\r\nformat ascii 1.0\r\n");
        for (size_t i = 0; i < sky.x.size(); ++i) {
            const double s = sky.layer[i] * 0.1 + 1;
            const auto c = static_cast<int32_t>(sky.colour[i]);
            std::fprintf(file, "%.2f %.2f %.2f %lld %lld %lld\r\n", -(sky.x[i] * s), sky.y[i] * s, sky.z[i] * s,
                         static_cast<long long>(c % 256), static_cast<long long>(c / 256 % 256),
                         static_cast<long long>(c / 65536 % 256));
        }
        for (size_t t = 0; t < sky.corners.size(); t += 3) {
            std::fprintf(file, "3 %lld %lld %lld\r\n", static_cast<long long>(sky.corners[t + 1]),
                         static_cast<long long>(sky.corners[t]), static_cast<long long>(sky.corners[t + 2]));
        }
        std::fclose(file);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_PrintfPlyNumbers)->Arg(22000)->Arg(44000)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
