// Framed and raw packets on a socket: sending with the 12-byte header, reading whole packets
// (and raw data as it arrives) into the receive block, datagrams, and delivering each packet to
// the scripts as the data event.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/IBuffer.h"
#include "game/CommandLine.h"
#include "game/GameStart.h"
#include "game/Room.h"
#include "net/Greeting.h"
#include "net/ReliableUDP.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "net/SocketTable.h"
#include "storage/Buffer.h"

void Network_HexDump(const uint8_t* data, int32_t length) {
    char cell[8];
    for (int32_t row = 0; row < length; row += 16) {
        const int32_t end = std::min(length, row + 16);
        char offset[16];
        std::snprintf(offset, sizeof offset, "%08x :: ", static_cast<unsigned>(row));
        std::string line = offset;
        for (int32_t k = row; k < end; ++k) {
            std::snprintf(cell, sizeof cell, " %02x", data[k]);
            line += cell;
        }
        line += "\t";
        for (int32_t k = row; k < end; ++k) {
            const char c = static_cast<char>(data[k]);
            const bool shown = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            line += ' ';
            line += shown ? c : '.';
        }
        g_pMainConsole->Output("%s\n", line.c_str());
    }
}

int32_t zuSocket::Frame(const void* data, int32_t length) {
    const size_t total = static_cast<size_t>(length) + PACKET_HEADER_SIZE;
    if (m_SendBlock.size() < total) m_SendBlock.resize(total);
    Wire_Put32(m_SendBlock.data(), PACKET_MAGIC);
    Wire_Put32(m_SendBlock.data() + 4, PACKET_HEADER_SIZE);
    Wire_Put32(m_SendBlock.data() + 8, static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(m_SendBlock.data() + PACKET_HEADER_SIZE, data, static_cast<size_t>(length));
    return static_cast<int32_t>(total);
}

int32_t zuSocket::SendPacket(const void* data, int32_t length) {
    if (length < 0) return -1;
    if (g_CommandLine.networkDebug) {
        g_pMainConsole->Output("WRI : ");
        Network_HexDump(static_cast<const uint8_t*>(data), length);
    }
    return Send(m_SendBlock.data(), Frame(data, length));
}

int32_t zuSocket::SendTo(const char* host, int32_t port, const void* data, int32_t length, bool framed) {
    if (length < 0) return -1;
    if (!framed) {
        const int32_t result = SendToAddress(host, port, data, length);
        return result < 0 ? result : length;
    }
    const int32_t total = Frame(data, length);
    const int32_t result = SendToAddress(host, port, m_SendBlock.data(), total);
    return result < 0 ? result : total;
}

void zuSocket::CompactReceive() {
    if (m_ReadOffset > 0 && m_BytesHeld > 0)
        std::memmove(m_Receive.data(), m_Receive.data() + m_ReadOffset, static_cast<size_t>(m_BytesHeld));
    m_ReadOffset = 0;
}

zuSocket::Cut zuSocket::CutPacket(const zuServer* server, int32_t* size) {
    const uint8_t* p = m_Receive.data() + m_ReadOffset;
    const int32_t held = m_BytesHeld;
    // A greeted client's first bytes are its 16-byte reply, whatever follows them.
    if (server != nullptr && server->m_Kind == SOCKET_KIND_TCP && m_LoginState == LOGIN_GREETED) {
        if (held >= GREETING_REPLY_SIZE || (held >= 12 && !Wire_StartsWith(p, held, GREETING_REPLY, 3))) {
            *size = std::min(held, GREETING_REPLY_SIZE);
            return Cut::Complete;
        }
        return Cut::Incomplete;
    }
    if (held < static_cast<int32_t>(PACKET_HEADER_SIZE)) {
        // On a framed connection the start of a header whose rest is still on its way waits for
        // it. A raw connection hands every short piece on as it arrives, as does a framed one
        // for a piece that cannot begin a header.
        static const uint8_t framed[8] = {0xDE, 0xC0, 0xAD, 0xDE, 12, 0, 0, 0};
        static const uint8_t debugger[8] = {0xDE, 0xC0, 0x11, 0xBE, 44, 0, 0, 0};
        const size_t start = static_cast<size_t>(std::min(held, 8));
        if (!m_Raw && (std::memcmp(p, framed, start) == 0 || std::memcmp(p, debugger, start) == 0))
            return Cut::Incomplete;
        *size = held;
        return Cut::Complete;
    }
    const uint32_t magic = Wire_Get32(p);
    const uint32_t second = Wire_Get32(p + 4);
    uint64_t expected = 0;
    if (magic == PACKET_MAGIC && second == PACKET_HEADER_SIZE) {
        expected = static_cast<uint64_t>(Wire_Get32(p + 8)) + PACKET_HEADER_SIZE;
    } else if (magic == DEBUGGER_MAGIC && second == DEBUGGER_HEADER_WORD) {
        expected = std::max<uint64_t>(Wire_Get32(p + 8), PACKET_HEADER_SIZE);
    } else {
        *size = held;
        return Cut::Complete;
    }
    if (expected > PACKET_SIZE_LIMIT + PACKET_HEADER_SIZE) {
        g_pMainConsole->Output("Packet of %llu bytes from %s:%d is over the limit, closing the connection\n",
                               static_cast<unsigned long long>(expected), m_Address, m_Port);
        return Cut::Oversize;
    }
    if (static_cast<uint64_t>(held) < expected) {
        m_ExpectedSize = static_cast<int32_t>(expected);
        return Cut::Incomplete;
    }
    *size = static_cast<int32_t>(expected);
    return Cut::Complete;
}

bool zuSocket::HandOnFront(zuServer* server, int32_t size) {
    const uint64_t serial = m_Serial;
    const uint64_t serverSerial = server != nullptr ? server->Serial() : 0;
    const uint8_t* packet = m_Receive.data() + m_ReadOffset;
    m_ReadOffset += size;
    m_BytesHeld -= size;
    m_ExpectedSize = 0;
    const bool kept = server != nullptr ? server->HandlePacket(this, packet, size) : DeliverPacket(size, packet);
    return kept && Alive(this, serial) && (server == nullptr || zuServer::Alive(server, serverSerial));
}

SocketRead zuSocket::ReadPackets(zuServer* server) {
    const uint64_t serial = m_Serial;
    const uint64_t serverSerial = server != nullptr ? server->Serial() : 0;
    bool any = false;
    bool serverGone = false;
    for (;;) {
        // Every packet the held bytes complete, in order, before anything more is read: packets
        // that came together with one whose event stopped the reading are not left behind. The
        // state is brought up to date before each is handed on: its event may read this socket
        // again.
        while (m_BytesHeld > 0) {
            int32_t size = 0;
            const Cut cut = CutPacket(server, &size);
            if (cut == Cut::Incomplete) break;
            if (cut == Cut::Oversize) {
                m_ExpectedSize = m_BytesHeld = m_ReadOffset = 0;
                Close();
                return serverGone ? SocketRead::Gone : SocketRead::Broken;
            }
            any = true;
            if (HandOnFront(server, size)) continue;
            if (!Alive(this, serial)) return SocketRead::Gone;
            // The event destroyed the server: the connection is a socket of its own slot now, and
            // what it sent goes on reaching the scripts.
            if (server == nullptr || zuServer::Alive(server, serverSerial)) return SocketRead::Gone;
            server = nullptr;
            serverGone = true;
        }
        const int32_t waiting = Available();
        if (waiting <= 0) break;
        CompactReceive();
        const size_t need = static_cast<size_t>(m_BytesHeld) + static_cast<size_t>(waiting);
        if (m_Receive.size() < need) m_Receive.resize(std::max(need, m_Receive.size() * 2));
        const int32_t got = Receive(m_Receive.data() + m_BytesHeld, waiting);
        if (got <= 0) break;
        m_BytesHeld += got;
        any = true;
    }
    // A raw peer that has closed sends nothing more: what is still held (a packet whose header
    // came but whose rest never will) is handed on as it is, before the connection is reported
    // gone.
    if (m_Raw && m_BytesHeld > 0 && Available() <= 0 && PeerClosed() && !HandOnFront(server, m_BytesHeld))
        return SocketRead::Gone;
    if (serverGone) return SocketRead::Gone;
    return any ? SocketRead::Read : SocketRead::Nothing;
}

int32_t zuSocket::ReadAvailable(int32_t limit, int32_t offset) {
    int32_t total = 0;
    while (total < limit) {
        const int32_t waiting = Available();
        if (waiting <= 0) break;
        const int32_t want = std::min(limit - total, waiting);
        const size_t end = static_cast<size_t>(offset + total + want);
        if (m_Receive.size() < end) m_Receive.resize(end + 16384);
        const int32_t got = Receive(m_Receive.data() + offset + total, want);
        if (got <= 0) break;
        total += got;
    }
    return total;
}

bool zuSocket::PeerClosed() const {
    if (m_Socket < 0) return true;
    pollfd p{m_Socket, POLLIN | POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int32_t zuSocket::ReadWithTimeout(int32_t milliseconds, int32_t limit) {
    const auto start = std::chrono::steady_clock::now();
    int32_t got = 0;
    for (;;) {
        got += ReadAvailable(limit - got, got);
        if (got >= limit || m_Socket < 0) break;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (waited >= milliseconds) break;
        if (Available() == 0 && PeerClosed()) break;
        // A server of this process may be the one this socket waits for.
        Network_PollServers();
        pollfd p{m_Socket, POLLIN, 0};
        ::poll(&p, 1, 1);
    }
    return got;
}

namespace {
namespace KW_LOCAL {

// How long one frame reads a UDP socket: a frame at the room's speed, and no less than a frame
// at 60 a second (a faster or unthrottled room reads as long). Datagrams go on arriving while a
// frame reads and delivers them; a game that many peers send to would otherwise read on for as
// long as they come faster than it answers, in one frame, the longer the further behind. What is
// left waits in the system's buffer for the next frame, in the order it came. A frame that reads
// for its whole time does not also wait for the next one, so a game that has fallen behind reads
// on at its full pace.
std::chrono::microseconds DatagramReadSlice() {
    const CGameRoom* room = Run_CurrentRoom();
    const int32_t speed = room != nullptr && room->m_Speed > 0 ? std::min(room->m_Speed, 60) : 60;
    return std::chrono::microseconds(1000000 / speed);
}
// Datagrams read between two looks at the clock.
constexpr int32_t kDatagramsPerClockLook = 16;

}  // namespace KW_LOCAL
}  // namespace

bool zuSocket::ReadDatagrams() {
    const uint64_t serial = m_Serial;
    const auto until = std::chrono::steady_clock::now() + KW_LOCAL::DatagramReadSlice();
    for (int32_t read = 1;; ++read) {
        // A block of SOCKET_RECEIVE_BLOCK bytes holds any datagram, so the size of the next one is
        // asked only of a smaller block.
        if (m_Receive.size() < static_cast<size_t>(SOCKET_RECEIVE_BLOCK)) {
            const int32_t waiting = Available();
            if (waiting > static_cast<int32_t>(m_Receive.size())) m_Receive.resize(m_Receive.size() + 32768);
            if (m_Receive.empty()) m_Receive.resize(SOCKET_RECEIVE_BLOCK);
        }
        const int32_t got = ReceiveFrom(m_Receive.data(), static_cast<int32_t>(m_Receive.size()), m_Address, &m_Port);
        if (got <= 0) break;
        if (m_Reliable) {
            int32_t payloadSize = 0;
            const uint8_t* payload = ReliableUDP_Receive(m_Slot, m_Receive.data(), got, m_Address, m_Port, &payloadSize);
            if (payload != nullptr) DeliverPacket(payloadSize, payload);
        } else {
            DeliverPacket(got, m_Receive.data());
        }
        if (!Alive(this, serial)) return false;
        if (read % KW_LOCAL::kDatagramsPerClockLook == 0 && std::chrono::steady_clock::now() >= until) break;
    }
    return true;
}

bool zuSocket::DeliverPacket(int32_t size, const uint8_t* data) {
    const uint64_t serial = m_Serial;
    if (g_CommandLine.networkDebug) {
        g_pMainConsole->Output("RCV : ");
        Network_HexDump(data, size);
    }
    m_Delivery.assign(data, data + size);
    const uint8_t* payload = m_Delivery.data();
    int32_t payloadSize = size;
    if (size >= static_cast<int32_t>(PACKET_HEADER_SIZE) && Wire_Get32(payload) == PACKET_MAGIC &&
        Wire_Get32(payload + 4) == PACKET_HEADER_SIZE) {
        payloadSize = static_cast<int32_t>(
            std::min<uint32_t>(Wire_Get32(payload + 8), static_cast<uint32_t>(size) - PACKET_HEADER_SIZE));
        payload += PACKET_HEADER_SIZE;
    }
    const int32_t handle = Buffer_CreateByType(payloadSize, BUFFER_FIXED, 1);
    IBuffer* buffer = Buffer_Get(handle);
    if (buffer != nullptr && payloadSize > 0) std::memcpy(buffer->GetData(), payload, static_cast<size_t>(payloadSize));
    Network_PostDataEvent(m_Slot, handle, payloadSize);
    // The buffer lives while the event runs; one the script put in its place is the script's.
    if (buffer != nullptr && Buffer_Get(handle) == buffer) Buffer_Delete(handle);
    return Alive(this, serial);
}
