// Speed of the data structures: map inserts and lookups, list sort.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/DynValue.h"
#include "storage/DSContainers.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"

namespace {

constexpr int kCount = 100000;

std::vector<DynValue> StringKeys() {
    std::vector<DynValue> keys(kCount);
    for (int i = 0; i < kCount; ++i) DynValue_InitString(&keys[i], ("key" + std::to_string(i)).c_str());
    return keys;
}

void ReleaseAll(std::vector<DynValue>& values) {
    for (DynValue& v : values) DS_Release(&v);
}

void BM_MapInsertAndLookup(benchmark::State& state) {
    std::vector<DynValue> keys = StringKeys();
    for (auto _ : state) {
        CDS_HashMap map;
        for (int i = 0; i < kCount; ++i) {
            DynValue value = DynValue_Real(i);
            map.Add(&keys[i], &value);
        }
        int64_t found = 0;
        for (int i = 0; i < kCount; ++i) found += map.Find(&keys[i]) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kCount * 2);
    ReleaseAll(keys);
}
BENCHMARK(BM_MapInsertAndLookup)->Unit(benchmark::kMillisecond);

void BM_MapWalkWithFindNext(benchmark::State& state) {
    std::vector<DynValue> keys = StringKeys();
    CDS_HashMap map;
    for (int i = 0; i < kCount; ++i) {
        DynValue value = DynValue_Real(i);
        map.Add(&keys[i], &value);
    }
    for (auto _ : state) {
        int64_t steps = 0;
        for (MapEntry* e = map.FindFirst(); e; e = map.FindNext(&e->key)) ++steps;
        benchmark::DoNotOptimize(steps);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    ReleaseAll(keys);
}
BENCHMARK(BM_MapWalkWithFindNext)->Unit(benchmark::kMillisecond);

void SortList(benchmark::State& state, bool strings) {
    std::mt19937 rng(1);
    std::vector<DynValue> values(kCount);
    for (int i = 0; i < kCount; ++i) {
        if (strings) DynValue_InitString(&values[i], std::to_string(rng()).c_str());
        else values[i] = DynValue_Real(static_cast<double>(rng() % 1000000));
    }
    for (auto _ : state) {
        state.PauseTiming();
        CDS_List list;
        for (const DynValue& v : values) list.Add(&v);
        state.ResumeTiming();
        list.Sort(true);
        benchmark::DoNotOptimize(list.GetItem(0));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    ReleaseAll(values);
}

void BM_ListSortReals(benchmark::State& state) { SortList(state, false); }
void BM_ListSortStrings(benchmark::State& state) { SortList(state, true); }
BENCHMARK(BM_ListSortReals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSortStrings)->Unit(benchmark::kMillisecond);

}  // namespace
