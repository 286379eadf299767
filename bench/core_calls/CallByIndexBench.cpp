// Compiled code's call of a built-in by index: a million calls per iteration.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/Builtins.h"
#include "core/DynValue.h"

namespace {
namespace KW_LOCAL {

// Times Function_CallByIndex on a handler that adds two reals and on one that does nothing, so the
// second shows the bare cost of the call. Each benchmark fills the global function table through
// FillTable before timing and empties it afterwards, so the two must not run at the same time.
constexpr int CALLS_PER_ITERATION = 1000000;

void AddTwo(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    *result = DynValue_Real(Arg_GetReal(args, 0) + Arg_GetReal(args, 1));
}

void Nothing(DynValue*, CInstance*, CInstance*, int, DynValue*) {}

// A table the size of the real one, with the called entries near its end.
int FillTable(BuiltinHandler handler) {
    Function_FreeAll();
    char name[32];
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(name, sizeof(name), "fn_%d", i);
        Function_Add(name, Nothing, -1, 0);
    }
    // Function_Add's result is one past the new entry's index: the fillers take 0 to 1999, so the
    // called entry is 2000.
    return Function_Add("add_two", handler, 2, 0) - 1;
}

void BM_CallByIndexTwoArguments(benchmark::State& state) {
    const int index = FillTable(AddTwo);
    DynValue a = DynValue_Real(1.5), b = DynValue_Real(2.0);
    DynValue* args[] = {&a, &b};
    DynValue result = DynValue_Undefined();
    for (auto _ : state) {
        for (int i = 0; i < CALLS_PER_ITERATION; ++i) {
            Function_CallByIndex(nullptr, nullptr, &result, 2, index, args);
            // Uses the sum, 3.5, after every call so that no call can be dropped.
            benchmark::DoNotOptimize(result.real);
        }
    }
    // Counts single calls, not batches, so the reported rate is calls per second.
    state.SetItemsProcessed(state.iterations() * CALLS_PER_ITERATION);
    Function_FreeAll();
}
BENCHMARK(BM_CallByIndexTwoArguments)->Unit(benchmark::kMillisecond);

void BM_CallByIndexNoArguments(benchmark::State& state) {
    const int index = FillTable(Nothing);
    DynValue result = DynValue_Undefined();
    for (auto _ : state) {
        for (int i = 0; i < CALLS_PER_ITERATION; ++i) {
            Function_CallByIndex(nullptr, nullptr, &result, 0, index, nullptr);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * CALLS_PER_ITERATION);
    Function_FreeAll();
}
BENCHMARK(BM_CallByIndexNoArguments)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
