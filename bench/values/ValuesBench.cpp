// Value copy and free, string concatenation, and array append (which must stay linear).
#include <benchmark/benchmark.h>

#include "core/DynValueOps.h"
#include "core/MemoryManager.h"

namespace {
namespace KW_LOCAL {

// Times the basic operations on DynValue and on the tracked allocator with Google Benchmark. Each
// function prepares its inputs before the timed loop and releases what it still holds after it, so
// only the loop body counts. Values and blocks made inside a loop are freed in the same pass,
// which keeps memory from growing with the iteration count. The two append benchmarks also report
// their n, from which the library fits the growth of the time.
static void BM_CopyAndFreeString(benchmark::State& state) {
    DynValue source;
    DynValue_SetUndefinedRaw(&source);
    DynValue_SetString(&source, "a shared text of moderate length");
    for (auto _ : state) {
        DynValue copy;
        DynValue_SetUndefinedRaw(&copy);
        DynValue_Assign(&copy, &source);
        DynValue_Free(&copy);
        // Makes the compiler treat the copy as used, so the work on it is not dropped as dead.
        benchmark::DoNotOptimize(copy);
    }
    DynValue_Free(&source);
}
BENCHMARK(BM_CopyAndFreeString);

// The same loop as the string case with a number as source, so the gap between the two results is
// what a string adds to copy and free.
static void BM_CopyAndFreeReal(benchmark::State& state) {
    DynValue source = DynValue_Real(3.5);
    for (auto _ : state) {
        DynValue copy;
        DynValue_SetUndefinedRaw(&copy);
        DynValue_Assign(&copy, &source);
        DynValue_Free(&copy);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyAndFreeReal);

static void BM_StringConcatenation(benchmark::State& state) {
    DynValue a, b;
    DynValue_SetUndefinedRaw(&a);
    DynValue_SetUndefinedRaw(&b);
    DynValue_SetString(&a, "left half of the text ");
    DynValue_SetString(&b, "right half of the text");
    for (auto _ : state) {
        DynValue r;
        DynValue_AddVV(&r, &a, &b);
        DynValue_Free(&r);
    }
    DynValue_Free(&a);
    DynValue_Free(&b);
}
BENCHMARK(BM_StringConcatenation);

// Appending n items one by one; the time per item must not grow with n.
static void BM_ArrayAppend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DynValue item = DynValue_Real(1);
    for (auto _ : state) {
        DynValue array;
        DynValue_SetUndefinedRaw(&array);
        // i equals the number of elements already written, so each write lands one past the end.
        for (int i = 0; i < n; ++i) DynValue_WriteElement(&array, &item, i);
        DynValue_Free(&array);
    }
    // One iteration appends n items, so the items-per-second rates of different n can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
// Runs n = 1000, 10000 and 100000 and fits the times to a straight line in n.
BENCHMARK(BM_ArrayAppend)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

static void BM_ArrayAppendThroughLvalue(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        DynValue array;
        DynValue_SetUndefinedRaw(&array);
        // Stores through the returned element pointer, which is fetched anew for each index and
        // not kept across calls.
        for (int i = 0; i < n; ++i) *DynValue_ArrayElementForWrite(&array, i) = DynValue_Real(i);
        DynValue_Free(&array);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_ArrayAppendThroughLvalue)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

// The tracked allocator's round trip (a small block made and freed), and its test of a block,
// on one thread and on several at once.
static void BM_TrackedAllocFree(benchmark::State& state) {
    for (auto _ : state) {
        void* p = MEM_ALLOC_NOCLEAR(48);
        benchmark::DoNotOptimize(p);
        MEM_FREE(p);
    }
}
// Runs once with one thread and once with four; p is local, so each thread frees only blocks it
// made itself.
BENCHMARK(BM_TrackedAllocFree)->Threads(1)->Threads(4);

static void BM_TrackedIsAllocated(benchmark::State& state) {
    // Allocated once outside the loop, so the test is timed alone and on a block that stays live
    // throughout.
    void* p = MEM_ALLOC(48);
    for (auto _ : state) benchmark::DoNotOptimize(MemoryManager_IsAllocated(p));
    MEM_FREE(p);
}
BENCHMARK(BM_TrackedIsAllocated);

}  // namespace KW_LOCAL
}  // namespace
