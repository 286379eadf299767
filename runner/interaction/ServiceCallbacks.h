// Script calls that a platform service asks for from its own notifications, run on the main
// thread in the asynchronous step of each frame. No service here makes any: the queue only
// exists when a producer names one.
#pragma once
#include <cstdint>

// The data-structure queue a producer fills with whole groups (script index, argument count,
// the arguments); -1: none.
void ServiceCallbacks_SetQueue(int32_t handle);
// Runs every queued call; items that cannot start one (not a real, or negative) are dropped.
void Zuna_DrainCallbackQueue();
