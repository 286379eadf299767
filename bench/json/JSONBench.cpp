// Speed of the JSON conversion: a map of many entries to text and back, and an array of many
// small objects read. Each should grow linearly with the number of entries or objects.
#include <benchmark/benchmark.h>

#include <string>

#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"
#include "storage/JSON.h"

namespace {
namespace KW_LOCAL {

// A map of the given number of entries, string keys, alternately real and string values.
int32_t MakeMap(int64_t entries) {
    int32_t handle = DSMap_Create();
    CDS_HashMap* map = DSMap_Get(handle);
    for (int64_t i = 0; i < entries; ++i) {
        std::string key = "key" + std::to_string(i);
        if (i % 2 == 0) map->AddPair(key.c_str(), static_cast<double>(i) * 0.5, nullptr);
        else map->AddPair(key.c_str(), 0.0, ("value " + std::to_string(i)).c_str());
    }
    return handle;
}

void BM_EncodeMap(benchmark::State& state) {
    int32_t map = MakeMap(state.range(0));
    for (auto _ : state) {
        char* text = nullptr;
        JSON_MapToText(map, &text);
        benchmark::DoNotOptimize(text);
        MEM_FREE(text);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DS_FreeAllTables();
}
BENCHMARK(BM_EncodeMap)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_DecodeMap(benchmark::State& state) {
    char* text = nullptr;
    JSON_MapToText(MakeMap(state.range(0)), &text);
    DS_FreeAllTables();
    for (auto _ : state) {
        int32_t map = JSON_TextToMap(text, -1);
        benchmark::DoNotOptimize(map);
        DS_DestroyHandle(DS_KIND_MAP, map);
    }
    MEM_FREE(text);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DS_FreeAllTables();
}
BENCHMARK(BM_DecodeMap)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// An array of many small objects: each becomes a map of its own, whose cost follows its members.
void BM_DecodeSmallObjects(benchmark::State& state) {
    std::string text = R"({"a":[)";
    for (int64_t i = 0; i < state.range(0); ++i) text += std::string(i > 0 ? "," : "") + R"({"x":1,"y":"two","z":[3]})";
    text += "]}";
    for (auto _ : state) {
        int32_t map = JSON_TextToMap(text.c_str(), -1);
        benchmark::DoNotOptimize(map);
        DS_DestroyHandle(DS_KIND_MAP, map);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DS_FreeAllTables();
}
BENCHMARK(BM_DecodeSmallObjects)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace KW_LOCAL
}  // namespace
