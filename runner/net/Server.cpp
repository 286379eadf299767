// The listening server: its socket set, opening, the TCP service (accepting, refusing,
// greeting, reading and dropping clients), the UDP service and the dispatch of a client's
// complete packets.
#include "net/Server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <unordered_map>

#include "core/Console.h"
#include "net/DebuggerServerHooks.h"
#include "net/Greeting.h"
#include "net/Socket.h"
#include "net/SocketTable.h"
#include "storage/Buffer.h"

DebuggerServerHooks g_DebuggerServerHooks;

namespace {
namespace KW_LOCAL {

uint64_t g_NextServerSerial = 1;
std::unordered_map<const zuServer*, uint64_t>& LiveServers() {
    static std::unordered_map<const zuServer*, uint64_t> live;
    return live;
}

// The sockets of the set that can be read now (a failed wait is reported and reads none).
std::vector<zuSocket*> ReadySockets(const SocketSet& set, int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<zuSocket*> watched;
    for (int32_t k = 0; k < SOCKET_SET_CAPACITY; ++k) {
        zuSocket* s = set.At(k);
        if (s == nullptr || s->m_Socket < 0) continue;
        fds.push_back(pollfd{s->m_Socket, POLLIN, 0});
        watched.push_back(s);
    }
    std::vector<zuSocket*> ready;
    const int count = ::poll(fds.data(), fds.size(), timeoutMs);
    if (count < 0) zuSocket::ReportError();
    if (count <= 0) return ready;
    for (size_t k = 0; k < fds.size(); ++k)
        if ((fds[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0) ready.push_back(watched[k]);
    return ready;
}

}  // namespace KW_LOCAL
}  // namespace

bool SocketSet::Add(zuSocket* socket) {
    auto free = std::find(m_Table.begin(), m_Table.end(), nullptr);
    if (free == m_Table.end()) return false;
    *free = socket;
    return true;
}

bool SocketSet::Remove(zuSocket* socket) {
    auto entry = std::find(m_Table.begin(), m_Table.end(), socket);
    if (entry == m_Table.end()) return false;
    *entry = nullptr;
    return true;
}

bool SocketSet::Contains(const zuSocket* socket) const {
    return socket != nullptr && std::find(m_Table.begin(), m_Table.end(), socket) != m_Table.end();
}

zuServer::zuServer(bool raw) : m_Receive(SOCKET_RECEIVE_BLOCK), m_Raw(raw), m_Serial(KW_LOCAL::g_NextServerSerial++) {
    KW_LOCAL::LiveServers()[this] = m_Serial;
    if (!g_SocketStarted) zuSocket::Startup();
}

zuServer::~zuServer() {
    KW_LOCAL::LiveServers().erase(this);
    // A debugger server's clients belong to no slot: they go with it.
    for (int32_t k = 0; k < SOCKET_SET_CAPACITY; ++k) {
        zuSocket* client = m_Set.At(k);
        if (client != nullptr && client != m_pMainSocket && client->m_Debugger) delete client;
    }
    delete m_pMainSocket;
}

bool zuServer::Alive(const zuServer* server, uint64_t serial) {
    auto found = KW_LOCAL::LiveServers().find(server);
    return found != KW_LOCAL::LiveServers().end() && found->second == serial;
}

int32_t zuServer::Create(int32_t kind, int32_t port, int32_t clientLimit, bool debugger) {
    m_Kind = kind;
    m_ClientLimit = clientLimit;
    if (kind != SOCKET_KIND_TCP && kind != SOCKET_KIND_UDP) return -1;
    auto* main = new zuSocket(kind);
    main->m_Debugger = debugger;
    main->Create();
    if (main->m_Socket < 0) {
        g_pMainConsole->Output("Error: Can't open main server socket\n");
        delete main;
        return -1;
    }
    if (kind == SOCKET_KIND_TCP) {
        // A server started again at once takes its port back from connections still closing.
        const int on = 1;
        ::setsockopt(main->m_Socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    // Script servers take every address (other machines of the network join them); the
    // debugger's server takes the one address it was given, loopback unless asked otherwise.
    const int32_t bound = main->Bind(port, debugger ? m_DebuggerAddress : INADDR_ANY);
    if (bound != 0) {
        g_pMainConsole->Output("cannot bind port ");
        delete main;
        return bound;
    }
    if (kind == SOCKET_KIND_TCP) {
        // The system's longest queue of connections waiting to be accepted (the host may set it
        // lower): a burst of clients connecting at once waits there for the frames that accept
        // them one by one. A short queue drops the last packet of a client's connect unseen,
        // leaving it connected on its side and never greeted.
        const int32_t listening = main->Listen(SOMAXCONN);
        if (listening != 0) {
            g_pMainConsole->Output("cannot listen on selected port");
            delete main;
            return listening;
        }
    } else {
        main->m_pReplyBuffer = new Buffer_Standard(m_ReplyBufferSize, BUFFER_GROW, 1);
    }
    main->m_Port = port;
    m_pMainSocket = main;
    m_Set.Add(main);
    return 0;
}

void zuServer::SetSlot(int32_t slot) {
    m_Slot = slot;
    if (m_pMainSocket != nullptr) m_pMainSocket->m_Slot = slot;
}

bool zuServer::RemoveClient(zuSocket* client) {
    if (!m_Set.Remove(client)) return false;
    --m_ClientCount;
    return true;
}

void zuServer::Process() {
    if (m_pMainSocket == nullptr) return;
    if (m_Kind == SOCKET_KIND_UDP) {
        ProcessUDP();
    } else {
        ProcessTCP();
    }
}

void zuServer::Refuse(zuSocket* client) {
    g_pMainConsole->Output("Client Refused: %s\n", client->m_Address);
    // The client is closed at once: words the system did not take now would never go.
    if (client->Send(REFUSAL_TEXT, REFUSAL_SIZE) < REFUSAL_SIZE || client->Queued() > 0)
        g_pMainConsole->Output("send error");
    client->Close();
    delete client;
}

bool zuServer::Accept() {
    sockaddr_in peer{};
    const int fd = m_pMainSocket->Accept(&peer);
    if (fd < 0) return true;
    auto* client = new zuSocket(fd, m_Kind, true);
    ::inet_ntop(AF_INET, &peer.sin_addr, client->m_Address, sizeof client->m_Address);
    if (m_ClientCount >= m_ClientLimit) {
        Refuse(client);
        return true;
    }
    const bool debugger = m_pMainSocket->m_Debugger;
    if (debugger) {
        client->m_Debugger = true;
    } else {
        const int32_t slot = Network_AllocSlot();
        if (slot < 0) {
            Refuse(client);
            return true;
        }
        SocketSlot* entry = Network_Slot(slot);
        entry->socket = client;
        entry->serverOwned = true;
        client->m_Slot = slot;
    }
    ++m_ClientCount;
    m_Set.Add(client);
    g_pMainConsole->Output("Client(%d) Connected: %s\n", client->m_Slot, client->m_Address);
    client->m_Port = m_pMainSocket->m_Port;
    client->m_Raw = m_Raw;
    if (!m_Raw) {
        client->m_LoginState = LOGIN_GREETED;
        if (client->Send(GREETING_TEXT, GREETING_SIZE) < GREETING_SIZE) {
            // A client that cannot be greeted is dropped whole: its slot and its place in the
            // count come free again.
            g_pMainConsole->Output("send error");
            RemoveClient(client);
            if (debugger) {
                delete client;
            } else {
                Network_FreeSlotOfSocket(client);
            }
            return true;
        }
    }
    if (debugger) client->m_pReplyBuffer = new Buffer_Standard(m_ReplyBufferSize, BUFFER_GROW, 1);
    if (m_Raw) {
        client->m_LoginState = LOGIN_CONNECTED;
        const uint64_t serial = m_Serial;
        Network_PostConnectEvent(m_Slot, client->m_Slot, client->m_Port, client->m_Address, true);
        return Alive(this, serial);
    }
    return true;
}

void zuServer::Disconnect(zuSocket* client) {
    g_pMainConsole->Output("Client(%d) Disconnected: %s\n", client->m_Slot, client->m_Address);
    if (client->m_Debugger) {
        g_DebuggerServerHooks.clearBreakpoints();
        g_DebuggerServerHooks.setPaused(false);
        g_DebuggerServerHooks.setConnected(false);
    }
    RemoveClient(client);
    client->Close();
    const int32_t wasState = client->m_LoginState;
    client->m_LoginState = LOGIN_CLOSED;
    if (client->m_Debugger) {
        delete client;
        return;
    }
    char address[16];
    std::copy(std::begin(client->m_Address), std::end(client->m_Address), address);
    const int32_t port = client->m_Port;
    const int32_t slot = Network_FreeSlotOfSocket(client);  // deletes the client
    if (wasState >= LOGIN_CONNECTED) Network_PostConnectEvent(m_Slot, slot, port, address, false);
}

void zuServer::ProcessTCP() {
    const uint64_t serial = m_Serial;
    // What earlier sends left waiting goes on to the clients that take it; a client whose
    // connection failed is found gone by the reading below.
    for (int32_t k = 0; k < SOCKET_SET_CAPACITY; ++k) {
        zuSocket* client = m_Set.At(k);
        if (client != nullptr && client != m_pMainSocket) client->FlushQueued();
    }
    for (zuSocket* socket : KW_LOCAL::ReadySockets(m_Set, 0)) {
        // Anything an event did may have closed the server or this socket.
        if (!Alive(this, serial)) return;
        if (!m_Set.Contains(socket)) continue;
        if (socket == m_pMainSocket) {
            if (!Accept()) return;
            continue;
        }
        const SocketRead read = socket->ReadPackets(this);
        if (read == SocketRead::Gone) continue;
        if (read == SocketRead::Nothing || read == SocketRead::Broken) {
            if (!m_Set.Contains(socket)) continue;
            Disconnect(socket);
        }
    }
}

void zuServer::ProcessUDP() {
    const uint64_t serial = m_Serial;
    for (zuSocket* socket : KW_LOCAL::ReadySockets(m_Set, 0)) {
        if (!Alive(this, serial)) return;
        if (!m_Set.Contains(socket)) continue;
        for (;;) {
            const int32_t waiting = socket->Available();
            if (waiting > static_cast<int32_t>(m_Receive.size())) m_Receive.resize(m_Receive.size() + 32768);
            const int32_t got = socket->ReceiveFrom(m_Receive.data(), static_cast<int32_t>(m_Receive.size()),
                                                    socket->m_Address, &socket->m_Port);
            if (got <= 0) break;
            if (!HandlePacket(socket, m_Receive.data(), got)) return;
        }
    }
}

bool zuServer::HandlePacket(zuSocket* client, const uint8_t* data, int32_t size) {
    const uint64_t serial = m_Serial;
    const uint64_t clientSerial = client->Serial();
    if (m_Kind == SOCKET_KIND_TCP && client->m_LoginState == LOGIN_GREETED) {
        if (!Wire_StartsWith(data, size, GREETING_REPLY, 3)) {
            g_pMainConsole->Output("ERROR: login failed\n");
            RemoveClient(client);
            if (client->m_Debugger) {
                delete client;
            } else {
                Network_FreeSlotOfSocket(client);
            }
            return false;
        }
        uint8_t ack[GREETING_ACK_SIZE];
        for (int k = 0; k < 3; ++k) Wire_Put32(ack + 4 * k, GREETING_ACK[k]);
        client->Send(ack, GREETING_ACK_SIZE);
        client->m_LoginState = LOGIN_CONNECTED;
        if (client->m_Debugger) {
            g_DebuggerServerHooks.destroyIPSocket();
            g_DebuggerServerHooks.setConnected(true);
        } else {
            Network_PostConnectEvent(m_Slot, client->m_Slot, client->m_Port, client->m_Address, true);
        }
        return Alive(this, serial) && zuSocket::Alive(client, clientSerial);
    }
    if (client->m_LoginState == LOGIN_CONNECTED || m_Kind == SOCKET_KIND_UDP) {
        if (client->m_Debugger && size >= 8 && Wire_Get32(data) == DEBUGGER_MAGIC &&
            Wire_Get32(data + 4) == DEBUGGER_HEADER_WORD) {
            if (client->m_pReplyBuffer != nullptr) client->m_pReplyBuffer->Seek(0, 0);
            g_DebuggerServerHooks.processDebugPacket(client, client->m_pReplyBuffer, data, size);
            // A debugger that reads none of its replies cannot be answered any more: a reply
            // left out would put every later one out of step, so the link is closed.
            if (Alive(this, serial) && zuSocket::Alive(client, clientSerial) && client->m_SendRefused) {
                g_pMainConsole->Output("Debugger client %s is not reading its replies: closing the link\n",
                                       client->m_Address);
                Disconnect(client);
                return false;
            }
        } else {
            client->DeliverPacket(size, data);
        }
        return Alive(this, serial) && zuSocket::Alive(client, clientSerial);
    }
    return true;
}
