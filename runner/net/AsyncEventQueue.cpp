// Results queued ready-made: finished records appended at the tail, so they arrive in the order
// they were queued.
#include "net/AsyncRequest.h"

#include "storage/Buffer.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"

namespace {
namespace KW_LOCAL {

// The user record of a queued result.
struct QueuedResult {
    int32_t map;
    int32_t kind;
    int32_t buffer;      // -1: none
    uint32_t generation;  // of the map's slot when queued
};

// The user record lives in the request, so a record removed without its cleanup leaves
// nothing behind.
struct QueuedRequest final : HTTP_REQ_CONTEXT {
    QueuedRequest(int32_t map, int32_t buffer, int32_t kind)
        : HTTP_REQ_CONTEXT(nullptr, 0, AsyncEvent_QueuedCompletion, AsyncEvent_QueuedCleanup, nullptr, true),
          queued{map, kind, buffer, DS_SlotGeneration(DS_KIND_MAP, map)} {
        userData = &queued;
        state = ASYNC_STATE_DONE;
    }
    QueuedResult queued;
};

}  // namespace KW_LOCAL
}  // namespace

void AsyncEvent_Queue(int32_t map, int32_t kind) { new KW_LOCAL::QueuedRequest(map, -1, kind); }

void AsyncEvent_QueueWithBuffer(int32_t map, int32_t buffer, int32_t kind) { new KW_LOCAL::QueuedRequest(map, buffer, kind); }

int32_t AsyncEvent_QueuedCompletion(HTTP_REQ_CONTEXT*, void* userData, int32_t* map) {
    const KW_LOCAL::QueuedResult* queued = static_cast<const KW_LOCAL::QueuedResult*>(userData);
    if (queued == nullptr) return 0;
    *map = queued->map;
    return queued->kind;
}

void AsyncEvent_QueuedCleanup(HTTP_REQ_CONTEXT* request) {
    const KW_LOCAL::QueuedResult* queued = static_cast<const KW_LOCAL::QueuedResult*>(request->userData);
    if (queued == nullptr) return;
    // The map normally went with its event; one the script destroyed and whose slot now holds
    // a new map is the script's and stays. A handle outside the table is reported.
    if (!DS_InTable(DS_KIND_MAP, queued->map))
        DS_ReportError(DS_ERROR_NO_STRUCTURE);
    else if (DS_SlotGeneration(DS_KIND_MAP, queued->map) == queued->generation)
        DS_DestroyHandle(DS_KIND_MAP, queued->map);
    if (queued->buffer >= 0) Buffer_Delete(queued->buffer);
    request->userData = nullptr;
}
