/*
 * Makes a map tagged with its event type, which callers fill with their own keys and then queue.
 */
#include "net/steam/SteamEvents.h"

#include "net/AsyncRequest.h"
#include "storage/DSFunctions.h"

int32_t SteamEvent_NewMap(const char* eventType) {
    const int32_t map = DSMap_Create();
    DSMap_AddString(map, "event_type", eventType);
    return map;
}

void SteamEvent_Queue(int32_t map) { AsyncEvent_Queue(map, ASYNC_EVENT_STEAM); }
