// The client's side of the greeting: the blocking exchange of network_connect, and the
// non-blocking connect with its greeting driven one step per frame.
#include <poll.h>
#include <sys/socket.h>

#include <cstring>

#include "core/Console.h"
#include "net/Greeting.h"
#include "net/Socket.h"
#include "net/SocketTable.h"

namespace {
namespace KW_LOCAL {

// Carries out the client's half of a three-part exchange: the server's greeting comes in, a fixed
// reply goes out, and an acknowledgement completes the connection. ConnectFramed does this in one
// blocking call, or only marks it as due when connects are non-blocking. In that case PollConnect,
// called repeatedly, first waits for the TCP connection, then advances Handshake one step per
// call, and posts a single connect event with the outcome.
constexpr int32_t kGreetingWaitMs = 5000;

// Writes the four 32-bit words at offsets 0, 4, 8 and 12, so the reply is 16 bytes long.
int32_t SendReply(zuSocket* socket) {
    uint8_t reply[GREETING_REPLY_SIZE];
    for (int k = 0; k < 4; ++k) Wire_Put32(reply + 4 * k, GREETING_REPLY[k]);
    return socket->Send(reply, GREETING_REPLY_SIZE);
}

// The connect time-out in microseconds; a negative one is no time at all.
uint64_t ConnectLimit() { return static_cast<uint64_t>(g_ConnectTimeoutMs < 0 ? 0 : g_ConnectTimeoutMs) * 1000u; }

// The length and the final zero are tested before strcmp, which therefore stops inside the
// received bytes. A short or timed-out read fails on its size.
bool IsGreeting(const uint8_t* bytes, int32_t size) {
    return size == GREETING_SIZE && bytes[GREETING_SIZE - 1] == 0 &&
           std::strcmp(reinterpret_cast<const char*>(bytes), GREETING_TEXT) == 0;
}

}  // namespace KW_LOCAL
}  // namespace

int32_t zuSocket::ConnectFramed(const char* host, int32_t port) {
    using namespace KW_LOCAL;
    const int32_t result = Connect(host, port);
    if (result != 0) return result;
    if (g_NonBlockingConnect) {
        // Set after Connect has returned, because Connect clears this flag at its start.
        m_GreetAfterConnect = true;
        return 0;
    }
    // An empty block is sized before the next statement, where data() may be evaluated ahead of
    // the read; growing the vector inside the read would leave that pointer stale.
    if (m_Receive.empty()) m_Receive.resize(SOCKET_RECEIVE_BLOCK);
    if (!IsGreeting(m_Receive.data(), ReadWithTimeout(kGreetingWaitMs, GREETING_SIZE))) {
        Close();
        return -1;
    }
    SendReply(this);
    // Only the acknowledgement is taken: what the server sends next stays for the reader.
    if (ReadWithTimeout(kGreetingWaitMs, GREETING_ACK_SIZE) == GREETING_ACK_SIZE &&
        Wire_StartsWith(m_Receive.data(), GREETING_ACK_SIZE, GREETING_ACK, 3)) {
        g_pMainConsole->Output("Socket Connected.\n");
        return 0;
    }
    Close();
    return -1;
}

