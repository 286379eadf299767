// Variable lookups in a variable list: by name (CRC32 of the text, then the bucket walk)
// and by numeric id (the bucket walk alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ObjectBase.h"
#include "core/VariableList.h"

namespace {
namespace KW_LOCAL {

// Times finding variables by name, by id and by id with the value read out, and finding a property
// on an object. Each benchmark fills its container before the timed loop and asks only for keys it
// has put in, so misses are not measured. The list benchmarks step through their keys in turn,
// which spreads the lookups over the buckets instead of repeating one.
void FillNamed(CVariableList& list, std::vector<std::string>& names, int n) {
    char name[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof(name), "variable_%d", i);
        names.emplace_back(name);
        list.Insert(VariableListEntry_NewNamed(&g_VariableEntryPool, names.back().c_str()));
    }
}

void BM_VariableLookupByName(benchmark::State& state) {
    CVariableList list;
    std::vector<std::string> names;
    FillNamed(list, names, static_cast<int>(state.range(0)));
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.FindByName(names[k].c_str()));
        if (++k == names.size()) k = 0;
    }
}
BENCHMARK(BM_VariableLookupByName)->Arg(8)->Arg(64)->Arg(512);

void BM_VariableLookupById(benchmark::State& state) {
    CVariableList list;
    const int n = static_cast<int>(state.range(0));
    DynValue v = DynValue_Real(1.0);
    // The ids run without gaps from 100000, so the timed loop can form each key from k alone.
    for (int i = 0; i < n; ++i) list.SetById(100000 + i, ARRAY_INDEX_NONE, &v);
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.FindById(100000 + k));
        if (++k == n) k = 0;
    }
}
BENCHMARK(BM_VariableLookupById)->Arg(8)->Arg(64)->Arg(512);

// Unlike BM_VariableLookupById, this passes a DynValue for the result, so it covers the lookup and
// the read together.
void BM_VariableReadById(benchmark::State& state) {
    CVariableList list;
    DynValue v = DynValue_Real(1.0);
    for (int i = 0; i < 64; ++i) list.SetById(100000 + i, ARRAY_INDEX_NONE, &v);
    DynValue out = DynValue_Real(0.0);
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.GetById(100000 + k, ARRAY_INDEX_NONE, &out));
        // Wraps by mask, which works because 64 is a power of two: (63 + 1) & 63 is 0. The mask
        // and the fill count must change together.
        k = (k + 1) & 63;
    }
}
BENCHMARK(BM_VariableReadById);

void BM_FindPropertyOnObject(benchmark::State& state) {
    ZUObjectBase* o = ZUObjectBase_Alloc(0, VALUE_UNDEFINED);
    char name[16];
    for (int i = 0; i < 32; ++i) {
        std::snprintf(name, sizeof(name), "p%d", i);
        o->SetRealProperty(name, i, 7);
    }
    // The same key every time, one of the 32 from p0 to p31.
    for (auto _ : state) benchmark::DoNotOptimize(o->FindProperty("p17"));
    ZUObjectBase_Release(o);
}
BENCHMARK(BM_FindPropertyOnObject);

}  // namespace KW_LOCAL
}  // namespace
