/*
 * Turns listed request records into script events during the asynchronous step. AsyncStep_Run
 * calls the installed hooks first, then AsyncRequest_DeliverAll walks the list, runs frame hooks
 * and passes finished records to Deliver. Event maps reach scripts through g_AsyncLoadMap, which
 * goes back to -1 after each event.
 */
#include "game/BuiltinVariables.h"
#include "game/Step.h"
#include "net/AsyncRequest.h"
#include "net/AsyncStep.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"

AsyncStepHooks g_AsyncStepHooks;

namespace {
namespace KW_LOCAL {

uint32_t g_PassNumber = 0;

// The event's map lives while its event runs. A script that destroyed it and made a new map in
// the same slot keeps that one.
struct EventMap {
    int32_t handle;
    uint32_t generation;
};

// Call it after g_AsyncLoadMap is set and before the event runs, while the slot still holds the
// event's own map.
EventMap TakeEventMap() {
    return EventMap{g_AsyncLoadMap, DS_SlotGeneration(DS_KIND_MAP, g_AsyncLoadMap)};
}

void DestroyEventMap(const EventMap& map) {
    if (map.handle >= 0 && DS_SlotGeneration(DS_KIND_MAP, map.handle) == map.generation)
        DS_DestroyHandle(DS_KIND_MAP, map.handle);
    g_AsyncLoadMap = -1;
}

void ProgressEvent(const HTTP_REQ_CONTEXT* request) {
    const DSMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"status", 1.0, nullptr},
        {"url", 0.0, request->url != nullptr ? request->url : ""},
        {"contentLength", static_cast<double>(request->expectedLength), nullptr},
        {"sizeDownloaded", static_cast<double>(request->bytesUsed), nullptr},
    };
    g_AsyncLoadMap = DSMap_CreateFromPairs(5, pairs);
    const EventMap map = TakeEventMap();
    PerformAsyncEvent(ASYNC_EVENT_HTTP);
    DestroyEventMap(map);
}

void Deliver(HTTP_REQ_CONTEXT* request) {
    // Without a completion the handle stays -1 and the kind 0: no event runs, but cleanup and
    // deletion still follow.
    g_AsyncLoadMap = -1;
    int32_t kind = 0;
    if (request->completion != nullptr) kind = request->completion(request, request->userData, &g_AsyncLoadMap);
    const EventMap map = TakeEventMap();
    if (kind >= 60) PerformAsyncEvent(kind);
    DestroyEventMap(map);
    // Cleanup still reads the record, so it must run before the delete.
    if (request->cleanup != nullptr) request->cleanup(request);
    delete request;
}

}  // namespace KW_LOCAL
}  // namespace

uint32_t AsyncRequest_PassNumber() { return KW_LOCAL::g_PassNumber; }

void AsyncRequest_DeliverAll() {
    using namespace KW_LOCAL;
    ++g_PassNumber;
    HTTP_REQ_CONTEXT* request = AsyncRequest_Head();
    while (request != nullptr) {
        if (!request->active) {
            request = request->next;
            continue;
        }
        if (request->frameHook != nullptr) request->frameHook(request);
        // Read after the hook: the record itself is still listed, whatever the hook did.
        HTTP_REQ_CONTEXT* next = request->next;
        if (request->state == ASYNC_STATE_RECEIVING) {
            if (request->completion != nullptr) ProgressEvent(request);
        } else if (request->state == ASYNC_STATE_DONE) {
            // Once unlinked, the record can no longer be reached through AsyncRequest_Find or
            // AsyncRequest_Remove while its own event runs.
            AsyncRequest_Unlink(request);
            Deliver(request);
            // The event may have changed the list, so the successor read earlier may be gone. With
            // A waiting and B done, A's frame hook runs again after B is delivered.
            next = AsyncRequest_Head();
        }
        request = next;
    }
}

void AsyncStep_Run() {
    if (g_AsyncStepHooks.pushResults != nullptr) g_AsyncStepHooks.pushResults();
    if (g_AsyncStepHooks.drainServiceCallbacks != nullptr) g_AsyncStepHooks.drainServiceCallbacks();
    if (g_AsyncStepHooks.reapHttpWorkers != nullptr) g_AsyncStepHooks.reapHttpWorkers();
    AsyncRequest_DeliverAll();
}
