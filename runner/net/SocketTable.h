// The socket table through which scripts address sockets and servers by index, the per-frame
// service of every slot, and the networking event (other event 68) it raises.
#pragma once
#include <cstdint>

class zuSocket;
class zuServer;

constexpr int32_t SOCKET_SLOT_COUNT = 1024;

struct SocketSlot {
    bool inUse = false;
    bool serverOwned = false;  // a server's client: the server reads it
    zuSocket* socket = nullptr;
    zuServer* server = nullptr;
};

// The slot at an index, or null outside the table.
SocketSlot* Network_Slot(int32_t index);
void Network_ClearSlots();
int32_t Network_AllocSlot();
int32_t Network_FreeSlotOfSocket(zuSocket* socket);
void Network_CloseSlot(int32_t index);
void Network_PollServers();
void Network_Process();
void Network_Shutdown();

// Networking event types.
constexpr int32_t NETWORK_EVENT_CONNECT = 1;
constexpr int32_t NETWORK_EVENT_DISCONNECT = 2;
constexpr int32_t NETWORK_EVENT_DATA = 3;
constexpr int32_t NETWORK_EVENT_CONNECT_RESULT = 4;
constexpr int32_t ASYNC_EVENT_NETWORKING = 68;

void Network_PostConnectEvent(int32_t serverSlot, int32_t clientSlot, int32_t port, const char* address,
                              bool connected);
void Network_PostConnectResultEvent(int32_t slot, bool succeeded);
void Network_PostDataEvent(int32_t slot, int32_t buffer, int32_t size);
// The one map every networking event fills (-1 before the first event).
int32_t Network_EventMap();

// The socket a slot sends through: its own, or its server's main socket; null when the index
// is outside the table, the slot is not in use or it has neither.
zuSocket* Network_SlotSocket(int32_t index);
