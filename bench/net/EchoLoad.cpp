// The many-peers load of reliable UDP, played as users play it: a game written in the scripting
// language (compiled by tools/ksc) that echoes every datagram it receives back to its sender,
// reliably, run by kilnrun, and peers that behave as copies of the engine with the reliable flag
// set would. echo_load.py runs both (kilnrun on one core, the peers on another) for kilnrun and a
// baseline kilnrun.
//
//   echo_load --write-game FILE
//     writes the game. It opens a UDP socket on the port in KW_GAME_PORT with the reliable flag,
//     counts every data event by (sender's port, the payload's first 32-bit word, below 65,536),
//     distinct and repeated, and times each frame with get_timer() from its first datagram on:
//     the longest frame, and the frames over 100 ms, each of which it logs as "@ long MS". Every
//     6 steps it logs "@ status distinct repeated longest_ms over" (a log line, not a file of its
//     own: a file the game writes is flushed to the disk, which on a busy machine may hold a
//     frame longer than the network does). It runs until it is stopped.
//   echo_load --peers PEERS PER_SECOND SECONDS GAME_PORT
//     PEERS UDP sockets on 127.0.0.1 send PEERS x PER_SECOND datagrams a second in all, spread
//     evenly, for SECONDS; datagram n of a peer carries n. Each peer is what the engine's layer
//     is: its datagrams have the checksum, kind and id; it acknowledges what it received when
//     more than a second has passed since its last acknowledgement (at once when 254 wait);
//     its acknowledgements wait for theirs too; at most one datagram of it goes again a frame (60
//     a second) when more than 3 s have passed since it was sent. It prints "stopped" when the
//     last datagram is sent and goes on answering for 12 s more, then prints its counts.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CRC32.h"
#include "kilnrun/tests/games/GameBuilder.h"
#include "net/Greeting.h"
#include "net/ReliableUDP.h"

namespace {
namespace KW_LOCAL {

using games::Ksc;

constexpr const char* kCreate = R"(
    u = network_create_socket_ext(1, real(environment_get_variable("KW_GAME_PORT")))
    network_set_config(2, u)
    seen = ds_map_create()
    distinct = 0
    repeated = 0
    started = false
    last = get_timer()
    longest = 0
    over = 0
    steps = 0
)";

constexpr const char* kStep = R"(
    var now = get_timer()
    if started {
        if now - last > longest longest = now - last
        if now - last > 100000 {
            over += 1
            show_debug_message("@ long " + string((now - last) / 1000))
        }
    }
    last = now
    steps += 1
    if steps mod 6 == 0 show_debug_message("@ status " + string(distinct) + " " + string(repeated) + " " + string(longest / 1000) + " " + string(over))
)";

// A peer's datagrams are marked seen in a buffer of its own, one byte a payload number (below
// 65,536), so that the game's own bookkeeping costs the same for every datagram.
constexpr const char* kNetworking = R"(
    if ds_map_find_value(async_load, "type") == 3 && ds_map_find_value(async_load, "id") == u {
        started = true
        var b = ds_map_find_value(async_load, "buffer")
        var p = ds_map_find_value(async_load, "port")
        if !ds_map_exists(seen, p) ds_map_add(seen, p, buffer_create(65536, 0, 1))
        var marks = ds_map_find_value(seen, p)
        var n = buffer_peek(b, 0, 5)
        if buffer_peek(marks, n, 1) != 0 repeated += 1 else { buffer_poke(marks, n, 1, 1); distinct += 1 }
        network_send_udp(u, ds_map_find_value(async_load, "ip"), p, b, ds_map_find_value(async_load, "size"))
    }
)";

