// Vertices per second through the vertex-buffer writers, called by index as compiled code
// calls them: n vertices of position, colour and texture coordinate, with the unchecked
// writers (ksc_release_mode) and the checked ones, either rewritten into one buffer (its block
// already grown, as a buffer rebuilt every frame is) or into a fresh 256-byte buffer that grows
// by half its size plus a vertex. The time should grow linearly with n.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Builtins.h"
#include "graphics/VertexBuffer.h"
#include "graphics/VertexFormat.h"

namespace {
namespace KW_LOCAL {

int Id(const char* name) {
    int id = -1;
    Code_Function_Find(name, &id);
    return id;
}

double CallReal(int id, std::vector<DynValue> args) {
    std::vector<DynValue*> pointers;
    for (DynValue& v : args) pointers.push_back(&v);
    DynValue result = DynValue_Undefined();
    Function_CallByIndex(nullptr, nullptr, &result, static_cast<int>(args.size()), id, pointers.data());
    return result.Kind() == VALUE_REAL ? result.real : -1.0;
}

void Write(benchmark::State& state, bool checks, bool fresh) {
    InitVertexFormatFunctions();
    InitVertexBufferFunctions();
    VertexBuffer_BindWriters(checks);
    CallReal(Id("vertex_format_begin"), {});
    CallReal(Id("vertex_format_add_position"), {});
    CallReal(Id("vertex_format_add_colour"), {});
    CallReal(Id("vertex_format_add_textcoord"), {});
    const double format = CallReal(Id("vertex_format_end"), {});
    const int create = Id("vertex_create_buffer_ext"), begin = Id("vertex_begin"), end = Id("vertex_end");
    const int remove = Id("vertex_delete_buffer");
    const int position = Id("vertex_position"), colour = Id("vertex_colour"), texcoord = Id("vertex_texcoord");
    const int64_t n = state.range(0);

    // Writes n vertices into a buffer, from vertex_begin to vertex_end.
    auto fill = [&](double buffer) {
        DynValue args[3];
        DynValue* p[3] = {&args[0], &args[1], &args[2]};
        DynValue result = DynValue_Undefined();
        CallReal(begin, {DynValue_Real(buffer), DynValue_Real(format)});
        args[0] = DynValue_Real(buffer);
        for (int64_t i = 0; i < n; ++i) {
            args[1] = DynValue_Real(static_cast<double>(i));
            args[2] = DynValue_Real(1.0);
            Function_CallByIndex(nullptr, nullptr, &result, 3, position, p);
            args[1] = DynValue_Real(255.0);
            Function_CallByIndex(nullptr, nullptr, &result, 3, colour, p);
            args[1] = DynValue_Real(0.5);
            args[2] = DynValue_Real(0.25);
            Function_CallByIndex(nullptr, nullptr, &result, 3, texcoord, p);
        }
        CallReal(end, {DynValue_Real(buffer)});
        benchmark::DoNotOptimize(VertexBuffer_Get(static_cast<int64_t>(buffer))->vertexCount);
    };
    const double kept = CallReal(create, {DynValue_Real(256)});
    if (!fresh) fill(kept);   // grown once, outside the timing
    for (auto _ : state) {
        const double buffer = fresh ? CallReal(create, {DynValue_Real(256)}) : kept;
        fill(buffer);
        if (fresh) CallReal(remove, {DynValue_Real(buffer)});
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    VertexBuffer_FreeAll();
    VertexFormat_Shutdown();
}

void BM_UncheckedRewrite(benchmark::State& state) { Write(state, false, false); }
void BM_CheckedRewrite(benchmark::State& state) { Write(state, true, false); }
void BM_UncheckedFreshBuffer(benchmark::State& state) { Write(state, false, true); }
void BM_CheckedFreshBuffer(benchmark::State& state) { Write(state, true, true); }

BENCHMARK(BM_UncheckedRewrite)->RangeMultiplier(8)->Range(512, 1 << 21)->Complexity(benchmark::oN);
BENCHMARK(BM_CheckedRewrite)->RangeMultiplier(8)->Range(512, 1 << 21)->Complexity(benchmark::oN);
BENCHMARK(BM_UncheckedFreshBuffer)->RangeMultiplier(8)->Range(512, 1 << 21)->Complexity(benchmark::oN);
BENCHMARK(BM_CheckedFreshBuffer)->RangeMultiplier(8)->Range(512, 1 << 21)->Complexity(benchmark::oN);

}  // namespace KW_LOCAL
}  // namespace
