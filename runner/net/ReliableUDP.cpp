// The reliable-UDP layer: datagrams {checksum, kind, id, payload}, the peers that sent to us with
// the ids they are owed acknowledgements for and the ids they may still send again, and the
// datagrams we sent that wait for theirs.
#include "net/ReliableUDP.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Console.h"
#include "core/CRC32.h"
#include "core/IBuffer.h"
#include "net/Greeting.h"
#include "net/Socket.h"
#include "net/SocketTable.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

constexpr float kAckInterval = 1.0f;     // seconds between a peer's acknowledgements
constexpr float kResendInterval = 3.0f;  // seconds before an unacknowledged datagram goes again
// Seconds an id stays remembered after the peer has confirmed our acknowledgement of it: a copy
// it sent before our acknowledgement reached it may still be on its way.
constexpr float kSettleInterval = 10.0f;

// Ids the peer's confirmation of one of our acknowledgements settled, and when.
struct Settled {
    uint64_t at;
    std::vector<uint32_t> ids;
};

struct RelyPeer {
    std::string address;
    int32_t port;
    int32_t slot;
    // The ids received and not yet acknowledged, from tail up to head.
    uint32_t ring[RELY_RING_SIZE] = {};
    uint8_t tail = 0;
    uint8_t head = 0;
    uint64_t lastAck;
    // Every id received that the peer may still send again: it keeps re-sending a datagram
    // until our acknowledgement reaches it, however long that takes. An id is forgotten once
    // the peer has confirmed the acknowledgement that carried it and the settling time has
    // passed, so the record holds what is outstanding, whatever gaps the peer's ids have (its
    // ids count datagrams to all its peers) and however many it sends.
    std::unordered_set<uint32_t> received;
    std::deque<Settled> settling;
};

struct Pending {
    uint32_t id;
    std::vector<uint8_t> datagram;
    std::string address;
    int32_t port;
    int32_t slot;
    uint64_t sentAt;
};

// A peer is told apart by its address, its port and the slot that heard it.
struct PeerKey {
    std::string address;
    int32_t port;
    int32_t slot;
    bool operator==(const PeerKey& other) const {
        return port == other.port && slot == other.slot && address == other.address;
    }
};
struct PeerKeyHash {
    size_t operator()(const PeerKey& key) const {
        return std::hash<std::string>()(key.address) ^ (static_cast<size_t>(static_cast<uint32_t>(key.port)) << 20) ^
               static_cast<size_t>(static_cast<uint32_t>(key.slot));
    }
};

uint32_t g_NextId = 1;
// The peers in order of first contact, each also found by its key.
std::list<RelyPeer> g_Peers;
std::unordered_map<PeerKey, std::list<RelyPeer>::iterator, PeerKeyHash> g_PeerByKey;
// The datagrams waiting for their acknowledgement, in order of their last sending (the order
// they go again in), each also found by its id.
std::list<Pending> g_Pending;
std::unordered_map<uint32_t, std::list<Pending>::iterator> g_PendingById;

float SecondsSince(uint64_t then) { return static_cast<float>(static_cast<double>(g_NetworkClock() - then) / 1000000.0); }

int32_t SendRaw(int32_t slot, const std::string& host, int32_t port, const uint8_t* data, int32_t size) {
    zuSocket* socket = Network_SlotSocket(slot);
    if (socket == nullptr) return -1;
    return socket->SendTo(host.c_str(), port, data, size, false);
}

// Builds {checksum, kind, id, body}, sends it and keeps it until its id is acknowledged.
int32_t SendTracked(int32_t slot, const char* host, int32_t port, uint8_t kind, const uint8_t* body, int32_t size) {
    const uint32_t id = g_NextId++;
    std::vector<uint8_t> datagram(static_cast<size_t>(size) + RELY_HEADER_SIZE, 0);
    datagram[4] = kind;
    Wire_Put32(datagram.data() + 8, id);
    if (size > 0) std::memcpy(datagram.data() + RELY_HEADER_SIZE, body, static_cast<size_t>(size));
    Wire_Put32(datagram.data(), CRC32_Buffer(datagram.data() + 4, static_cast<int>(datagram.size()) - 4));
    const std::string address = host != nullptr ? host : "";
    const int32_t result = SendRaw(slot, address, port, datagram.data(), static_cast<int32_t>(datagram.size()));
    g_Pending.push_back(Pending{id, std::move(datagram), address, port, slot, g_NetworkClock()});
    g_PendingById[id] = std::prev(g_Pending.end());
    return result;
}