bool WriteGame(const std::string& path, std::string* error) {
    games::GameBuilder b("echo load");
    const int32_t host = b.Object("obj_echo");
    constexpr uint32_t kCreateEvent = 0, kStepEvent = 3, kOtherEvent = 7, kNetworkingEvent = 68;
    b.Event(host, kCreateEvent, 0, Ksc(kCreate));
    b.Event(host, kStepEvent, 0, Ksc(kStep));
    b.Event(host, kOtherEvent, kNetworkingEvent, Ksc(kNetworking));
    kwdata::RoomInstance instance;
    instance.object = host;
    const int32_t room = b.Room("rm_echo", {instance});
    b.Writer().RoomAt(room).speed = 60;
    return b.Write(path, error);
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Sent {
    uint32_t id;
    std::vector<uint8_t> datagram;
    double at;
};

struct Counts {
    uint64_t sent = 0, resent = 0, acksSent = 0, echoes = 0, repeatedEchoes = 0, acknowledged = 0, damaged = 0;
};

struct Peer {
    int fd = -1;
    uint32_t nextId = 1;
    uint32_t nextPayload = 0;
    double lastAck = 0;
    std::vector<uint32_t> owed;                 // received, not yet acknowledged
    std::unordered_set<uint32_t> received;      // the game's ids seen
    std::unordered_set<uint32_t> echoed;        // the payloads that came back
    std::list<Sent> pending;                    // in order of last sending
    std::unordered_map<uint32_t, std::list<Sent>::iterator> pendingById;
};

sockaddr_in g_Game{};
Counts g_Counts;

void SendTracked(Peer& p, uint8_t kind, const std::vector<uint32_t>& words, double now) {
    std::vector<uint8_t> d(RELY_HEADER_SIZE + 4 * words.size(), 0);
    const uint32_t id = p.nextId++;
    d[4] = kind;
    Wire_Put32(d.data() + 8, id);
    for (size_t k = 0; k < words.size(); ++k) Wire_Put32(d.data() + RELY_HEADER_SIZE + 4 * k, words[k]);
    Wire_Put32(d.data(), CRC32_Buffer(d.data() + 4, static_cast<int>(d.size()) - 4));
    ::sendto(p.fd, d.data(), d.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&g_Game), sizeof g_Game);
    p.pending.push_back(Sent{id, std::move(d), now});
    p.pendingById[id] = std::prev(p.pending.end());
}

void SendAcks(Peer& p, double now) {
    if (p.owed.empty()) return;
    SendTracked(p, RELY_ACK, p.owed, now);
    ++g_Counts.acksSent;
    p.owed.clear();
    p.lastAck = now;
}

void Read(Peer& p, double now) {
    uint8_t d[65536];
    for (ssize_t n; (n = ::recv(p.fd, d, sizeof d, MSG_DONTWAIT)) >= 0;) {
        if (n < RELY_HEADER_SIZE || CRC32_Buffer(d + 4, static_cast<int>(n) - 4) != Wire_Get32(d) ||
            (d[4] != RELY_RELIABLE && d[4] != RELY_ACK)) {
            ++g_Counts.damaged;
            continue;
        }
        const uint32_t id = Wire_Get32(d + 8);
        if (!p.received.insert(id).second) continue;  // a repeat: delivered and acknowledged before
        p.owed.push_back(id);
        if (d[4] == RELY_RELIABLE) {
            const bool fresh = n >= RELY_HEADER_SIZE + 4 && p.echoed.insert(Wire_Get32(d + RELY_HEADER_SIZE)).second;
            ++(fresh ? g_Counts.echoes : g_Counts.repeatedEchoes);
        } else {
            for (ssize_t at = RELY_HEADER_SIZE; at + 4 <= n; at += 4) {
                auto found = p.pendingById.find(Wire_Get32(d + at));
                if (found == p.pendingById.end()) continue;
                p.pending.erase(found->second);
                p.pendingById.erase(found);
                ++g_Counts.acknowledged;
            }
        }
        if (p.owed.size() == RELY_RING_SIZE - 1) SendAcks(p, now);
    }
}

