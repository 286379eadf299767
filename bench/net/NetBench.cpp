// Framed 64-byte packets a second on a loopback pair: from the send built-in, through the
// per-frame read, to the data event (its map and buffer), against a plain send/recv loop of
// the same frames. The goal: the built-in path reaches at least half the plain loop's rate.
// Then how long a send holds the frame when its peer reads nothing. The goal: a connection that
// a connect without waiting made holds it for far less than a frame (16 ms); one that a
// blocking connect made no longer than its send time-out (120 ms).
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/IBuffer.h"
#include "net/NetworkFunctions.h"
#include "net/Socket.h"
#include "net/SocketTable.h"
#include "net/tests/FreePort.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

constexpr int kBatch = 64;
constexpr int kPayload = 64;
constexpr int kFrame = kPayload + 12;

double Call(const char* name, std::vector<DynValue> args) {
    int id = -1;
    if (!Code_Function_Find(name, &id)) return -1;
    std::vector<DynValue*> argv;
    for (DynValue& a : args) argv.push_back(&a);
    DynValue result = DynValue_Real(0);
    Function_CallByIndex(nullptr, nullptr, &result, static_cast<int>(argv.size()), id, argv.data());
    const double value = DynValue_ToReal(&result);
    DynValue_Free(&result);
    for (DynValue& a : args) DynValue_Free(&a);
    return value;
}

DynValue Text(const char* text) {
    DynValue v = DynValue_Real(0);
    DynValue_SetString(&v, text);
    return v;
}

void BM_FramedPacketsThroughTheBuiltins(benchmark::State& state) {
    InitNetworkingFunctions();
    const int32_t port = net_test::FreePort(SOCK_STREAM);
    Call("network_create_server", {DynValue_Real(0), DynValue_Real(port), DynValue_Real(4)});
    const int32_t socket = static_cast<int32_t>(Call("network_create_socket", {DynValue_Real(0)}));
    if (Call("network_connect", {DynValue_Real(socket), Text("127.0.0.1"), DynValue_Real(port)}) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    zuSocket* client = Network_Slot(socket + 1)->socket;  // the server's client takes the next slot
    const int32_t buffer = Buffer_CreateByType(kPayload, BUFFER_FIXED, 1);
    // As compiled code calls it: by index, with its arguments ready.
    int send = -1;
    Code_Function_Find("network_send_packet", &send);
    DynValue args[3] = {DynValue_Real(socket), DynValue_Real(buffer), DynValue_Real(kPayload)};
    DynValue* argv[3] = {&args[0], &args[1], &args[2]};
    DynValue result = DynValue_Real(0);
    for (auto _ : state) {
        for (int k = 0; k < kBatch; ++k) Function_CallByIndex(nullptr, nullptr, &result, 3, send, argv);
        do {
            Network_Process();
        } while (client->Available() > 0 || client->m_BytesHeld > 0);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    Buffer_Delete(buffer);
    Network_Shutdown();
    Function_FreeAll();
}
BENCHMARK(BM_FramedPacketsThroughTheBuiltins);

// A socket listening on a free loopback port; the address it listens on goes to `address`.
int ListenOnLoopback(sockaddr_in* address) {
    const int32_t port = net_test::FreePort(SOCK_STREAM);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<uint16_t>(port));
    address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(address), sizeof *address);
    ::listen(listener, 1);
    return listener;
}

void BM_PlainSendRecvOfTheSameFrames(benchmark::State& state) {
    sockaddr_in address{};
    const int listener = ListenOnLoopback(&address);
    const int out = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(out, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int in = ::accept(listener, nullptr, nullptr);
    const int on = 1;
    ::setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    uint8_t frame[kFrame] = {0xDE, 0xC0, 0xAD, 0xDE, 12, 0, 0, 0, kPayload, 0, 0, 0};
    uint8_t received[kFrame];
    for (auto _ : state) {
        for (int k = 0; k < kBatch; ++k) ::send(out, frame, sizeof frame, MSG_NOSIGNAL);
        for (int k = 0; k < kBatch; ++k) {
            size_t got = 0;
            while (got < sizeof received) got += static_cast<size_t>(::recv(in, received + got, sizeof received - got, 0));
            benchmark::DoNotOptimize(received);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    ::close(in);
    ::close(out);
    ::close(listener);
}
BENCHMARK(BM_PlainSendRecvOfTheSameFrames);

// A framed packet of 1 MB on a connection whose peer reads nothing and whose system buffers are
// already full (an 8 MB packet went first); argument 1 for a connection a blocking connect made.
void BM_SendToAPeerThatReadsNothing(benchmark::State& state) {
    InitNetworkingFunctions();
    sockaddr_in address{};
    const int listener = ListenOnLoopback(&address);
    g_NonBlockingConnect = state.range(0) == 0;
    const int32_t fill = Buffer_CreateByType(8 * 1024 * 1024, BUFFER_FIXED, 1);
    const int32_t packet = Buffer_CreateByType(1024 * 1024, BUFFER_FIXED, 1);
    for (auto _ : state) {
        state.PauseTiming();
        const int32_t socket = static_cast<int32_t>(Call("network_create_socket", {DynValue_Real(0)}));
        Call("network_connect_raw", {DynValue_Real(socket), Text("127.0.0.1"), DynValue_Real(ntohs(address.sin_port))});
        const int peer = ::accept(listener, nullptr, nullptr);
        pollfd writable{Network_Slot(socket)->socket->m_Socket, POLLOUT, 0};
        ::poll(&writable, 1, 1000);
        Call("network_send_packet", {DynValue_Real(socket), DynValue_Real(fill), DynValue_Real(8 * 1024 * 1024)});
        state.ResumeTiming();
        Call("network_send_packet", {DynValue_Real(socket), DynValue_Real(packet), DynValue_Real(1024 * 1024)});
        state.PauseTiming();
        Network_Shutdown();
        ::close(peer);
        state.ResumeTiming();
    }
    g_NonBlockingConnect = false;
    Buffer_Delete(fill);
    Buffer_Delete(packet);
    ::close(listener);
    Function_FreeAll();
}
BENCHMARK(BM_SendToAPeerThatReadsNothing)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
