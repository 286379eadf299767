// The listening server: accepts, refuses, greets and reads its clients (TCP), or receives the
// datagrams of its one socket (UDP). Each accepted client takes a slot of the socket table of
// its own, except a debugger server's clients, which belong to the remote debugger's link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class zuSocket;

constexpr int32_t SERVER_CLIENT_LIMIT = 1014;
constexpr int32_t SOCKET_SET_CAPACITY = 1024;

// The sockets a server watches: a table of 1,024 entries; a removed socket leaves its entry
// empty.
class SocketSet {
public:
    SocketSet() : m_Table(SOCKET_SET_CAPACITY, nullptr) {}
    // False when the table is full.
    bool Add(zuSocket* socket);
    // True when the socket was in the table.
    bool Remove(zuSocket* socket);
    bool Contains(const zuSocket* socket) const;
    zuSocket* At(int32_t index) const { return m_Table[static_cast<size_t>(index)]; }

private:
    std::vector<zuSocket*> m_Table;
};

class zuServer {
public:
    explicit zuServer(bool raw);
    // Deletes the main socket and a debugger server's clients; other clients still in the set
    // are left to their slots.
    ~zuServer();
    zuServer(const zuServer&) = delete;
    zuServer& operator=(const zuServer&) = delete;

    uint64_t Serial() const { return m_Serial; }
    static bool Alive(const zuServer* server, uint64_t serial);

    // 0, or a negative value after logging. A debugger server listens on m_DebuggerAddress
    // only.
    int32_t Create(int32_t kind, int32_t port, int32_t clientLimit, bool debugger);
    void SetSlot(int32_t slot);
    void Process();
    // One complete packet of a client; false when the client (or the server) went meanwhile.
    bool HandlePacket(zuSocket* client, const uint8_t* data, int32_t size);
    bool RemoveClient(zuSocket* client);
    // True when the socket is one of the server's accepted clients.
    bool HoldsClient(const zuSocket* client) const { return client != m_pMainSocket && m_Set.Contains(client); }

    zuSocket* m_pMainSocket = nullptr;
    SocketSet m_Set;
    std::vector<uint8_t> m_Receive;
    int32_t m_ReplyBufferSize = 131072;
    int32_t m_Slot = -1;
    bool m_Raw;
    int32_t m_Kind = 0;
    int32_t m_ClientLimit = SERVER_CLIENT_LIMIT;
    int32_t m_ClientCount = 0;
    uint32_t m_DebuggerAddress = 0x7F000001u;  // host byte order: loopback

private:
    void ProcessTCP();
    void ProcessUDP();
    // False when the server went in an event.
    bool Accept();
    void Refuse(zuSocket* client);
    void Disconnect(zuSocket* client);
    uint64_t m_Serial;
};