// One frame of a peer: its acknowledgement when due, and at most one datagram again.
void Frame(Peer& p, double now) {
    if (now - p.lastAck > 1.0) SendAcks(p, now);
    if (p.pending.empty() || now - p.pending.front().at <= 3.0) return;
    p.pending.splice(p.pending.end(), p.pending, p.pending.begin());
    Sent& again = p.pending.back();
    ::sendto(p.fd, again.datagram.data(), again.datagram.size(), MSG_DONTWAIT,
             reinterpret_cast<const sockaddr*>(&g_Game), sizeof g_Game);
    again.at = now;
    ++g_Counts.resent;
}

int RunPeers(int peers, int perSecond, double seconds, int gamePort) {
    g_Game.sin_family = AF_INET;
    g_Game.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    g_Game.sin_port = htons(static_cast<uint16_t>(gamePort));
    const int poller = ::epoll_create1(0);
    std::vector<Peer> all(static_cast<size_t>(peers));
    const double start = Now();
    for (size_t k = 0; k < all.size(); ++k) {
        Peer& p = all[k];
        p.fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (p.fd < 0 || ::bind(p.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            std::perror("peer socket");
            return 1;
        }
        p.lastAck = start;
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = k;
        ::epoll_ctl(poller, EPOLL_CTL_ADD, p.fd, &e);
    }
    const uint64_t total = static_cast<uint64_t>(peers) * static_cast<uint64_t>(perSecond * seconds);
    const double stop = start + seconds, end = stop + 12.0;
    double nextFrame = start;
    bool stopped = false;
    epoll_event ready[256];
    for (double now = Now(); now < end; now = Now()) {
        const double due = std::min<double>(static_cast<double>(total), (now - start) * peers * perSecond);
        while (static_cast<double>(g_Counts.sent) < due) {
            Peer& p = all[g_Counts.sent % all.size()];
            SendTracked(p, RELY_RELIABLE, {p.nextPayload++, 0}, now);
            ++g_Counts.sent;
        }
        if (!stopped && g_Counts.sent == total) {
            stopped = true;
            std::printf("stopped %.3f\n", now - start);
            std::fflush(stdout);
        }
        if (now >= nextFrame) {
            for (Peer& p : all) Frame(p, now);
            nextFrame += 1.0 / 60;
        }
        const int n = ::epoll_wait(poller, ready, 256, 1);
        for (int k = 0; k < n; ++k) Read(all[ready[k].data.u64], Now());
    }
    size_t waiting = 0;
    for (Peer& p : all) waiting += p.pending.size();
    std::printf("sent %llu echoes %llu repeated_echoes %llu resent %llu acks_sent %llu acknowledged %llu "
                "damaged %llu waiting %zu\n",
                static_cast<unsigned long long>(g_Counts.sent), static_cast<unsigned long long>(g_Counts.echoes),
                static_cast<unsigned long long>(g_Counts.repeatedEchoes),
                static_cast<unsigned long long>(g_Counts.resent), static_cast<unsigned long long>(g_Counts.acksSent),
                static_cast<unsigned long long>(g_Counts.acknowledged),
                static_cast<unsigned long long>(g_Counts.damaged), waiting);
    return 0;
}

}  // namespace KW_LOCAL
}  // namespace

int main(int argc, char** argv) {
    using namespace KW_LOCAL;
    if (argc == 3 && std::string(argv[1]) == "--write-game") {
        std::string error;
        if (!WriteGame(argv[2], &error)) {
            std::cerr << "cannot write " << argv[2] << ": " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (argc == 6 && std::string(argv[1]) == "--peers") {
        const int peers = std::atoi(argv[2]), perSecond = std::atoi(argv[3]), port = std::atoi(argv[5]);
        const double seconds = std::atof(argv[4]);
        // The game marks a peer's payload numbers in 65,536 bytes.
        if (peers > 0 && perSecond > 0 && seconds > 0 && perSecond * seconds <= 65536 && port > 0)
            return RunPeers(peers, perSecond, seconds, port);
    }
    std::cerr << "usage: " << argv[0] << " --write-game FILE\n"
              << "       " << argv[0] << " --peers PEERS PER_SECOND SECONDS GAME_PORT\n";
    return 2;
}
