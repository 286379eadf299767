// The 1,024 slots of the socket table and the per-frame service of every slot.
#include "net/SocketTable.h"

#include "net/ReliableUDP.h"
#include "net/Server.h"
#include "net/Socket.h"

namespace {
namespace KW_LOCAL {

SocketSlot g_Slots[SOCKET_SLOT_COUNT];

// Empties a slot's fields and forgets its reliable-UDP state (its objects are the caller's).
void EmptySlot(int32_t index) {
    g_Slots[index] = SocketSlot{};
    ReliableUDP_ForgetSlot(index);
}

}  // namespace KW_LOCAL
}  // namespace

SocketSlot* Network_Slot(int32_t index) {
    using namespace KW_LOCAL;
    return index >= 0 && index < SOCKET_SLOT_COUNT ? &g_Slots[index] : nullptr;
}

void Network_ClearSlots() {
    for (SocketSlot& slot : KW_LOCAL::g_Slots) slot = SocketSlot{};
}

int32_t Network_AllocSlot() {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < SOCKET_SLOT_COUNT; ++i) {
        if (g_Slots[i].inUse) continue;
        g_Slots[i] = SocketSlot{};
        g_Slots[i].inUse = true;
        return i;
    }
    return -1;
}

int32_t Network_FreeSlotOfSocket(zuSocket* socket) {
    for (int32_t i = 0; i < SOCKET_SLOT_COUNT; ++i) {
        SocketSlot& slot = KW_LOCAL::g_Slots[i];
        if (!slot.inUse || slot.socket != socket) continue;
        zuSocket* own = slot.socket;
        zuServer* server = slot.server;
        KW_LOCAL::EmptySlot(i);
        delete own;
        delete server;
        return i;
    }
    return -1;
}

void Network_CloseSlot(int32_t index) {
    using namespace KW_LOCAL;
    SocketSlot* slot = Network_Slot(index);
    if (slot == nullptr || !slot->inUse) return;
    zuServer* server = slot->server;
    zuSocket* socket = slot->socket;
    EmptySlot(index);
    if (server != nullptr) {
        // The clients stay connected, each a socket of its own slot from now on.
        for (SocketSlot& other : g_Slots) {
            if (other.inUse && other.serverOwned && server->HoldsClient(other.socket)) {
                server->RemoveClient(other.socket);
                other.serverOwned = false;
            }
        }
        delete server;
    }
    if (socket != nullptr) {
        for (SocketSlot& other : g_Slots)
            if (other.inUse && other.server != nullptr) other.server->RemoveClient(socket);
        // What the game sent before closing still reaches the peer.
        socket->CloseAfterSending();
        socket->m_LoginState = LOGIN_CLOSED;
        delete socket;
    }
}

void Network_PollServers() {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < SOCKET_SLOT_COUNT; ++i)
        if (g_Slots[i].inUse && g_Slots[i].server != nullptr) g_Slots[i].server->Process();
}

void Network_Process() {
    for (int32_t i = 0; i < SOCKET_SLOT_COUNT; ++i) {
        SocketSlot& slot = KW_LOCAL::g_Slots[i];
        if (!slot.inUse) continue;
        if (slot.server != nullptr) {
            slot.server->Process();
            continue;
        }
        zuSocket* socket = slot.socket;
        if (socket == nullptr) continue;
        const uint64_t serial = socket->Serial();
        // Each event may have destroyed the slot's socket or put another in its place.
        if (!socket->PollConnect() || slot.socket != socket || !zuSocket::Alive(socket, serial)) continue;
        // A server's clients are served by their server, sends included.
        if (slot.serverOwned) continue;
        socket->FlushQueued();
        if (socket->m_Receive.empty() || socket->m_Connecting || socket->m_Handshaking) continue;
        if (socket->m_Kind == SOCKET_KIND_UDP) {
            socket->ReadDatagrams();
        } else {
            socket->ReadPackets(nullptr);
        }
    }
    ReliableUDP_Process();
    Socket_ServeClosing();
}

void Network_Shutdown() {
    for (int32_t i = 0; i < SOCKET_SLOT_COUNT; ++i) Network_CloseSlot(i);
    Socket_DropClosing();
    ReliableUDP_Reset();
}

zuSocket* Network_SlotSocket(int32_t index) {
    const SocketSlot* slot = Network_Slot(index);
    if (slot == nullptr || !slot->inUse) return nullptr;
    if (slot->socket != nullptr) return slot->socket;
    return slot->server != nullptr ? slot->server->m_pMainSocket : nullptr;
}
