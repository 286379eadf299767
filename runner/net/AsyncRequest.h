// The asynchronous request list: whatever finishes later than the call that started it (the
// asynchronous dialogs, gamepads that come and go, results other code queues ready-made) waits
// here as a record until the asynchronous step of a frame turns it into an asynchronous event
// whose map scripts read through async_load. Main thread only.
#pragma once
#include <cstdint>

struct HTTP_REQ_CONTEXT;

// Builds the event's map, stores its handle through `map` and answers the event kind: 60 and
// up perform that asynchronous event, anything lower none (the map is destroyed either way).
using AsyncCompletion = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
// Releases what the user data holds.
using AsyncCleanup = void (*)(HTTP_REQ_CONTEXT* request);
// Runs on every pass of the walk while the record is listed; may finish it (state 7).
using AsyncFrameHook = void (*)(HTTP_REQ_CONTEXT* request);

constexpr int32_t ASYNC_STATE_WAITING = 1;    // created
constexpr int32_t ASYNC_STATE_RECEIVING = 3;  // data arriving: a progress event every pass
constexpr int32_t ASYNC_STATE_DONE = 7;       // delivered and deleted on the next pass

// Event kinds raised through the list.
constexpr int32_t ASYNC_EVENT_HTTP = 62;
constexpr int32_t ASYNC_EVENT_DIALOG = 63;
constexpr int32_t ASYNC_EVENT_SYSTEM = 75;

struct HTTP_REQ_CONTEXT {
    // Takes the next id; copies the URL (may be null); a block of `blockSize` bytes, every one
    // 0xFF, when the size is above 0. Linked at the tail with `append` (unless the list is
    // empty), else at the head.
    HTTP_REQ_CONTEXT(const char* url, int32_t blockSize, AsyncCompletion completion, AsyncCleanup cleanup,
                     void* userData, bool append);
    // Frees the block, the URL copy and the header map. Does not unlink: whoever deletes a
    // record unlinks it first.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* next = nullptr;
    uint8_t active = 1;             // 0: passed over by the walk
    int32_t state = ASYNC_STATE_WAITING;
    AsyncCompletion completion;
    AsyncCleanup cleanup;
    AsyncFrameHook frameHook = nullptr;
    void* userData;
    char* url = nullptr;
    int32_t id;
    int32_t result = 200;           // an HTTP status, a dialog's answer
    int32_t headerMap = -1;         // a ds_map of response headers, -1 for none
    uint8_t* data = nullptr;        // memory-manager block
    int32_t dataSize;
    int32_t bytesUsed = 0;
    int32_t expectedLength = -1;    // -1: not announced
    // Dropped without an event when the game ends or restarts (the record belongs to the game,
    // as a dialog form does).
    bool endsWithGame = false;
};

// The first record (null when the list is empty).
HTTP_REQ_CONTEXT* AsyncRequest_Head();
// The id the next record will take, for built-ins that answer it before the record exists.
int32_t AsyncRequest_PeekId();
// Takes an id for a request that has no record.
int32_t AsyncRequest_TakeId();
// The first listed record with the id, or null.
HTTP_REQ_CONTEXT* AsyncRequest_Find(int32_t id);
// Unlinks and deletes the record, with no callback and no event; a record not in the list is
// left alone.
void AsyncRequest_Remove(HTTP_REQ_CONTEXT* request);
// Unlinks the record (no deletion); false when it is not listed.
bool AsyncRequest_Unlink(HTTP_REQ_CONTEXT* request);
// Removes every record that belongs to the ended game (see endsWithGame).
void AsyncRequest_DropGameRequests();
// Removes every record without events and starts the ids at 0 again (tests).
void AsyncRequest_FreeAll();

// Queues a finished result: the map is delivered as the event of that kind on the next pass,
// after every result queued before it. The map is destroyed after the event.
void AsyncEvent_Queue(int32_t map, int32_t kind);
// The same with a buffer that is deleted after the event.
void AsyncEvent_QueueWithBuffer(int32_t map, int32_t buffer, int32_t kind);
// The completion and cleanup of queued results (the routines handed to extensions reach them).
int32_t AsyncEvent_QueuedCompletion(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
void AsyncEvent_QueuedCleanup(HTTP_REQ_CONTEXT* request);
