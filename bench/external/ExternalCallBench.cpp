// external_call2 of a library's add(double, double) through the built-in table, as compiled
// code calls it: the time of a call and the blocks it allocates (the goal is none).
#include <benchmark/benchmark.h>

#include "MallocCounter.h"
#include "core/Builtins.h"
#include "core/DynValue.h"
#include "interaction/Families.h"
#include "net/ExternalLibrary.h"

namespace {
namespace KW_LOCAL {

// Defines the test library's add once and then times calls to it by table index, with arguments
// built before the loop. The value external_define2 returns is the id that starts each later
// call's arguments. InitMiscFunctions has to run before the name lookups, since it registers the
// built-ins they look for.
static void BM_ExternalCall2(benchmark::State& state) {
    Function_FreeAll();
    InitMiscFunctions();
    int define = -1, call = -1;
    Code_Function_Find("external_define2", &define);
    Code_Function_Find("external_call2", &call);
    DynValue library, name, real = DynValue_Real(0), result = DynValue_Real(0);
    DynValue_SetUndefinedRaw(&library);
    DynValue_SetUndefinedRaw(&name);
    DynValue_SetString(&library, EXTERNAL_TEST_LIBRARY);
    DynValue_SetString(&name, "add");
    DynValue* defineArgs[] = {&library, &name, &real, &real, &real};
    Function_CallByIndex(nullptr, nullptr, &result, 5, define, defineArgs);
    if (result.Kind() != VALUE_REAL || result.real < 0) state.SkipWithError("add was not defined");
    DynValue id = result, a = DynValue_Real(1.5), b = DynValue_Real(2.25);
    DynValue* callArgs[] = {&id, &a, &b};

    int64_t blocks = 0;
    for (auto _ : state) {
        // The counter is read right before and after the call, so blocks the benchmark loop itself
        // takes stay out of the sum.
        const int64_t before = Bench_MallocCount();
        Function_CallByIndex(nullptr, nullptr, &result, 3, call, callArgs);
        blocks += Bench_MallocCount() - before;
        benchmark::DoNotOptimize(result);
    }
    // 1.5 + 2.25 is exactly 3.75 in binary floating point, so the comparison needs no tolerance.
    if (result.Kind() != VALUE_REAL || result.real != 3.75) state.SkipWithError("add gave the wrong sum");
    state.counters["blocks_per_call"] = 
        benchmark::Counter(static_cast<double>(blocks) / static_cast<double>(state.iterations()));
    DynValue_Free(&library);
    DynValue_Free(&name);
    Extension_ClearTable();
    Function_FreeAll();
}
BENCHMARK(BM_ExternalCall2);

}  // namespace KW_LOCAL
}  // namespace
