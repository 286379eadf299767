// Name resolution, connecting with a time-out, broadcasts and datagrams to an address.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "net/Socket.h"

// Turns a host name into an IPv4 address and uses it to open TCP connections or send UDP
// datagrams. Connect starts each connection without blocking, then either waits for it here or,
// when g_NonBlockingConnect is set, returns at once and leaves PollConnect to finish it. Stream
// traffic and datagrams to a host go through m_Socket, while broadcasts keep a separate socket
// that is opened on first use.
bool zuSocket::ResolveAddress(const char* host, in_addr* address) {
    if (host == nullptr) return false;
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    if (::inet_pton(AF_INET, host, address) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // Reached only when the text is not a dotted address, so a numeric host leaves
    // g_LastConnectResult as it was. The AF_INET hint is what makes the cast to sockaddr_in below
    // valid.
    g_LastConnectResult = ::getaddrinfo(host, nullptr, &hints, &found);
    if (g_LastConnectResult != 0 || found == nullptr) return false;
    *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

char* zuSocket::ResolveToText(const char* host) {
    in_addr address{};
    if (!ResolveAddress(host, &address)) return nullptr;
    auto* text = static_cast<char*>(MEM_ALLOC(16));
    ::inet_ntop(AF_INET, &address, text, 16);
    return text;
}

// Returns -1 on failure and 0 otherwise, but in non-blocking mode 0 only means that a result event
// will follow. A host that does not resolve gives -1 in both modes, with no event.
int32_t zuSocket::Connect(const char* host, int32_t port) {
    m_GreetAfterConnect = false;
    m_Connecting = false;
    m_Handshaking = false;
    m_ExpectedSize = m_ReadOffset = m_BytesHeld = 0;
    in_addr address{};
    if (!ResolveAddress(host, &address)) return -1;
    SetAddress(address);
    m_Port = port;
    if (m_Socket < 0) {
        m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_Socket < 0) {
            g_pMainConsole->Output("Error: Can't create socket\n");
            return -1;
        }
    }
    const int on = 1;
    ::setsockopt(m_Socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The connect itself never waits: a blocking connect waits below, within the connect time-out.
    if (!SetBlocking(false)) g_pMainConsole->Output("ioctlsocket failed with error: %ld\n", -1L);
    // The time-outs the socket was given (120 ms each unless a script changed them).
    SetTimeouts(m_ReceiveTimeout, m_SendTimeout);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr = address;
    // EINPROGRESS is the normal answer of a non-blocking connect and means that the attempt is
    // under way.
    if (::connect(m_Socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS &&
        errno != EWOULDBLOCK) {
        g_pMainConsole->Output("Error (0x%8x): Could not set socket option\n", LastError());
        Close();
        if (!g_NonBlockingConnect) return -1;
        // Refused at once: the result still arrives as the connect event, in the next frame.
        m_Connecting = true;
        m_ConnectStart = g_NetworkClock();
        return 0;
    }
    if (g_NonBlockingConnect) {
        m_Connecting = true;
        m_ConnectStart = g_NetworkClock();
        return 0;
    }
    pollfd p{m_Socket, POLLIN | POLLOUT, 0};
    // The deadline is fixed once, so signals that interrupt the poll cannot lengthen the wait:
    // interrupted 300 ms into a 1000 ms limit, it goes on for 700.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(g_ConnectTimeoutMs, 0));
    int ready = 0;
    do {
        // Rounding up turns 0.4 ms left into a 1 ms wait instead of a busy poll of 0. The clamp to
        // 0 matters because poll takes a negative time as forever.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ready = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        g_pMainConsole->Output("Socket timeout connecting\n");
        Close();
        return -1;
    }
    // Ready, but refused or unreachable: the connection failed.
    int pending = 0;
    socklen_t length = sizeof pending;
    // Poll also reports a failed attempt as ready, so SO_ERROR decides: 0 means connected.
    if (::getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &pending, &length) != 0 || pending != 0) {
        errno = pending;
        ReportError();
        Close();
        return -1;
    }
    // Connected: a blocking connection, whose sends wait up to the send time-out.
    SetBlocking(true);
    return 0;
}

int32_t zuSocket::Broadcast(int32_t port, const void* data, int32_t length) {
    if (m_BroadcastSocket < 0) {
        m_BroadcastSocket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (m_BroadcastSocket < 0) return -1;
        const int on = 1;
        // The system refuses a send to the broadcast address without this option. On failure the
        // member goes back to -1, so the next call starts with a new socket.
        if (::setsockopt(m_BroadcastSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            ::close(m_BroadcastSocket);
            m_BroadcastSocket = -1;
            return -1;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    const auto sent = ::sendto(m_BroadcastSocket, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                               reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (sent < 0) return -2;
    // 0 means all bytes went out, -3 only part of them, -2 a failed send and -1 no usable socket.
    return sent < length ? -3 : 0;
}

int32_t zuSocket::SendToAddress(const char* host, int32_t port, const void* data, int32_t length) {
    in_addr address{};
    if (!ResolveAddress(host, &address)) return -1;
    // Here -1 means the host did not resolve, and -2 covers both a socket that could not be opened
    // and a failed send.
    if (m_Socket < 0 && OpenSocket() != 0) return -2;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr = address;
    const auto sent =
        ::sendto(m_Socket, data, static_cast<size_t>(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (sent < 0) return -2;
    return sent < length ? -3 : 0;
}
