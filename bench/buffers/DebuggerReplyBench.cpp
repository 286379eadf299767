// The debugger's reply to a request for pages of a buffer (seven 4-byte fields and 1,024 bytes a
// page), built as the link builds its first large reply of a session: into a new reply buffer of
// 128 KB that grows. The goal: time in proportion to the reply's size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/IBuffer.h"
#include "net/Greeting.h"
#include "net/debugger/DebuggerProtocol.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kPage = 1024;
constexpr int32_t kReplyBufferSize = 128 * 1024;

void Put(std::string* bytes, uint32_t value) { bytes->append(reinterpret_cast<const char*>(&value), 4); }

// args: pages
void BM_BufferPagesReply(benchmark::State& state) {
    const int32_t pages = static_cast<int32_t>(state.range(0));
    const int32_t source = Buffer_CreateByType(pages * kPage, BUFFER_GROW, 1);
    std::string fields;
    Put(&fields, static_cast<uint32_t>(pages));
    for (int32_t k = 0; k < pages; ++k) {
        Put(&fields, static_cast<uint32_t>(source));
        Put(&fields, static_cast<uint32_t>(k));
    }
    std::string packet;
    Put(&packet, DEBUGGER_MAGIC);
    Put(&packet, DEBUGGER_HEADER_WORD);
    Put(&packet, static_cast<uint32_t>(DEBUG_REQUEST_HEADER + fields.size()));
    Put(&packet, DEBUG_COMMAND_BUFFERS);
    packet += fields;
    int64_t replyBytes = 0;
    for (auto _ : state) {
        Buffer_Standard reply(kReplyBufferSize, BUFFER_GROW, 1);
        ProcessDebugPacket(nullptr, &reply, reinterpret_cast<const uint8_t*>(packet.data()),
                           static_cast<int32_t>(packet.size()));
        replyBytes = reply.m_Position;
        benchmark::DoNotOptimize(reply.GetData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * replyBytes);
    state.counters["reply_bytes"] = static_cast<double>(replyBytes);
    Buffer_Delete(source);
}

BENCHMARK(BM_BufferPagesReply)->Arg(1000)->Arg(2000)->Arg(4000)->ArgNames({"pages"})->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