void SendAcks(RelyPeer& peer) {
    if (peer.tail == peer.head) return;
    std::vector<uint8_t> ids;
    for (uint8_t k = peer.tail; k != peer.head; k = static_cast<uint8_t>((k + 1) % RELY_RING_SIZE)) {
        uint8_t word[4];
        Wire_Put32(word, peer.ring[k]);
        ids.insert(ids.end(), word, word + 4);
    }
    SendTracked(peer.slot, peer.address.c_str(), peer.port, RELY_ACK, ids.data(), static_cast<int32_t>(ids.size()));
    peer.tail = peer.head;
    peer.lastAck = g_NetworkClock();
}

RelyPeer* FindPeer(const char* host, int32_t port, int32_t slot) {
    auto found = g_PeerByKey.find(PeerKey{host, port, slot});
    return found != g_PeerByKey.end() ? &*found->second : nullptr;
}

// One of our acknowledgements has reached its peer: the peer has dropped the datagrams it
// names and sends them no more, so their ids start settling.
void Settle(const Pending& ack) {
    RelyPeer* peer = FindPeer(ack.address.c_str(), ack.port, ack.slot);
    if (peer == nullptr) return;
    Settled settled{g_NetworkClock(), {}};
    for (size_t at = RELY_HEADER_SIZE; at + 4 <= ack.datagram.size(); at += 4)
        settled.ids.push_back(Wire_Get32(ack.datagram.data() + at));
    peer->settling.push_back(std::move(settled));
}

bool Acknowledge(uint32_t id) {
    auto found = g_PendingById.find(id);
    if (found == g_PendingById.end()) return false;
    const std::list<Pending>::iterator entry = found->second;
    g_PendingById.erase(found);
    if (entry->datagram[4] == RELY_ACK) Settle(*entry);
    g_Pending.erase(entry);
    return true;
}

// Forgets the ids that have settled long enough.
void Forget(RelyPeer& peer) {
    while (!peer.settling.empty() && SecondsSince(peer.settling.front().at) > kSettleInterval) {
        for (uint32_t id : peer.settling.front().ids) peer.received.erase(id);
        peer.settling.pop_front();
    }
}

bool RecordReceived(int32_t slot, const char* host, int32_t port, uint32_t id) {
    RelyPeer* peer = FindPeer(host, port, slot);
    if (peer != nullptr && peer->received.count(id) != 0) {
        g_pMainConsole->Output("Already received packet %d from %s:%d\n", static_cast<int>(id), host, port);
        return false;
    }
    if (peer == nullptr) {
        peer = &g_Peers.emplace_back(RelyPeer{host, port, slot, {}, 0, 0, g_NetworkClock(), {}, {}});
        g_PeerByKey.emplace(PeerKey{host, port, slot}, std::prev(g_Peers.end()));
    }
    peer->received.insert(id);
    peer->ring[peer->head] = id;
    peer->head = static_cast<uint8_t>((peer->head + 1) % RELY_RING_SIZE);
    if ((peer->head + RELY_RING_SIZE - peer->tail) % RELY_RING_SIZE == RELY_RING_SIZE - 1) SendAcks(*peer);
    return true;
}

void Malformed(const char* host, int32_t port, const char* why) {
    g_pMainConsole->Output("RELY: malformed packet from %s:%d (%s).  discarding!\n", host, port, why);
}

}  // namespace KW_LOCAL
}  // namespace

int32_t ReliableUDP_SendBuffer(int32_t slot, const char* host, int32_t port, int32_t buffer, int32_t size) {
    IBuffer* source = Buffer_Get(buffer);
    if (source == nullptr) return -1;
    size = std::clamp(size, 0, source->m_Size);
    return KW_LOCAL::SendRaw(slot, host != nullptr ? host : "", port, source->GetData(), size);
}

