// Throughput (bytes per second) of sequential typed writes and reads through byte buffers,
// for each value type and for the buffer types that treat the end differently, of copies out
// of a wrap buffer that go round it many times, and of runs of small block writes that grow a
// buffer.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/DynValue.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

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

// A wrap buffer of the given size copied with a count of many of its laps: into a fixed buffer
// of 16 MiB, which takes a count of its own size, and, with the largest count there is, into a
// wrap buffer of 1 KiB, of which only the last lap stays. Bytes: what the destination receives.
// args: source size, destination type
void BM_CopyFromWrapSource(benchmark::State& state) {
    const int32_t sourceSize = static_cast<int32_t>(state.range(0));
    const bool wrapDest = state.range(1) == BUFFER_WRAP;
    Buffer_Standard source(sourceSize, BUFFER_WRAP, 1);
    for (int32_t i = 0; i < sourceSize; ++i) source.m_pData[i] = static_cast<uint8_t>(i * 7);
    const int32_t destSize = wrapDest ? 1 << 10 : 1 << 24;
    Buffer_Standard dest(destSize, wrapDest ? BUFFER_WRAP : BUFFER_FIXED, 1);
    const int32_t count = wrapDest ? INT32_MAX : destSize;
    for (auto _ : state) {
        source.Copy(3, count, &dest, 5);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (wrapDest ? destSize : destSize - 5));
}

void WrapCopies(benchmark::internal::Benchmark* b) {
    for (int64_t size : {4, 64, 4096}) {
        b->Args({size, BUFFER_FIXED});
        b->Args({size, BUFFER_WRAP});
    }
    b->ArgNames({"source_size", "dest_type"});
}

// 4-byte block writes (the debugger's reply fields are written so) into a grow buffer of one
// byte, up to the total. The baseline is the block write as it was before its block grew
// ahead of need: the buffer resized to exactly the end of each write, which copies the whole
// buffer every time, so its time grows with the square of the total (4 MB would take sixteen
// times as long as 1 MB, minutes; it is left out).
// args: total bytes, 1 for the baseline
void BM_WordBlockWritesGrowABuffer(benchmark::State& state) {
    const int32_t total = static_cast<int32_t>(state.range(0));
    const bool exactResize = state.range(1) != 0;
    const uint32_t word = 0x0A0B0C0D;
    for (auto _ : state) {
        Buffer_Standard buffer(1, BUFFER_GROW, 1);
        for (int32_t at = 0; at < total; at += 4) {
            if (!exactResize) {
                buffer.WriteBlock(&word, 4, 1);
                continue;
            }
            if (at + 4 > buffer.m_Size) buffer.Resize(at + 4);
            std::memcpy(buffer.GetData() + at, &word, 4);
            buffer.m_Position = at + 4;
        }
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * total);
}

BENCHMARK(BM_SequentialWrite)->Apply(ValueTypes);
BENCHMARK(BM_SequentialRead)->Apply(ValueTypes);
BENCHMARK(BM_CopyFromWrapSource)->Apply(WrapCopies);
BENCHMARK(BM_WordBlockWritesGrowABuffer)
    ->Args({1 << 20, 0})
    ->Args({4 << 20, 0})
    ->Args({1 << 18, 1})
    ->Args({1 << 20, 1})
    ->ArgNames({"total", "exact_resize"})
    ->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
