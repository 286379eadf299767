// Speed of the data structures: map inserts and lookups, map texts read (keys spread over the
// buckets against keys that all fall in one), list sort.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/DynValue.h"
#include "storage/DSContainers.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"
#include "storage/tests/ds/CollidingKeys.h"

namespace {
namespace KW_LOCAL {

// Measures the hash map and the list on kCount entries, and the reading of map texts at sizes
// given by the benchmark's argument. Keys and values are made before the timing loop and, where
// they are DynValues, handed to ReleaseAll after it, so neither step is timed.
constexpr int kCount = 100000;

std::vector<DynValue> StringKeys() {
    std::vector<DynValue> keys(kCount);
    for (int i = 0; i < kCount; ++i) DynValue_InitString(&keys[i], ("key" + std::to_string(i)).c_str());
    return keys;
}

void ReleaseAll(std::vector<DynValue>& values) {
    for (DynValue& v : values) DS_Release(&v);
}

// The map is built inside the loop, so its construction and destruction count towards the time
// along with the inserts and lookups.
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
    // Twice kCount, as each key is inserted once and looked up once.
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
        // FindNext is given the current entry's key, not a position, so each step starts again
        // from a key; a null entry ends the walk.
        for (MapEntry* e = map.FindFirst(); e; e = map.FindNext(&e->key)) ++steps;
        benchmark::DoNotOptimize(steps);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    ReleaseAll(keys);
}
BENCHMARK(BM_MapWalkWithFindNext)->Unit(benchmark::kMillisecond);

// ds_map_read of a text of state.range(0) string keys of one length, spread over the buckets
// (the baseline) or all in bucket 0.
void ReadMapText(benchmark::State& state, bool oneBucket) {
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<std::string> keys;
    if (oneBucket) {
        keys = ds_test::CollidingKeys(count);
    } else {
        char key[32];
        for (size_t i = 0; i < count; ++i) {
            // Seven padded digits keep the keys at 11 characters: i = 42 gives k0000042abc.
            std::snprintf(key, sizeof key, "k%07zuabc", i);
            keys.push_back(key);
        }
    }
    const std::string text = ds_test::MapText(keys);
    for (auto _ : state) {
        CDS_HashMap map;
        map.ReadText(text.c_str());
        // A size below count would mean that keys were dropped or merged, and the time would then
        // be for less work than reported.
        if (map.Size() != static_cast<int32_t>(count)) state.SkipWithError("keys lost");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
void BM_MapReadSpreadKeys(benchmark::State& state) { ReadMapText(state, false); }
void BM_MapReadKeysInOneBucket(benchmark::State& state) { ReadMapText(state, true); }
BENCHMARK(BM_MapReadSpreadKeys)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapReadKeysInOneBucket)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);

void SortList(benchmark::State& state, bool strings) {
    // The fixed seed gives the same values on every run, so timings compare like with like.
    std::mt19937 rng(1);
    std::vector<DynValue> values(kCount);
    for (int i = 0; i < kCount; ++i) {
        if (strings) DynValue_InitString(&values[i], std::to_string(rng()).c_str());
        else values[i] = DynValue_Real(static_cast<double>(rng() % 1000000));
    }
    for (auto _ : state) {
        // Sort orders the list in place, so each pass needs a fresh, unsorted one; filling it is
        // kept off the clock.
        state.PauseTiming();
        CDS_List list;
        for (const DynValue& v : values) list.Add(&v);
        state.ResumeTiming();
        list.Sort(true);
        benchmark::DoNotOptimize(list.GetItem(0));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    // Only after the loop, since every pass fills its list from these values.
    ReleaseAll(values);
}

void BM_ListSortReals(benchmark::State& state) { SortList(state, false); }
void BM_ListSortStrings(benchmark::State& state) { SortList(state, true); }
BENCHMARK(BM_ListSortReals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSortStrings)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
