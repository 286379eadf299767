// The asynchronous step of every frame (HandleAsyncEvents through the network seam): the hooks
// of the subsystems that feed the request list, then the delivery pass that turns finished
// records into asynchronous events.
#pragma once
#include <cstdint>

// Run first, in this order. A null hook belongs to a subsystem that is not part of the program:
// nothing of it can be waiting.
struct AsyncStepHooks {
    void (*pushResults)() = nullptr;            // the push-notification service's results
    void (*drainServiceCallbacks)() = nullptr;  // the platform services' callback queue
    void (*reapHttpWorkers)() = nullptr;        // finished HTTP workers; waiting requests started
};
extern AsyncStepHooks g_AsyncStepHooks;

void AsyncStep_Run();

// The delivery pass. Each listed, active record runs its frame hook; one receiving data gets a
// progress event (kind 62) when it has a completion; a finished one is unlinked, its completion
// builds the map in async_load, its event runs (kinds of 60 and up), the map is destroyed, its
// cleanup runs, it is deleted and the walk starts again from the head. Every record finished in
// the pass, also by a hook or a completion, is delivered in it.
void AsyncRequest_DeliverAll();
// The number of passes begun so far.
uint32_t AsyncRequest_PassNumber();
