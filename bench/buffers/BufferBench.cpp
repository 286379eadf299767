// Throughput (bytes per second) of sequential typed writes and reads through byte buffers,
// for each value type and for the buffer types that treat the end differently.
#include <benchmark/benchmark.h>

#include "core/DynValue.h"
#include "storage/Buffer.h"

namespace {

constexpr int32_t kBufferSize = 1 << 20;

IBuffer* MakeBuffer(int32_t bufferType) {
    if (bufferType == BUFFER_FAST) return new Buffer_Fast(kBufferSize, 1);
    return new Buffer_Standard(kBufferSize, bufferType, 1);
}

// args: value type, buffer type
void BM_SequentialWrite(benchmark::State& state) {
    const int32_t valueType = static_cast<int32_t>(state.range(0));
    IBuffer* buffer = MakeBuffer(static_cast<int32_t>(state.range(1)));
    DynValue value = DynValue_Real(123.0);
    DynValue text;
    DynValue_InitString(&text, "seven..");  // 8 bytes with its terminator
    const DynValue* written = valueType == BUFFER_STRING ? &text : &value;
    const int32_t size = valueType == BUFFER_STRING ? 8 : Buffer_SizeOfType(valueType);
    const int32_t count = kBufferSize / size;
    for (auto _ : state) {
        buffer->Seek(0, 0);
        for (int32_t i = 0; i < count; ++i) buffer->Write(valueType, written);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * count * size);
    DynValue_Free(&text);
    delete buffer;
}

void BM_SequentialRead(benchmark::State& state) {
    const int32_t valueType = static_cast<int32_t>(state.range(0));
    IBuffer* buffer = MakeBuffer(static_cast<int32_t>(state.range(1)));
    DynValue value = DynValue_Real(123.0);
    DynValue text;
    DynValue_InitString(&text, "seven..");
    const DynValue* written = valueType == BUFFER_STRING ? &text : &value;
    const int32_t size = valueType == BUFFER_STRING ? 8 : Buffer_SizeOfType(valueType);
    const int32_t count = kBufferSize / size;
    for (int32_t i = 0; i < count; ++i) buffer->Write(valueType, written);
    DynValue result = DynValue_Undefined();
    for (auto _ : state) {
        buffer->Seek(0, 0);
        for (int32_t i = 0; i < count; ++i) buffer->Read(valueType, &result);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * count * size);
    DynValue_Free(&result);
    DynValue_Free(&text);
    delete buffer;
}

void ValueTypes(benchmark::internal::Benchmark* b) {
    for (int64_t type : {BUFFER_U8, BUFFER_S8, BUFFER_U16, BUFFER_S16, BUFFER_U32, BUFFER_S32, BUFFER_F32, BUFFER_F64,
                         BUFFER_BOOL, BUFFER_STRING, BUFFER_U64}) {
        b->Args({type, BUFFER_FIXED});
        b->Args({type, BUFFER_WRAP});
    }
    b->Args({BUFFER_U8, BUFFER_FAST});
    b->ArgNames({"value_type", "buffer_type"});
}

}  // namespace

BENCHMARK(BM_SequentialWrite)->Apply(ValueTypes);
BENCHMARK(BM_SequentialRead)->Apply(ValueTypes);
