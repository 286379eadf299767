// Costs of the maths family's hot entries: the typed geometry entries compiled code calls,
// min over values, and the string built-ins over longer texts.
#include <benchmark/benchmark.h>

#include <string>

#include "storage/MathFunctions.h"
#include "storage/StringFunctions.h"
#include "storage/UTF8.h"

namespace {
namespace KW_LOCAL {

void BM_PointDirection(benchmark::State& state) {
    float x = 0;
    for (auto _ : state) {
        // The end point moves by half a unit each iteration, so the calls don't all repeat one set
        // of arguments.
        benchmark::DoNotOptimize(Math_PointDirection(0, 0, x, 10));
        x += 0.5f;
    }
}
BENCHMARK(BM_PointDirection);

void BM_DynValueMin(benchmark::State& state) {
    DynValue a = DynValue_Real(3), b = DynValue_Real(-1), c = DynValue_Real(7);
    // The smallest value sits in the middle, so neither the first nor the last argument is the
    // answer.
    DynValue* list[] = {&a, &b, &c};
    DynValue result = DynValue_Undefined();
    for (auto _ : state) {
        DynValue_Min(&result, 3, list);
        benchmark::DoNotOptimize(result.real);
    }
}
BENCHMARK(BM_DynValueMin);

std::string LongText(int64_t n) {
    std::string s;
    // Both pieces are two bytes long, so the text is 2n bytes whatever the mix. For n = 64, i = 0,
    // 7, ... 63 give 10 two-byte characters and the other 54 pieces 108 ASCII ones: 128 bytes, 118
    // characters.
    for (int64_t i = 0; i < n; ++i) s += (i % 7 == 0) ? "\xC3\xA9" : "ab";
    return s;
}

void BM_UTF8Length(benchmark::State& state) {
    const std::string text = LongText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(UTF8_Length(text.c_str()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_UTF8Length)->Range(64, 1 << 16);

void BM_StringReplaceAll(benchmark::State& state) {
    DynValue args[3];
    DynValue_SetUndefinedRaw(&args[0]);
    DynValue_SetUndefinedRaw(&args[1]);
    DynValue_SetUndefinedRaw(&args[2]);
    DynValue_SetString(&args[0], LongText(state.range(0)).c_str());
    // The text sought is LongText's two-byte piece, so matches grow with the range: 10 at 64, 586
    // at 4096.
    DynValue_SetString(&args[1], "\xC3\xA9");
    DynValue_SetString(&args[2], "e");
    DynValue result = DynValue_Undefined();
    for (auto _ : state) {
        F_StringReplaceAll(&result, nullptr, nullptr, 3, args);
        benchmark::DoNotOptimize(result.str);
    }
    // The loop reuses one result, so it is released once here, along with the arguments.
    DynValue_Free(&result);
    for (DynValue& a : args) DynValue_Free(&a);
}
BENCHMARK(BM_StringReplaceAll)->Range(64, 1 << 12);

}  // namespace KW_LOCAL
}  // namespace
