// One IPv4 socket and the state the packet protocol, the socket table, reliable UDP and the
// remote debugger's link keep per connection. No read waits, and sends never raise SIGPIPE. A
// connection that a blocking connect made is in blocking mode: a send on it waits up to its
// send time-out for the system to take the bytes. On any other a send takes what the system
// cannot take at once and hands it on, in order, on later frames. Main thread only (the
// debugger's keep-alive thread may serve the debugger's own server while the main thread blocks
// in a dialog).
#pragma once
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class IBuffer;
class zuServer;

constexpr int32_t SOCKET_KIND_TCP = 0;
constexpr int32_t SOCKET_KIND_UDP = 1;
constexpr int32_t SOCKET_KIND_BLUETOOTH = 2;

// Login states of a server's client.
constexpr int32_t LOGIN_GREETED = 1;
constexpr int32_t LOGIN_CONNECTED = 2;
constexpr int32_t LOGIN_CLOSED = 3;

// The receive block of a socket made by a script, and of a client accepted by a server.
constexpr int32_t SOCKET_RECEIVE_BLOCK = 65536;
constexpr int32_t CLIENT_RECEIVE_BLOCK = 4096;
// The grow buffer debugger clients and a UDP server's main socket reply through.
constexpr int32_t SOCKET_REPLY_BUFFER = 131072;
// The largest packet a header may announce; a bigger one closes its connection.
constexpr uint32_t PACKET_SIZE_LIMIT = 64u * 1024u * 1024u;
// The most bytes a connection holds that sends took and the system has not yet taken: a send
// that would add to bytes already waiting past this is refused whole.
constexpr size_t SEND_QUEUE_LIMIT = 64u * 1024u * 1024u;
// The most such bytes all the game's sockets hold together, those of connections destroyed
// while still sending included (a debugger's link keeps to its own bound alone): a send whose
// bytes left waiting would take them past this is refused whole, once destroyed connections, the
// longest closing first, have been shut to make room for it.
constexpr size_t SEND_QUEUE_TOTAL_LIMIT = 256u * 1024u * 1024u;
// The most connections destroyed with bytes still waiting that go on sending them; one more
// shuts the longest closing.
constexpr size_t CLOSING_CONNECTION_LIMIT = 64;

// Module state.
extern bool g_SocketStarted;
extern bool g_NonBlockingConnect;       // network_set_config setting 1
extern int32_t g_ConnectTimeoutMs;      // network_set_config setting 0
extern int32_t g_LastConnectResult;     // of the last connect or resolution

// Bytes that sends took and the system has not yet taken, in order: a piece for each send, so
// that taking more never moves what already waits. The bytes of every queue that counts (all
// but a debugger link's) are counted together, wherever the queue moves.
class SendQueue {
public:
    SendQueue() = default;
    SendQueue(SendQueue&& other) noexcept;
    SendQueue& operator=(SendQueue&& other) noexcept;
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;
    ~SendQueue() { Clear(); }

    size_t Size() const { return m_Bytes; }
    void Append(const uint8_t* data, size_t length);
    // Hands the system what it takes now, without waiting: the bytes it took, or -1 when the
    // connection failed (what waited is dropped).
    int64_t WriteTo(int fd);
    void Clear();
    // Whether the queue's bytes count in CountedBytes (they do unless told otherwise).
    void SetCounted(bool counted);
    bool Counted() const { return m_Counted; }
    // The bytes all the queues that count hold.
    static size_t CountedBytes();

private:
    // Adds `bytes` to the count (takes them off, negative) when the queue counts.
    void Count(int64_t bytes);
    std::deque<std::vector<uint8_t>> m_Pieces;
    size_t m_FrontSent = 0;  // bytes of the first piece already taken
    size_t m_Bytes = 0;
    bool m_Counted = true;
};

// What reading a socket came to.
enum class SocketRead {
    Nothing,  // no bytes were waiting: a client the server found readable has gone
    Read,     // something was read and handed on
    Broken,   // the connection was closed: a header announced more than the limit
    Gone,     // the socket or its server was destroyed while its data was handed on
};

class zuSocket {
public:
    explicit zuSocket(int32_t kind);
    // Around a socket a server accepted; with the 4,096-byte receive block when asked.
    zuSocket(int fd, int32_t kind, bool withBlock);
    ~zuSocket();
    zuSocket(const zuSocket&) = delete;
    zuSocket& operator=(const zuSocket&) = delete;

    // Serial numbers tell a live object from a later one made at the same address.
    uint64_t Serial() const { return m_Serial; }
    static bool Alive(const zuSocket* socket, uint64_t serial);

