// The system side of a socket: creation with its options, binding, listening, accepting,
// receiving, sending and closing, with the socket errors logged under their Winsock names.
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sock_diag.h>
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
#include <vector>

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

// What a UDP socket asks the system to hold of datagrams that arrived and were not read yet.
// Sockets are read once a frame: at the system's default (about 200 KB, a few hundred small
// datagrams) a busy socket loses datagrams between two frames, and a reliable peer then waits
// 3 s to send each again. The system may grant less (Linux: net.core.rmem_max); what it grants
// is kept.
constexpr int kDatagramReceiveBuffer = 8 * 1024 * 1024;

int MakeSocket(int32_t kind) {
    if (kind != SOCKET_KIND_UDP) return ::socket(AF_INET, SOCK_STREAM, 0);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kDatagramReceiveBuffer, sizeof kDatagramReceiveBuffer);
    return fd;
}

bool SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Waits until the socket can take more bytes, up to the time given; false when it cannot.
bool WaitWritable(int fd, int64_t microseconds) {
    pollfd p{fd, POLLOUT, 0};
    const int milliseconds = static_cast<int>((microseconds + 999) / 1000);
    return ::poll(&p, 1, milliseconds) == 1 && (p.revents & POLLOUT) != 0 && (p.revents & POLLERR) == 0;
}

