// Framed 64-byte packets a second on a loopback pair: from the send built-in, through the
// per-frame read, to the data event (its map and buffer), against a plain send/recv loop of
// the same frames. The goal: the built-in path reaches at least half the plain loop's rate.
// Then how long a send holds the frame when its peer reads nothing. The goal: a connection that
// a connect without waiting made holds it for far less than a frame (16 ms); one that a
// blocking connect made no longer than its send time-out (120 ms).
// Then a game that echoes every datagram of many peers, frame by frame at 60 frames a second of
// the network clock: reliable datagrams against plain ones of the same load. The goal: at 200
// peers sending 100 reliable datagrams a second each, a frame's network work stays far under a
// frame (16 ms) and every echo reaches its peer.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>
#include <vector>

#include "core/Builtins.h"
#include "core/CRC32.h"
#include "core/DynValue.h"
#include "core/IBuffer.h"
#include "net/Greeting.h"
#include "net/NetworkFunctions.h"
#include "net/ReliableUDP.h"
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

// The network clock of the echo benchmark: a frame of 60 a second goes by at each step.
uint64_t g_FrameClock = 1000000000;
uint64_t FrameClock() { return g_FrameClock; }

// One peer on a UDP socket of its own: it sends its datagrams (reliable ones as the runner's layer
// frames them, or plain ones), reads the game's echoes and, when reliable, acknowledges once a
// second what it received, as the runner's layer does.
struct EchoPeer {
    int fd = -1;
    int32_t port = 0;
    uint32_t nextId = 1;
    std::vector<uint32_t> owed;  // ids received and not yet acknowledged
    std::set<uint32_t> echoes;   // the payloads that came back

