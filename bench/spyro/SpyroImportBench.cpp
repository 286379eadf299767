// The Spyro sky imports against the number of sectors: skies of 75, 150 and 300 equal sectors
// (12 vertices and 12 triangles each, neighbours sharing a border of four vertices), in the
// Spyro 1 and the Spyro 2/3 layout. Each import reads and checks the whole file, finds every
// position by its whole-number sums and writes the mesh; "AndRebuild" adds what the import
// button does next (the neighbour links and edges). For comparison, the import as its
// description states it: every new position searched among all vertices made so far.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"
#include "core/Variables.h"
#include "storage/LoadSave.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/files/spyro/SpyroImport.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/tests/SpyroReference.h"
#include "welkinor/files/spyro/tests/SpyroSkyBuilder.h"
#include "welkinor/files/spyro/tests/SpyroTestLink.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/TestGameLink.h"

namespace {
namespace KW_LOCAL {

CompiledLinkInfo* Link(CompiledLinkInfo* info) { return SpyroTestLink_Fill(info, nullptr, 0); }

void Nothing(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetReal(result, 0); }
double g_Background = 0;
bool ReadBackground(CInstance*, int32_t, DynValue* result) {
    DynValue_SetReal(result, g_Background);
    return true;
}
bool WriteBackground(CInstance*, int32_t, const DynValue* value) {
    g_Background = DynValue_ToReal(value);
    return true;
}

// The controller of the bench game, with an empty mesh, and a save area holding the skies.
CInstance* Controller() {
    static CInstance* controller = [] {
        TestGame_RegisterBuiltins();
        Function_Add("draw_set_colour", Nothing, 1, 0);
        Function_Add("draw_rectangle", Nothing, 5, 0);
        Variable_BuiltIn_Add("background_color", ReadBackground, WriteBackground);
        static CHash<CObjectDef> objects;
        objects.Init(OBJECT_MAP_BUCKETS);
        objects.Insert(app::obj::oController, new CObjectDef(app::obj::oController));
        g_pObjectMap = &objects;
        Compiled_SetLinkProvider(Link);
        Compiled_TakeLink();
        Code_BindReferences();
        int32_t slots = 0;
        for (CompiledNameRef* const* r = SpyroTestLink_VariableRefs().data(); *r; ++r) {
            slots = std::max(slots, (*r)->id - VARIABLE_ID_BASE + 1);
        }
        g_InstanceVariableCount = slots;
        g_pGlobalObject = ZUObjectBase_Alloc(slots, VALUE_UNSET);
        auto* c = new CInstance(0, 0, 100000, app::obj::oController, true);
        for (CompiledNameRef* v : {&ctl::num_vertices, &ctl::num_edges, &ctl::num_triangles, &ctl::num_relevant_vertices,
                                   &ctl::num_selected_vertices, &ctl::default_layer, &ctl::current_layer}) {
            DynValue_SetReal(&c->m_pSlots[v->id - VARIABLE_ID_BASE], 0);
        }
        const std::string data = (std::filesystem::temp_directory_path() / "kw_spyro_bench").string();
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        LoadSave_SetGameName("SpyroBench");
        LoadSave_ResetAreas();
        std::filesystem::create_directories(data + "/SpyroBench");
        return c;
    }();
    return controller;
}

// Writes the sky of n sectors into the save area; answers its name.
std::string SkyFile(const SpyroFileBytes& bytes, const char* name) {
    Controller();
    const char* data = std::getenv("XDG_DATA_HOME");
    SpyroSky_Write(std::string(data) + "/SpyroBench/" + name, bytes);
    return name;
}

double Run(CompiledScriptFunction import, const std::string& name) {
    CompiledLocal argument, result;
    DynValue_SetString(&argument, name.c_str());
    DynValue* argv[] = {&argument};
    import(Controller(), Controller(), &result, 1, argv);
    return result.real;
}

template <typename Sky>
void Import(benchmark::State& state, Sky (*sky)(int), CompiledScriptFunction import, bool rebuild) {
    const int sectors = static_cast<int>(state.range(0));
    const std::string name = SkyFile(SpyroSky_Bytes(sky(sectors)), "bench.sky");
    for (auto _ : state) {
        if (Run(import, name) != 1) state.SkipWithError("the sky was refused");
        if (rebuild) SpyroSky_RebuildAfterImport(Controller(), Controller());
    }
    state.SetComplexityN(sectors);
}

void BM_Spyro1Import(benchmark::State& state) { Import(state, SpyroSky_EqualSectors1, ksc_Script_load_spyro1_sky, false); }
void BM_Spyro2Import(benchmark::State& state) { Import(state, SpyroSky_EqualSectors2, ksc_Script_load_spyro2_sky, false); }
void BM_Spyro1ImportAndRebuild(benchmark::State& state) {
    Import(state, SpyroSky_EqualSectors1, ksc_Script_load_spyro1_sky, true);
}
void BM_Spyro2ImportAndRebuild(benchmark::State& state) {
    Import(state, SpyroSky_EqualSectors2, ksc_Script_load_spyro2_sky, true);
}

// The stated form: the ordered search of every vertex made so far (no editor tables written).
void BM_Spyro1StatedSearch(benchmark::State& state) {
    const SpyroFileBytes file = SpyroSky_Bytes(SpyroSky_EqualSectors1(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(SpyroReference_Spyro1(file).positions.size());
    state.SetComplexityN(state.range(0));
}
void BM_Spyro2StatedSearch(benchmark::State& state) {
    const SpyroFileBytes file = SpyroSky_Bytes(SpyroSky_EqualSectors2(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(SpyroReference_Spyro2(file).positions.size());
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_Spyro1Import)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Spyro2Import)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Spyro1ImportAndRebuild)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Spyro2ImportAndRebuild)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Spyro1StatedSearch)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_Spyro2StatedSearch)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace KW_LOCAL
}  // namespace
