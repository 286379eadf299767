// The system side of a socket: creation with its options, binding, listening, accepting,
// receiving, sending and closing, with the socket errors logged under their Winsock names.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "core/Console.h"
#include "core/IBuffer.h"
#include "game/Timing.h"
#include "net/Socket.h"

bool g_SocketStarted = false;
bool g_NonBlockingConnect = false;
int32_t g_ConnectTimeoutMs = 50000;
int32_t g_LastConnectResult = 0;
uint64_t (*g_NetworkClock)() = Timing_Time;

namespace {
namespace KW_LOCAL {

uint64_t g_NextSerial = 1;
std::unordered_map<const zuSocket*, uint64_t>& LiveSockets() {
    static std::unordered_map<const zuSocket*, uint64_t> live;
    return live;
}

struct ErrorText {
    int32_t code;
    int errnoValue;
    const char* text;
};
const ErrorText kErrorTexts[] = {
    {10004, EINTR, "Error (WSAEINTR): interrupted system call\n"},
    {10009, EBADF, "Error (WSAEBADF): bad file number\n"},
    {10013, EACCES, "Error (WSAEACCES): permission denied\n"},
    {10014, EFAULT, "Error (WSAEFAULT): bad address\n"},
    {10022, EINVAL, "Error (WSAEINVAL): invalid argument\n"},
    {10024, EMFILE, "Error (WSAEMFILE): too many open files\n"},
    {10035, EWOULDBLOCK, "Error (WSAEWOULDBLOCK): operation would block\n"},
    {10036, EINPROGRESS, "Error (WSAEINPROGRESS): operation now in progress\n"},
    {10037, EALREADY, "Error (WSAEALREADY): operation already in progress\n"},
    {10038, ENOTSOCK, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
    {10039, EDESTADDRREQ, "Error (WSAEDESTADDRREQ): destination address required\n"},
    {10040, EMSGSIZE, "Error (WSAEMSGSIZE): message too long\n"},
    {10041, EPROTOTYPE, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
    {10042, ENOPROTOOPT, "Error (WSAENOPROTOOPT): bad protocol option\n"},
    {10043, EPROTONOSUPPORT, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
    {10045, EOPNOTSUPP, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
    {10060, ETIMEDOUT, "Error (WSAETIMEDOUT): Connection timed out.\n"},
    {10061, ECONNREFUSED, "Error (WSAECONNREFUSED): Connection refused.\n"},
};

int MakeSocket(int32_t kind) {
    return kind == SOCKET_KIND_UDP ? ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP) : ::socket(AF_INET, SOCK_STREAM, 0);
}

bool SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Waits until the socket can take more bytes, up to the time left; false when it cannot.
bool WaitWritable(int fd, int32_t milliseconds) {
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, milliseconds) == 1 && (p.revents & POLLOUT) != 0 && (p.revents & POLLERR) == 0;
}

}  // namespace KW_LOCAL
}  // namespace

zuSocket::zuSocket(int32_t kind) : m_Kind(kind), m_Serial(KW_LOCAL::g_NextSerial++) { KW_LOCAL::LiveSockets()[this] = m_Serial; }

zuSocket::zuSocket(int fd, int32_t kind, bool withBlock) : zuSocket(kind) {
    m_Socket = fd;
    if (withBlock) m_Receive.resize(CLIENT_RECEIVE_BLOCK);
}

zuSocket::~zuSocket() {
    KW_LOCAL::LiveSockets().erase(this);
    Close();
    if (m_BroadcastSocket >= 0) ::close(m_BroadcastSocket);
    delete m_pReplyBuffer;
}

bool zuSocket::Alive(const zuSocket* socket, uint64_t serial) {
    auto found = KW_LOCAL::LiveSockets().find(socket);
    return found != KW_LOCAL::LiveSockets().end() && found->second == serial;
}

void zuSocket::Startup() { g_SocketStarted = true; }

int32_t zuSocket::LastError() {
    const int e = errno;
    for (const KW_LOCAL::ErrorText& t : KW_LOCAL::kErrorTexts)
        if (t.errnoValue == e) return t.code;
    return e;
}

void zuSocket::ReportError() {
    const int e = errno;
    for (const KW_LOCAL::ErrorText& t : KW_LOCAL::kErrorTexts) {
        if (t.errnoValue == e) {
            g_pMainConsole->Output("%s", t.text);
            return;
        }
    }
}

int32_t zuSocket::Create() {
    if (m_Socket < 0) {
        if (m_Kind != SOCKET_KIND_TCP && m_Kind != SOCKET_KIND_UDP) return -1;
        m_Socket = KW_LOCAL::MakeSocket(m_Kind);
        if (m_Socket < 0) {
            g_pMainConsole->Output("Error: Can't create socket\n");
            return -1;
        }
        if (m_Kind == SOCKET_KIND_TCP) {
            const int on = 1;
            if (::setsockopt(m_Socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
                const int32_t error = LastError();
                g_pMainConsole->Output("Error (0x%8x): Could not set socket option\n", error);
                return error;
            }
            const linger off{0, 0};
            if (::setsockopt(m_Socket, SOL_SOCKET, SO_LINGER, &off, sizeof off) != 0)
                g_pMainConsole->Output("Error (0x%08x): Could not set socket option\n", LastError());
        }
    }
    if (!KW_LOCAL::SetNonBlocking(m_Socket)) g_pMainConsole->Output("Error: Can't put socket into ASYNC mode\n");
    return SetTimeouts(m_ReceiveTimeout, m_SendTimeout);
}

int32_t zuSocket::OpenSocket() {
    if (m_Socket >= 0) return 0;
    m_Socket = KW_LOCAL::MakeSocket(m_Kind == SOCKET_KIND_UDP ? SOCKET_KIND_UDP : SOCKET_KIND_TCP);
    if (m_Socket < 0) return -1;
    KW_LOCAL::SetNonBlocking(m_Socket);
    return 0;
}

int32_t zuSocket::SetTimeouts(int32_t receiveMs, int32_t sendMs) {
    m_ReceiveTimeout = receiveMs;
    m_SendTimeout = sendMs;
    if (m_Socket < 0) return 0;
    auto apply = [this](int option, int32_t ms) {
        const int32_t clamped = ms < 0 ? 0 : ms;
        const timeval tv{clamped / 1000, (clamped % 1000) * 1000};
        return ::setsockopt(m_Socket, SOL_SOCKET, option, &tv, sizeof tv);
    };
    int result = apply(SO_RCVTIMEO, receiveMs);
    if (result == 0) result = apply(SO_SNDTIMEO, sendMs);
    return result;
}

int32_t zuSocket::Bind(int32_t port, uint32_t hostAddress) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(hostAddress);
    const int result = ::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (result != 0) g_pMainConsole->Output("Error (0x%8x): Can't bind port\n", LastError());
    return result;
}

int32_t zuSocket::Listen(int32_t backlog) {
    const int result = ::listen(m_Socket, backlog);
    if (result != 0) g_pMainConsole->Output("Error: Can't listen to socket\n");
    return result;
}

int zuSocket::Accept(sockaddr_in* peer) {
    socklen_t length = sizeof *peer;
    const int fd = ::accept(m_Socket, reinterpret_cast<sockaddr*>(peer), &length);
    if (fd < 0) {
        ReportError();
        return -1;
    }
    KW_LOCAL::SetNonBlocking(fd);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

int32_t zuSocket::Available() const {
    int count = 0;
    if (m_Socket < 0 || ::ioctl(m_Socket, FIONREAD, &count) != 0) return 0;
    return count;
}

int32_t zuSocket::Receive(void* block, int32_t size) {
    if (m_Socket < 0) return -1;
    return static_cast<int32_t>(::recv(m_Socket, block, static_cast<size_t>(size), 0));
}

int32_t zuSocket::ReceiveFrom(void* block, int32_t size, char* addressText, int32_t* port) {
    if (m_Socket < 0) return -1;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const auto got = ::recvfrom(m_Socket, block, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (got >= 0) {
        ::inet_ntop(AF_INET, &from.sin_addr, addressText, 16);
        *port = ntohs(from.sin_port);
    }
    return static_cast<int32_t>(got);
}

int32_t zuSocket::Send(const void* data, int32_t length) {
    if (m_Socket < 0 || length < 0) return -1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    int32_t sent = 0;
    const auto start = std::chrono::steady_clock::now();
    while (sent < length) {
        const auto n = ::send(m_Socket, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        // Full: the rest goes out within the send time-out or not at all.
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const int64_t left = m_SendTimeout - waited.count();
        if (left <= 0 || !KW_LOCAL::WaitWritable(m_Socket, static_cast<int32_t>(left))) return -1;
    }
    return sent;
}

int32_t zuSocket::Close() {
    if (m_Socket < 0) return -1;
    ::shutdown(m_Socket, SHUT_RDWR);
    ::close(m_Socket);
    m_Socket = -1;
    return 0;
}

void zuSocket::SetAddress(const in_addr& address) { ::inet_ntop(AF_INET, &address, m_Address, sizeof m_Address); }