    void SendTo(const sockaddr_in& to, bool reliable, uint32_t payload) {
        uint8_t d[16] = {};
        int32_t size = 12;
        if (reliable) {
            d[4] = RELY_RELIABLE;
            Wire_Put32(d + 8, nextId++);
            Wire_Put32(d + 12, payload);
            size = 16;
        } else {
            Wire_Put32(d + 8, payload);
        }
        Wire_Put32(d, CRC32_Buffer(d + 4, size - 4));
        ::sendto(fd, d, static_cast<size_t>(size), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    void Read(bool reliable) {
        uint8_t d[65536];
        for (ssize_t n; (n = ::recv(fd, d, sizeof d, MSG_DONTWAIT)) >= 12;) {
            if (!reliable) {
                if (n >= 16) echoes.insert(Wire_Get32(d + 12));  // behind the packet header
                continue;
            }
            if (d[4] == RELY_RELIABLE || d[4] == RELY_ACK) owed.push_back(Wire_Get32(d + 8));
            if (d[4] == RELY_RELIABLE && n >= 16) echoes.insert(Wire_Get32(d + 12));
        }
    }
    void Acknowledge(const sockaddr_in& to) {
        if (owed.empty()) return;
        std::vector<uint8_t> d(12 + 4 * owed.size(), 0);
        d[4] = RELY_ACK;
        Wire_Put32(d.data() + 8, nextId++);
        for (size_t k = 0; k < owed.size(); ++k) Wire_Put32(d.data() + 12 + 4 * k, owed[k]);
        Wire_Put32(d.data(), CRC32_Buffer(d.data() + 4, static_cast<int>(d.size()) - 4));
        ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        owed.clear();
    }
};

// A UDP socket on a loopback port the system picks, with a receive buffer that holds a frame's
// burst (the benchmark sends a frame's datagrams at once; a game's peers spread them out).
int LoopbackDatagramSocket(int32_t* port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int size = 8 * 1024 * 1024;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

// Peers (first argument) each sending datagrams a second (second argument) to a game that echoes
// each one back to its sender (`network_send_udp`), both ways reliable when the third argument
// is 1, plain framed datagrams when it is 0: the plain run is the baseline of the same load. One
// iteration is one frame: the peers' datagrams of a sixtieth of a second arrive, and the time is
// that of the game's network work (the per-frame poll that reads and delivers them, and the
// echoes it sends). The counters: the datagrams sent, the echoes that came back to the peers
// (every one, when the game's reliable sends reach them), what a frame took at most, and the
// game's reliable datagrams still waiting for their acknowledgement at the end.
void BM_EchoOfManyPeers(benchmark::State& state) {
    const int peers = static_cast<int>(state.range(0));
    const int perSecond = static_cast<int>(state.range(1));
    const bool reliable = state.range(2) == 1;
    InitNetworkingFunctions();
    ReliableUDP_Reset();
    uint64_t (*const clock)() = g_NetworkClock;
    g_NetworkClock = FrameClock;
    const int32_t gamePort = net_test::FreePort(SOCK_DGRAM);
    const int32_t slot = static_cast<int32_t>(Call("network_create_socket_ext", {DynValue_Real(1), DynValue_Real(gamePort)}));
    if (reliable) Call("network_set_config", {DynValue_Real(2), DynValue_Real(slot)});
    zuSocket* game = Network_SlotSocket(slot);
    const int size = 8 * 1024 * 1024;
    if (::setsockopt(game->m_Socket, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(game->m_Socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(gamePort));
    std::vector<EchoPeer> all(static_cast<size_t>(peers));
    for (EchoPeer& p : all) p.fd = LoopbackDatagramSocket(&p.port);
    const int32_t echo = Buffer_CreateByType(4, BUFFER_FIXED, 1);
    int echoSend = -1;
    Code_Function_Find("network_send_udp", &echoSend);
    DynValue args[5] = {DynValue_Real(slot), DynValue_Real(0), DynValue_Real(0), DynValue_Real(echo), DynValue_Real(4)};
    DynValue_SetString(&args[1], "127.0.0.1");
    DynValue* argv[5] = {&args[0], &args[1], &args[2], &args[3], &args[4]};
    DynValue result = DynValue_Real(0);
    uint32_t payload = 0;
    int64_t frame = 0;
    double owedDatagrams = 0, longest = 0;
    size_t sent = 0;
    for (auto _ : state) {
        // A sixtieth of a second of the peers' datagrams.
        std::vector<std::pair<EchoPeer*, uint32_t>> arrived;
        owedDatagrams += static_cast<double>(peers) * perSecond / 60.0;
        for (; owedDatagrams >= 1; owedDatagrams -= 1) {
            EchoPeer& p = all[sent % all.size()];
            p.SendTo(to, reliable, payload);
            arrived.emplace_back(&p, payload++);
            ++sent;
        }
        const auto start = std::chrono::steady_clock::now();
        Network_Process();
        // The game answers each datagram with the same bytes, to its sender.
        for (const auto& [p, value] : arrived) {
            std::memcpy(Buffer_Get(echo)->GetData(), &value, 4);
            args[2] = DynValue_Real(p->port);
            Function_CallByIndex(nullptr, nullptr, &result, 5, echoSend, argv);
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        longest = std::max(longest, took);
        // The peers read the echoes and, each in its own sixtieth of the second, acknowledge.
        for (size_t k = 0; k < all.size(); ++k) {
            all[k].Read(reliable);
            if (reliable && static_cast<int64_t>(k % 60) == frame % 60) all[k].Acknowledge(to);
        }
        g_FrameClock += 1000000 / 60;
        ++frame;
    }
    size_t echoed = 0;
    for (EchoPeer& p : all) echoed += p.echoes.size();
    state.counters["sent"] = static_cast<double>(sent);
    state.counters["echoed"] = static_cast<double>(echoed);
    state.counters["longest_ms"] = longest * 1000;
    state.counters["waiting"] = ReliableUDP_PendingCount();
    for (EchoPeer& p : all) ::close(p.fd);
    DynValue_Free(&args[1]);
    Buffer_Delete(echo);
    Network_Shutdown();
    ReliableUDP_Reset();
    g_NetworkClock = clock;
    Function_FreeAll();
}
BENCHMARK(BM_EchoOfManyPeers)
    ->ArgNames({"peers", "per_second", "reliable"})
    ->Args({20, 100, 0})
    ->Args({20, 100, 1})
    ->Args({200, 25, 0})
    ->Args({200, 25, 1})
    ->Args({200, 100, 0})
    ->Args({200, 100, 1})
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace KW_LOCAL
}  // namespace
