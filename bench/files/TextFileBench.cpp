// Writing and reading 50,000 reals through the text-file built-ins, as a project save and load
// does. The save area is a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/DynValue.h"
#include "core/tests/support/TempFolder.h"
#include "storage/FileFunctions.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Write passes are timed whole, from open to close, while the read benchmark writes the file once
// before its loop and reopens it each pass. The value that open returns is the slot handed to the
// later calls. A BenchArea must exist before any file call, since it points the save area at the
// temporary folder.
constexpr int kValues = 50000;

struct BenchArea {
    kwtest::TempFolder root{"kwfilesbench"};
    // The member root is built before this body runs, so its path is ready for setenv.
    BenchArea() {
        setenv("XDG_DATA_HOME", root.Path().c_str(), 1);
        LoadSave_SetGameName("Bench");
        LoadSave_ResetAreas();
    }
};

double Call(BuiltinHandler handler, std::vector<DynValue> args) {
    DynValue result = DynValue_Undefined();
    handler(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    // Arguments are taken by value and freed here, so callers can pass Text results inline.
    for (DynValue& a : args) DynValue_Free(&a);
    const double r = result.Kind() == VALUE_REAL ? result.real : 0;
    DynValue_Free(&result);
    return r;
}

DynValue Text(const char* text) {
    DynValue v;
    DynValue_InitString(&v, text);
    return v;
}

void WriteProject() {
    const double slot = Call(F_FileTextOpenWrite, {Text("bench.welk")});
    for (int i = 0; i < kValues; ++i) {
        Call(F_FileTextWriteReal, {DynValue_Real(slot), DynValue_Real(i * 0.37)});
        // 50,000 is 16 × 3,125, so the last value, at i = 49,999, also ends its line.
        if (i % 16 == 15) Call(F_FileTextWriteln, {DynValue_Real(slot)});
    }
    Call(F_FileTextClose, {DynValue_Real(slot)});
}

void BM_WriteReals(benchmark::State& state) {
    BenchArea area;
    for (auto _ : state) WriteProject();
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_WriteReals)->Unit(benchmark::kMillisecond);

void BM_ReadReals(benchmark::State& state) {
    BenchArea area;
    WriteProject();
    for (auto _ : state) {
        const double slot = Call(F_FileTextOpenRead, {Text("bench.welk")});
        double sum = 0;
        for (int i = 0; i < kValues; ++i) sum += Call(F_FileTextReadReal, {DynValue_Real(slot)});
        Call(F_FileTextClose, {DynValue_Real(slot)});
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_ReadReals)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