    // --- the system side -----------------------------------------------------------------
    static void Startup();
    // Logs the text of the calling thread's last socket error (nothing for other codes).
    static void ReportError();
    // The last socket error of the calling thread under its Winsock-style number.
    static int32_t LastError();
    int32_t Create();
    int32_t OpenSocket();
    // Puts the system socket in blocking mode or takes it out; false when that failed.
    bool SetBlocking(bool blocking);
    int32_t SetTimeouts(int32_t receiveMs, int32_t sendMs);
    // Binds to the port on one local address (host byte order), every address by default.
    int32_t Bind(int32_t port, uint32_t hostAddress = INADDR_ANY);
    int32_t Listen(int32_t backlog);
    int Accept(sockaddr_in* peer);
    int32_t Available() const;
    int32_t Receive(void* block, int32_t size);
    int32_t ReceiveFrom(void* block, int32_t size, char* addressText, int32_t* port);
    // Answers the length once every byte is taken: on a TCP connection the bytes the system
    // cannot take now (on a blocking connection: within its send time-out) wait, after those
    // already waiting, for FlushQueued on later frames. -1 when the connection failed, and -1
    // with nothing sent when bytes already wait and these would take them past SEND_QUEUE_LIMIT,
    // or when the bytes it would leave waiting would take those of all the game's sockets past
    // SEND_QUEUE_TOTAL_LIMIT: a send the system surely takes at once goes through however many
    // bytes other sockets hold. A refusal sets m_SendRefused and logs a line naming the peer,
    // unless one was logged since the last send that went through. A datagram goes at once or
    // not at all.
    int32_t Send(const void* data, int32_t length);
    // The bytes sends took that the system has not yet taken.
    size_t Queued() const { return m_Queue.Size(); }
    // Hands the system what it takes now of the waiting bytes, without waiting; false when the
    // connection failed (what waited is dropped).
    bool FlushQueued();
    // Closes the socket; bytes still waiting to be sent are dropped.
    int32_t Close();
    // Closes the socket as Close does, but bytes still waiting to be sent go on being handed to
    // the system on later frames (Socket_ServeClosing) before the connection is shut.
    void CloseAfterSending();
    // Null when nothing resolves.
    static bool ResolveAddress(const char* host, in_addr* address);
    // A new "%d.%d.%d.%d" text (memory manager) or null.
    static char* ResolveToText(const char* host);
    int32_t Connect(const char* host, int32_t port);
    int32_t Broadcast(int32_t port, const void* data, int32_t length);
    int32_t SendToAddress(const char* host, int32_t port, const void* data, int32_t length);

    // --- packets -------------------------------------------------------------------------
    int32_t SendPacket(const void* data, int32_t length);
    int32_t SendTo(const char* host, int32_t port, const void* data, int32_t length, bool framed);
    // Reads what waits and hands on every complete packet: to the server's dispatch when one is
    // given, else as a data event. A framed packet goes whole and alone; anything else that
    // arrived goes as one raw piece. A raw connection whose peer has closed hands on what it
    // still holds.
    SocketRead ReadPackets(zuServer* server);
    // Reads what waits, up to the limit, into the receive block at the offset.
    int32_t ReadAvailable(int32_t limit, int32_t offset = 0);
    // Gathers up to the limit bytes at the start of the receive block, serving the servers of
    // the socket table while it waits; the bytes gathered.
    int32_t ReadWithTimeout(int32_t milliseconds, int32_t limit);
    // True when the peer has closed its side.
    bool PeerClosed() const;
    // Reads the datagrams waiting on a script's UDP socket; false when the socket went in an
    // event.
    bool ReadDatagrams();
    // Raises the data event with a copy of the packet; false when the socket went meanwhile.
    bool DeliverPacket(int32_t size, const uint8_t* data);
    int32_t ConnectFramed(const char* host, int32_t port);
    int32_t Handshake();
    // Finishes a non-blocking connect and drives its greeting; false when the socket went in
    // an event.
    bool PollConnect();

    // Fields.
    int m_Socket = -1;
    int m_BroadcastSocket = -1;
    int32_t m_Kind;
    int32_t m_LoginState = 0;
    bool m_Debugger = false;
    bool m_Connecting = false;
    bool m_GreetAfterConnect = false;
    bool m_Handshaking = false;
    bool m_Reliable = false;
    bool m_Raw = false;  // a raw server's client or a raw connect: no bytes are held for a header
    int32_t m_HandshakeStep = 0;
    uint64_t m_HandshakeStart = 0;
    uint64_t m_ConnectStart = 0;
    IBuffer* m_pReplyBuffer = nullptr;
    std::vector<uint8_t> m_Receive;   // the receive block (empty: none)
    std::vector<uint8_t> m_SendBlock;
    std::vector<uint8_t> m_Delivery;
    int32_t m_Slot = -1;
    char m_Address[16] = {};
    int32_t m_Port = 0;
    int32_t m_ReceiveTimeout = 120;
    int32_t m_SendTimeout = 120;
    int32_t m_ExpectedSize = 0;  // 0 no packet begun, above 0 the bytes of a framed packet begun
    int32_t m_ReadOffset = 0;    // where the held bytes begin in the receive block
    int32_t m_BytesHeld = 0;
    bool m_Blocking = false;     // a blocking connect made the connection: sends may wait
    bool m_SendRefused = false;  // a send was refused since the waiting bytes last ran out
    bool m_RefusalLogged = false;  // a refusal was logged since the last send that went through

private:
    enum class Cut { Complete, Incomplete, Oversize };
    // Hands the first `size` held bytes on as one packet; false when the socket or its server
    // went meanwhile, or the server dropped the client.
    bool HandOnFront(zuServer* server, int32_t size);
    // The size of the packet at the front of the held bytes.
    Cut CutPacket(const zuServer* server, int32_t* size);
    void CompactReceive();
    // Header and data in the send block; the packet's size.
    int32_t Frame(const void* data, int32_t length);
    uint64_t m_Serial;
    void SetAddress(const in_addr& address);
    SendQueue m_Queue;
};

// Connections closed while bytes were still waiting to be sent: each frame hands the system what
// it takes of them, without waiting, and shuts a connection once its bytes are gone, its peer has
// gone, or its peer has taken nothing for a minute (logged). At most CLOSING_CONNECTION_LIMIT go
// on at once, and their bytes count in the game's total (both bounds shut the longest closing,
// logged).
void Socket_ServeClosing();
// Shuts every such connection at once (at shutdown); what still waited is dropped.
void Socket_DropClosing();

// The microsecond clock of the socket layer (the game's clock; tests put their own here).
extern uint64_t (*g_NetworkClock)();
// A hex dump of the bytes to the main log, for -networkdebug.
void Network_HexDump(const uint8_t* data, int32_t length);
