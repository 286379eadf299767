// The Steam asynchronous event: a map whose "event_type" names the answer, queued on the
// asynchronous request list and delivered by the next asynchronous step.
#pragma once
#include <cstdint>

constexpr int32_t ASYNC_EVENT_STEAM = 69;

// A new map holding "event_type".
int32_t SteamEvent_NewMap(const char* eventType);
void SteamEvent_Queue(int32_t map);
