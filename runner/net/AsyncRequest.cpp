/*
 * Keeps the linked list of request records and hands out their ids. Constructing a record links it
 * at once, but destroying one does not unlink it, so deletion goes through AsyncRequest_Remove or
 * follows AsyncRequest_Unlink. Records and AsyncRequest_TakeId draw ids from the same counter.
 */
#include "net/AsyncRequest.h"

#include <cstring>

#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "storage/DSHandles.h"

namespace {
namespace KW_LOCAL {

HTTP_REQ_CONTEXT* g_Head = nullptr;
int32_t g_NextId = 0;

}  // namespace KW_LOCAL
}  // namespace

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* address, int32_t blockSize, AsyncCompletion completionRoutine,
                                   AsyncCleanup cleanupRoutine, void* user, bool append)
    : completion(completionRoutine), cleanup(cleanupRoutine), userData(user), id(KW_LOCAL::g_NextId++), dataSize(blockSize) {
    using namespace KW_LOCAL;
    if (address != nullptr) url = String_Duplicate(address);
    if (blockSize > 0) {
        data = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(blockSize)));
        std::memset(data, 0xFF, static_cast<size_t>(blockSize));
    }
    if (append && g_Head != nullptr) {
        HTTP_REQ_CONTEXT* tail = g_Head;
        while (tail->next != nullptr) tail = tail->next;
        tail->next = this;
    } else {
        next = g_Head;
        g_Head = this;
    }
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    if (data != nullptr) MEM_FREE(data);
    if (url != nullptr) MEM_FREE(url);
    if (headerMap != -1) DS_DestroyHandle(DS_KIND_MAP, headerMap);
}

HTTP_REQ_CONTEXT* AsyncRequest_Head() { return KW_LOCAL::g_Head; }

// The answer holds only until the next record is constructed or AsyncRequest_TakeId is called.
int32_t AsyncRequest_PeekId() { return KW_LOCAL::g_NextId; }

int32_t AsyncRequest_TakeId() { return KW_LOCAL::g_NextId++; }

HTTP_REQ_CONTEXT* AsyncRequest_Find(int32_t id) {
    for (HTTP_REQ_CONTEXT* r = KW_LOCAL::g_Head; r != nullptr; r = r->next)
        if (r->id == id) return r;
    return nullptr;
}

bool AsyncRequest_Unlink(HTTP_REQ_CONTEXT* request) {
    using namespace KW_LOCAL;
    // The loop holds the address of the pointer that leads to each record, either g_Head or a
    // predecessor's next, so unlinking the first record needs no case of its own.
    for (HTTP_REQ_CONTEXT** link = &g_Head; *link != nullptr; link = &(*link)->next) {
        if (*link == request) {
            *link = request->next;
            request->next = nullptr;
            return true;
        }
    }
    return false;
}

void AsyncRequest_Remove(HTTP_REQ_CONTEXT* request) {
    if (request != nullptr && AsyncRequest_Unlink(request)) delete request;
}

void AsyncRequest_DropGameRequests() {
    for (HTTP_REQ_CONTEXT* r = KW_LOCAL::g_Head; r != nullptr;) {
        // Read before the removal, which clears r->next and frees r.
        HTTP_REQ_CONTEXT* next = r->next;
        // Deleting one may close its form; it never touches another record of the list.
        if (r->endsWithGame) AsyncRequest_Remove(r);
        r = next;
    }
}

void AsyncRequest_FreeAll() {
    using namespace KW_LOCAL;
    while (g_Head != nullptr) AsyncRequest_Remove(g_Head);
    // Reset only once the list is empty, so a new record cannot share its id with one still
    // listed.
    g_NextId = 0;
}