int32_t ReliableUDP_Send(int32_t slot, const char* host, int32_t port, int32_t buffer, int32_t size) {
    IBuffer* source = Buffer_Get(buffer);
    if (source == nullptr) return -1;
    size = std::clamp(size, 0, source->m_Size);
    const int32_t result = KW_LOCAL::SendTracked(slot, host, port, RELY_RELIABLE, source->GetData(), size);
    if (result < 0) return result;
    if (result <= RELY_HEADER_SIZE) return -4;
    return result - RELY_HEADER_SIZE;
}

const uint8_t* ReliableUDP_Receive(int32_t slot, const uint8_t* datagram, int32_t size, const char* host,
                                   int32_t port, int32_t* payloadSize) {
    using namespace KW_LOCAL;
    *payloadSize = 0;
    if (size < 8) {
        Malformed(host, port, "too short");
        return nullptr;
    }
    if (CRC32_Buffer(datagram + 4, size - 4) != Wire_Get32(datagram)) {
        g_pMainConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", host, port);
        return nullptr;
    }
    const uint8_t kind = datagram[4];
    if (kind == RELY_PLAIN) {
        *payloadSize = size - 8;
        return datagram + 8;
    }
    if (kind != RELY_RELIABLE && kind != RELY_ACK) {
        Malformed(host, port, "unknown type");
        return nullptr;
    }
    if (size < RELY_HEADER_SIZE) {
        Malformed(host, port, "too short");
        return nullptr;
    }
    if (!RecordReceived(slot, host, port, Wire_Get32(datagram + 8))) return nullptr;
    if (kind == RELY_RELIABLE) {
        *payloadSize = size - RELY_HEADER_SIZE;
        return datagram + RELY_HEADER_SIZE;
    }
    for (int32_t at = RELY_HEADER_SIZE; at + 4 <= size; at += 4) Acknowledge(Wire_Get32(datagram + at));
    return nullptr;
}

void ReliableUDP_Process() {
    using namespace KW_LOCAL;
    for (RelyPeer& peer : g_Peers) {
        if (SecondsSince(peer.lastAck) > kAckInterval) SendAcks(peer);
        Forget(peer);
    }
    if (g_Pending.empty() || SecondsSince(g_Pending.front().sentAt) <= kResendInterval) return;
    // One datagram a frame goes again, then waits at the back.
    g_Pending.splice(g_Pending.end(), g_Pending, g_Pending.begin());
    Pending& again = g_Pending.back();
    SendRaw(again.slot, again.address, again.port, again.datagram.data(), static_cast<int32_t>(again.datagram.size()));
    again.sentAt = g_NetworkClock();
}

void ReliableUDP_ForgetSlot(int32_t slot) {
    using namespace KW_LOCAL;
    for (auto peer = g_Peers.begin(); peer != g_Peers.end();) {
        if (peer->slot != slot) {
            ++peer;
            continue;
        }
        g_PeerByKey.erase(PeerKey{peer->address, peer->port, peer->slot});
        peer = g_Peers.erase(peer);
    }
    for (auto entry = g_Pending.begin(); entry != g_Pending.end();) {
        if (entry->slot != slot) {
            ++entry;
            continue;
        }
        g_PendingById.erase(entry->id);
        entry = g_Pending.erase(entry);
    }
}

void ReliableUDP_Reset() {
    using namespace KW_LOCAL;
    g_Peers.clear();
    g_PeerByKey.clear();
    g_Pending.clear();
    g_PendingById.clear();
    g_NextId = 1;
}

int32_t ReliableUDP_PendingCount() { return static_cast<int32_t>(KW_LOCAL::g_Pending.size()); }
int32_t ReliableUDP_PeerCount() { return static_cast<int32_t>(KW_LOCAL::g_Peers.size()); }

int32_t ReliableUDP_RememberedCount() {
    size_t n = 0;
    for (const KW_LOCAL::RelyPeer& peer : KW_LOCAL::g_Peers) n += peer.received.size();
    return static_cast<int32_t>(n);
}
