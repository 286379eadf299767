// The table that maps script handles to buffers. It owns the buffers in it.
#include <cstring>

#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {
// Indexed by handle. A null entry means the handle is free, so growth has to null the new entries
// and a delete has to null the old one.
IBuffer** g_Buffers = nullptr;
int32_t g_BufferCapacity = 0;
constexpr int32_t FIRST_CAPACITY = 32;
}  // namespace KW_LOCAL
}  // namespace

IBuffer* Buffer_Get(int32_t handle) {
    if (handle < 0 || handle >= KW_LOCAL::g_BufferCapacity) return nullptr;
    return KW_LOCAL::g_Buffers[handle];
}

// Returns the lowest free handle and doubles a full table, so the capacity runs 0, 32, 64, 128.
// The slot is not reserved: the caller must store a buffer in it before the next search, or the
// same handle is given out twice.
int32_t Buffer_FindFreeSlot() {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < g_BufferCapacity; ++i) {
        if (g_Buffers[i] == nullptr) return i;
    }
    int32_t first = g_BufferCapacity;
    int32_t capacity = g_BufferCapacity == 0 ? FIRST_CAPACITY : g_BufferCapacity * 2;
    MemoryManager_ReAllocPtr(reinterpret_cast<void**>(&g_Buffers), size_t(capacity) * sizeof(IBuffer*), __FILE__,
                             __LINE__);
    // The search and Buffer_DeleteAll read every slot below the capacity, so the new ones must be
    // null before the capacity covers them.
    std::memset(g_Buffers + first, 0, size_t(capacity - first) * sizeof(IBuffer*));
    g_BufferCapacity = capacity;
    return first;
}

int32_t Buffer_AddToTable(IBuffer* buffer) {
    int32_t slot = Buffer_FindFreeSlot();
    KW_LOCAL::g_Buffers[slot] = buffer;
    return slot;
}

int32_t Buffer_Create(void* block, int32_t size, bool owns) {
    int32_t slot = Buffer_FindFreeSlot();
    KW_LOCAL::g_Buffers[slot] = new Buffer_Standard(block, size, BUFFER_FIXED, 1, owns);
    return slot;
}

int32_t Buffer_CreateByType(int32_t size, int32_t type, int32_t alignment) {
    int32_t slot = Buffer_FindFreeSlot();
    switch (type) {
        case BUFFER_FAST:
            KW_LOCAL::g_Buffers[slot] = new Buffer_Fast(size, alignment);
            break;
        case BUFFER_FIXED:
        case BUFFER_GROW:
        case BUFFER_WRAP:
        case BUFFER_VBUFFER:
            KW_LOCAL::g_Buffers[slot] = new Buffer_Standard(size, type, alignment);
            break;
        default:
            Runtime_Error(
                "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                "buffer_vbuffer");
            break;
    }
    return slot;
}

// Handles outside the table are ignored, and deleting a free one does nothing because delete
// accepts null. The nulled slot can then be reused for a new buffer.
void Buffer_Delete(int32_t handle) {
    using namespace KW_LOCAL;
    if (handle < 0 || handle >= g_BufferCapacity) return;
    delete g_Buffers[handle];
    g_Buffers[handle] = nullptr;
}

void Buffer_DeleteAll() {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < g_BufferCapacity; ++i) delete g_Buffers[i];
    MEM_FREE(g_Buffers);
    // Back to the starting state, so the next create allocates 32 slots again.
    g_Buffers = nullptr;
    g_BufferCapacity = 0;
}

int32_t Buffer_TableCapacity() { return KW_LOCAL::g_BufferCapacity; }