// Returns 0 when the exchange failed and the socket was closed, 1 to be called again, and 2 when
// the connection is ready. The step goes from 0 to 1 to 3, and neither wait blocks.
int32_t zuSocket::Handshake() {
    const uint64_t now = g_NetworkClock();
    // Both sides are in microseconds, so a limit of 3000 ms allows 3,000,000. Step 0 ignores the
    // result, since it is the one that starts the clock.
    const bool expired = now - m_HandshakeStart > KW_LOCAL::ConnectLimit();
    if (m_HandshakeStep == 0) {
        m_HandshakeStart = now;
        g_pMainConsole->Output("handshake start %lld\n", static_cast<long long>(now));
        m_HandshakeStep = 1;
        return 1;
    }
    if (m_Receive.size() < static_cast<size_t>(GREETING_SIZE)) m_Receive.resize(SOCKET_RECEIVE_BLOCK);
    const int32_t waiting = Available();
    if (m_HandshakeStep == 1) {
        g_pMainConsole->Output("handshake wait1 peek %d\n", waiting);
        if (expired && waiting == 0) {
            g_pMainConsole->Output("handshake wait1 time_expired %lld %lld\n", static_cast<long long>(m_HandshakeStart),
                                   static_cast<long long>(now));
            Close();
            return 0;
        }
        // A peer that hung up (a full server's refusal) will send nothing more.
        if (!expired && waiting < GREETING_SIZE && !PeerClosed()) {
            g_pMainConsole->Output("handshake wait1 %d < %d\n", waiting, GREETING_SIZE);
            return 1;
        }
        // Exactly one greeting must be waiting. Fewer bytes get here after expiry or a hang-up,
        // and more are refused as well.
        if (waiting != GREETING_SIZE) {
            Close();
            return 0;
        }
        const int32_t got = Receive(m_Receive.data(), GREETING_SIZE);
        g_pMainConsole->Output("handshake wait1 read %d\n", got);
        if (!KW_LOCAL::IsGreeting(m_Receive.data(), got)) {
            Close();
            return 0;
        }
        KW_LOCAL::SendReply(this);
        // The clock restarts, so the acknowledgement gets the full limit however long the greeting
        // took.
        m_HandshakeStart = now;
        m_HandshakeStep = 3;
        return 1;
    }
    g_pMainConsole->Output("handshake wait2 peek %d\n", waiting);
    if (waiting >= GREETING_ACK_SIZE) {
        // Only the acknowledgement is taken: data that follows it stays for the reader.
        const int32_t got = Receive(m_Receive.data(), GREETING_ACK_SIZE);
        if (got == GREETING_ACK_SIZE && Wire_StartsWith(m_Receive.data(), got, GREETING_ACK, 3)) {
            g_pMainConsole->Output("Socket Connected.\n");
            return 2;
        }
        Close();
        return 0;
    }
    // Tested after the acknowledgement, so one that has already arrived still counts even if time
    // ran out or the peer closed.
    if (expired || PeerClosed()) {
        Close();
        return 0;
    }
    return 1;
}

// Returns false when the socket did not survive its connect event, and the caller must then not
// touch it. The serial is taken first so that Alive can tell.
bool zuSocket::PollConnect() {
    const uint64_t serial = m_Serial;
    if (m_Connecting) {
        pollfd p{m_Socket, POLLOUT, 0};
        // A zero time-out makes this a glance that never holds up the frame. Errors count as ready
        // too, and SO_ERROR then separates success from refusal.
        const bool ready = m_Socket >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
        int pending = 0;
        socklen_t length = sizeof pending;
        if (ready && ::getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) pending = -1;
        if (ready && pending == 0) {
            m_Connecting = false;
            m_ConnectStart = 0;
            if (m_GreetAfterConnect) {
                // No event is posted yet: control falls through to the handshake below, whose step
                // 0 runs in this same call.
                m_GreetAfterConnect = false;
                m_HandshakeStep = 0;
                m_Handshaking = true;
            } else {
                Network_PostConnectResultEvent(m_Slot, true);
                return Alive(this, serial);
            }
        } else if (ready || m_Socket < 0 ||
                   g_NetworkClock() - m_ConnectStart > KW_LOCAL::ConnectLimit()) {
            // Refused, unreachable or timed out.
            m_Connecting = false;
            m_GreetAfterConnect = false;
            Close();
            Network_PostConnectResultEvent(m_Slot, false);
            return Alive(this, serial);
        }
    }
    if (m_Handshaking) {
        const int32_t step = Handshake();
        if (step == 0) {
            m_Connecting = false;
            m_Handshaking = false;
            Close();
            Network_PostConnectResultEvent(m_Slot, false);
            return Alive(this, serial);
        }
        if (step == 2) {
            // Cleared before the event, so a later call does not run the handshake again or report
            // the connection twice.
            m_Handshaking = false;
            Network_PostConnectResultEvent(m_Slot, true);
            return Alive(this, serial);
        }
    }
    return true;
}
