// The networking event (other event 68): one map, cleared and refilled for every event, handed
// to every instance of every object that has the event.
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"
#include "game/BuiltinVariables.h"
#include "game/Objects.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "net/SocketTable.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"

namespace {
namespace KW_LOCAL {

int32_t g_EventMap = -1;
// Handles can be given out again after a map is destroyed, so the number alone doesn't prove
// ownership. If a script destroys map 3 and its next map also gets 3, the generation differs and
// the script's map isn't cleared.
uint32_t g_EventMapGeneration = 0;

// The event map, made afresh when a script destroyed the one it kept.
int32_t ResetEventMap() {
    if (g_EventMap >= 0 && DS_Exists(DS_KIND_MAP, g_EventMap) &&
        DS_SlotGeneration(DS_KIND_MAP, g_EventMap) == g_EventMapGeneration) {
        DSMap_Clear(g_EventMap);
    } else {
        g_EventMap = DSMap_CreateWithBuckets(8);  // a handful of keys: clearing stays cheap
        g_EventMapGeneration = DS_SlotGeneration(DS_KIND_MAP, g_EventMap);
    }
    return g_EventMap;
}

// Runs the event for the live instances of each listed object, with g_AsyncLoadMap pointing at the
// event map. The old value is put back at the end, so an event raised from inside another
// asynchronous event doesn't take that one's map away.
void Raise(bool fromOwnObject) {
    const int32_t previous = g_AsyncLoadMap;
    g_AsyncLoadMap = g_EventMap;
    // The stamp is taken before the first handler runs. Instances with a higher creation stamp are
    // skipped below, which keeps those created by a handler out of the current pass.
    const uint64_t stamp = EventPassCounter++;
    const int32_t count = g_EventCounts[EVENT_OTHER][ASYNC_EVENT_NETWORKING];
    const int32_t* objects = g_EventLists[EVENT_OTHER][ASYNC_EVENT_NETWORKING].objects;
    for (int32_t n = 0; n < count; ++n) {
        CObjectDef* object = ObjectMap_Find(objects[n]);
        if (object == nullptr) continue;
        for (ObjectInstanceLink* link = object->m_Instances.first; link != nullptr;) {
            // The next link is read before the handler runs, since the handler may change the list
            // around the current instance.
            ObjectInstanceLink* next = link->next;
            CInstance* i = link->instance;
            link = next;
            if (i == nullptr || i->m_MarkedDestroyed || i->m_Deactivated || i->m_CreationStamp > stamp) continue;
            if (fromOwnObject) {
                PerformEvent(i, i, i->m_ObjectIndex, EVENT_OTHER, ASYNC_EVENT_NETWORKING);
            } else {
                PerformInstanceEvent(i, i, EVENT_OTHER, ASYNC_EVENT_NETWORKING);
            }
        }
    }
    g_AsyncLoadMap = previous;
}

// The address and port events 3 and 4 report: the slot's socket's, or its server's main
// socket's.
void AddPeer(int32_t map, int32_t slot) {
    const SocketSlot* entry = Network_Slot(slot);
    // With neither a socket nor a server in the slot, both keys are still added, as "" and 0, so
    // scripts can read them without testing first.
    const zuSocket* socket = nullptr;
    if (entry != nullptr) socket = entry->socket != nullptr ? entry->socket
                                  : entry->server != nullptr ? entry->server->m_pMainSocket : nullptr;
    DSMap_AddString(map, "ip", socket != nullptr ? socket->m_Address : "");
    DSMap_AddDouble(map, "port", socket != nullptr ? socket->m_Port : 0);
}

}  // namespace KW_LOCAL
}  // namespace

int32_t Network_EventMap() { return KW_LOCAL::g_EventMap; }

void Network_PostConnectEvent(int32_t serverSlot, int32_t clientSlot, int32_t port, const char* address,
                              bool connected) {
    // The reset has to come before the first key and Raise after the last. The map is shared by
    // the three kinds of post, so without the reset a key such as "buffer" from a data event would
    // still be there. Scripts must copy what they want to keep.
    const int32_t map = KW_LOCAL::ResetEventMap();
    DSMap_AddDouble(map, "type", connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT);
    // In this event "id" is the server and "socket" the client. Address and port come from the
    // caller, not from AddPeer.
    DSMap_AddDouble(map, "id", serverSlot);
    DSMap_AddDouble(map, "socket", clientSlot);
    DSMap_AddDouble(map, "port", port);
    DSMap_AddString(map, "ip", address != nullptr ? address : "");
    KW_LOCAL::Raise(false);
}

void Network_PostConnectResultEvent(int32_t slot, bool succeeded) {
    using namespace KW_LOCAL;
    const int32_t map = ResetEventMap();
    DSMap_AddDouble(map, "type", NETWORK_EVENT_CONNECT_RESULT);
    DSMap_AddDouble(map, "socket", slot);
    // The slot goes under both "socket" and "id", as there is no separate server to name.
    DSMap_AddDouble(map, "id", slot);
    DSMap_AddDouble(map, "succeeded", succeeded ? 1 : 0);
    AddPeer(map, slot);
    Raise(false);
}

void Network_PostDataEvent(int32_t slot, int32_t buffer, int32_t size) {
    using namespace KW_LOCAL;
    const int32_t map = ResetEventMap();
    DSMap_AddDouble(map, "type", NETWORK_EVENT_DATA);
    DSMap_AddDouble(map, "id", slot);
    DSMap_AddDouble(map, "buffer", buffer);
    DSMap_AddDouble(map, "size", size);
    AddPeer(map, slot);
    // This is the one post that raises with true, so PerformEvent is called with the instance's
    // own object index.
    Raise(true);
}