// Hands the system as much of the bytes as it takes now; -1 when the connection failed.
int64_t WriteNow(int fd, const uint8_t* bytes, size_t length) {
    size_t sent = 0;
    while (sent < length) {
        const auto n = ::send(fd, bytes + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return -1;
    }
    return static_cast<int64_t>(sent);
}

// A connection closed with bytes still to send, and what it still has to send.
struct Closing {
    int fd;
    SendQueue bytes;
    uint64_t lastProgress;  // when the peer last took something
    char address[16];
    int32_t port;
};
std::vector<Closing>& ClosingConnections() {
    static std::vector<Closing> closing;
    return closing;
}

// How long a closed connection may go on without its peer taking anything.
constexpr uint64_t kClosingPatience = 60u * 1000000u;

// The bytes of the send queues that count, together.
size_t g_CountedBytes = 0;

void Shut(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// Shuts the closing connection at that place of the list, telling why its bytes go unsent.
void ShutClosing(size_t k, const char* why) {
    std::vector<Closing>& all = ClosingConnections();
    const Closing& c = all[k];
    g_pMainConsole->Output("Closing %s:%d with %zu bytes unsent: %s\n", c.address, c.port, c.bytes.Size(), why);
    Shut(c.fd);
    all.erase(all.begin() + static_cast<std::ptrdiff_t>(k));
}

// Whether the system surely takes `length` bytes at once: it takes bytes while what it holds of
// the connection's sends, its own bookkeeping counted in, stays under the connection's send
// buffer. Counting each byte twice, and a segment's bookkeeping on top, keeps to what it takes
// however the bytes are cut into segments. False when the system does not tell.
bool SystemTakesAtOnce(int fd, size_t length) {
    uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t size = sizeof memory;
    if (::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, memory, &size) != 0 ||
        size < sizeof(uint32_t) * (SK_MEMINFO_WMEM_QUEUED + 1))
        return false;
    constexpr size_t kSegmentBookkeeping = 4096;
    const size_t buffer = memory[SK_MEMINFO_SNDBUF];
    const size_t held = memory[SK_MEMINFO_WMEM_QUEUED];
    if (held >= buffer) return false;
    const size_t room = buffer - held;
    return room > kSegmentBookkeeping && length <= (room - kSegmentBookkeeping) / 2;
}

// Whether a send of `length` bytes on the connection may go on: the bytes it would leave waiting
// (all of them when `waiting` bytes already wait, else what the system does not take at once)
// must fit in the game's total. Closing connections are shut, the longest closing first, when
// that makes room.
bool RoomToSend(int fd, size_t waiting, size_t length) {
    const size_t counted = SendQueue::CountedBytes();
    if (counted <= SEND_QUEUE_TOTAL_LIMIT && length <= SEND_QUEUE_TOTAL_LIMIT - counted) return true;
    if (waiting == 0 && SystemTakesAtOnce(fd, length)) return true;
    std::vector<Closing>& all = ClosingConnections();
    size_t closing = 0;
    for (const Closing& c : all)
        if (c.bytes.Counted()) closing += c.bytes.Size();
    const size_t live = counted - closing;
    if (length > SEND_QUEUE_TOTAL_LIMIT || live > SEND_QUEUE_TOTAL_LIMIT - length) return false;
    while (SendQueue::CountedBytes() > SEND_QUEUE_TOTAL_LIMIT - length && !all.empty())
        ShutClosing(0, "the game's sockets hold too many bytes waiting to be sent");
    return true;
}

// The address and port of the connection's peer as the system knows them; the socket's own
// record of them when the system cannot tell (a server's client records the server's port).
void PeerOf(const zuSocket& socket, char address[16], int32_t* port) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (socket.m_Socket >= 0 && ::getpeername(socket.m_Socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
        peer.sin_family == AF_INET && ::inet_ntop(AF_INET, &peer.sin_addr, address, 16) != nullptr) {
        *port = ntohs(peer.sin_port);
        return;
    }
    std::memcpy(address, socket.m_Address, 16);
    *port = socket.m_Port;
}

// Why a send is refused: the socket's own bytes waiting, or those of all the game's sockets.
enum class Refusal { OwnBound, TotalBound };

// Refuses a send: logs why, naming the peer, unless a refusal was logged since the last send to
// the socket that went through.
int32_t Refuse(zuSocket& socket, Refusal why, size_t bytes) {
    socket.m_SendRefused = true;
    if (socket.m_RefusalLogged) return -1;
    socket.m_RefusalLogged = true;
    char address[16];
    int32_t port = 0;
    PeerOf(socket, address, &port);
    if (why == Refusal::OwnBound)
        g_pMainConsole->Output("Send to %s:%d refused: %zu bytes are still waiting to be sent\n", address, port, bytes);
    else
        g_pMainConsole->Output("Send to %s:%d refused: the game's sockets hold %zu bytes waiting to be sent\n", address,
                               port, bytes);
    return -1;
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
    return static_cast<int32_t>(::recv(m_Socket, block, static_cast<size_t>(size), MSG_DONTWAIT));
}

int32_t zuSocket::ReceiveFrom(void* block, int32_t size, char* addressText, int32_t* port) {
    if (m_Socket < 0) return -1;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const auto got =
        ::recvfrom(m_Socket, block, static_cast<size_t>(size), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
    if (got >= 0) {
        ::inet_ntop(AF_INET, &from.sin_addr, addressText, 16);
        *port = ntohs(from.sin_port);
    }
    return static_cast<int32_t>(got);
}

int32_t zuSocket::Send(const void* data, int32_t length) {
    using namespace KW_LOCAL;
    if (m_Socket < 0 || length < 0) return -1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (m_Kind == SOCKET_KIND_UDP) {
        const auto n = ::send(m_Socket, bytes, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        return n < 0 ? -1 : static_cast<int32_t>(n);
    }
    if (!FlushQueued()) return -1;
    m_Queue.SetCounted(!m_Debugger);
    const size_t waiting = Queued();
    if (waiting > 0 && waiting + static_cast<size_t>(length) > SEND_QUEUE_LIMIT)
        return Refuse(*this, Refusal::OwnBound, waiting);
    if (!m_Debugger && !RoomToSend(m_Socket, waiting, static_cast<size_t>(length)))
        return Refuse(*this, Refusal::TotalBound, SendQueue::CountedBytes());
    // Whatever waits goes first; a blocking connection waits for room up to its send time-out.
    const auto start = std::chrono::steady_clock::now();
    const int64_t patience = m_Blocking && m_SendTimeout > 0 ? static_cast<int64_t>(m_SendTimeout) * 1000 : 0;
    size_t sent = 0;
    for (;;) {
        if (Queued() == 0 && sent < static_cast<size_t>(length)) {
            const int64_t n = WriteNow(m_Socket, bytes + sent, static_cast<size_t>(length) - sent);
            if (n < 0) return -1;
            sent += static_cast<size_t>(n);
        }
        if (sent == static_cast<size_t>(length)) break;
        const int64_t waited =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        if (waited >= patience || !WaitWritable(m_Socket, patience - waited)) break;
        if (!FlushQueued()) return -1;
    }
    m_Queue.Append(bytes + sent, static_cast<size_t>(length) - sent);
    // The send went through: a later refusal is logged again.
    m_RefusalLogged = false;
    return length;
}

bool zuSocket::FlushQueued() {
    if (Queued() == 0) return true;
    if (m_Queue.WriteTo(m_Socket) < 0) return false;
    if (Queued() == 0) m_SendRefused = false;
    return true;
}

SendQueue::SendQueue(SendQueue&& other) noexcept
    : m_Pieces(std::move(other.m_Pieces)), m_FrontSent(other.m_FrontSent), m_Bytes(other.m_Bytes),
      m_Counted(other.m_Counted) {
    other.m_Pieces.clear();
    other.m_FrontSent = 0;
    other.m_Bytes = 0;
}

SendQueue& SendQueue::operator=(SendQueue&& other) noexcept {
    if (this == &other) return *this;
    Clear();
    m_Pieces = std::move(other.m_Pieces);
    m_FrontSent = other.m_FrontSent;
    m_Bytes = other.m_Bytes;
    m_Counted = other.m_Counted;
    other.m_Pieces.clear();
    other.m_FrontSent = 0;
    other.m_Bytes = 0;
    return *this;
}

size_t SendQueue::CountedBytes() { return KW_LOCAL::g_CountedBytes; }

void SendQueue::Count(int64_t bytes) {
    if (m_Counted) KW_LOCAL::g_CountedBytes += static_cast<size_t>(bytes);
}

void SendQueue::SetCounted(bool counted) {
    if (counted == m_Counted) return;
    if (m_Counted) Count(-static_cast<int64_t>(m_Bytes));
    m_Counted = counted;
    Count(static_cast<int64_t>(m_Bytes));
}

void SendQueue::Append(const uint8_t* data, size_t length) {
    if (length == 0) return;
    m_Pieces.emplace_back(data, data + length);
    m_Bytes += length;
    Count(static_cast<int64_t>(length));
}

int64_t SendQueue::WriteTo(int fd) {
    int64_t taken = 0;
    while (!m_Pieces.empty()) {
        const std::vector<uint8_t>& front = m_Pieces.front();
        const int64_t n = KW_LOCAL::WriteNow(fd, front.data() + m_FrontSent, front.size() - m_FrontSent);
        if (n < 0) {
            Clear();
            return -1;
        }
        taken += n;
        m_Bytes -= static_cast<size_t>(n);
        Count(-n);
        m_FrontSent += static_cast<size_t>(n);
        if (m_FrontSent < front.size()) break;
        m_Pieces.pop_front();
        m_FrontSent = 0;
    }
    return taken;
}

void SendQueue::Clear() {
    Count(-static_cast<int64_t>(m_Bytes));
    m_Pieces.clear();
    m_FrontSent = 0;
    m_Bytes = 0;
}

bool zuSocket::SetBlocking(bool blocking) {
    const int flags = ::fcntl(m_Socket, F_GETFL, 0);
    if (flags < 0 || ::fcntl(m_Socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) != 0) return false;
    m_Blocking = blocking;
    return true;
}

int32_t zuSocket::Close() {
    m_Queue.Clear();
    m_SendRefused = false;
    m_RefusalLogged = false;
    m_Blocking = false;
    if (m_Socket < 0) return -1;
    KW_LOCAL::Shut(m_Socket);
    m_Socket = -1;
    return 0;
}

void zuSocket::CloseAfterSending() {
    using namespace KW_LOCAL;
    if (m_Socket < 0 || Queued() == 0 || !FlushQueued() || Queued() == 0) {
        Close();
        return;
    }
    if (ClosingConnections().size() >= CLOSING_CONNECTION_LIMIT)
        ShutClosing(0, "too many destroyed connections are still finishing their sends");
    Closing closing{m_Socket, std::move(m_Queue), g_NetworkClock(), {}, m_Port};
    std::memcpy(closing.address, m_Address, sizeof closing.address);
    ClosingConnections().push_back(std::move(closing));
    m_Socket = -1;
    Close();
}

void Socket_ServeClosing() {
    using namespace KW_LOCAL;
    std::vector<Closing>& all = ClosingConnections();
    const uint64_t now = g_NetworkClock();
    for (size_t k = 0; k < all.size();) {
        Closing& c = all[k];
        // What the peer sends meanwhile is read and thrown away: bytes left unread when the
        // socket is closed would reset the connection under the last bytes on their way.
        static uint8_t discard[16384];
        for (int pass = 0; pass < 16 && ::recv(c.fd, discard, sizeof discard, MSG_DONTWAIT) > 0; ++pass) {
        }
        const int64_t n = c.bytes.WriteTo(c.fd);
        if (n > 0) c.lastProgress = now;
        if (n < 0 || c.bytes.Size() == 0) {
            Shut(c.fd);
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(k));
        } else if (now - c.lastProgress > kClosingPatience) {
            ShutClosing(k, "its peer has taken nothing for a minute");
        } else {
            ++k;
        }
    }
}

void Socket_DropClosing() {
    for (const KW_LOCAL::Closing& c : KW_LOCAL::ClosingConnections()) KW_LOCAL::Shut(c.fd);
    KW_LOCAL::ClosingConnections().clear();
}

void zuSocket::SetAddress(const in_addr& address) { ::inet_ntop(AF_INET, &address, m_Address, sizeof m_Address); }
