// The vertex buffer table, growing blocks, freezing, drawing, deleting, and what the buffer
// built-ins read of a vertex buffer.
#include "graphics/VertexBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/MemoryManager.h"
#include "graphics/GraphicsServices.h"
#include "graphics/VertexFormat.h"
#include "storage/BufferFunctions.h"

namespace {
namespace KW_LOCAL {

// Keeps vertex buffers in a table whose slot number is the index handed out, and carries each one
// from its growing memory block to drawing. Freezing uploads the drawable vertices to a device
// buffer and drops the block for good. VertexBuffer_DrawableCount sets how many vertices
// submitting, freezing and lookup may use, so they share one limit. The table owns the records,
// and an emptied slot is given out again.
std::vector<VertexBuffer*> s_Buffers;
constexpr size_t kFirstTableSize = 32;

// Leaves the table slot alone: the caller must clear it, or the whole table, or the slot would
// point at freed memory.
void Destroy(VertexBuffer* b) {
    if (b->data != nullptr) MEM_FREE(b->data);
    if (b->device != nullptr) {
        b->device->Release();
        delete b->device;
    }
    delete b;
}

}  // namespace KW_LOCAL
}  // namespace

int32_t VertexBuffer_Create(uint32_t size) {
    using namespace KW_LOCAL;
    auto* b = new VertexBuffer();
    b->data = static_cast<uint8_t*>(MEM_ALLOC(size));
    b->capacity = b->data != nullptr ? size : 0;
    // The lowest empty slot is reused, so after a deletion an old index can name a new buffer. A
    // full table grows from 0 to 32, then 64 slots, and the first added slot is taken.
    auto empty = std::find(s_Buffers.begin(), s_Buffers.end(), nullptr);
    if (empty == s_Buffers.end()) {
        const size_t old = s_Buffers.size();
        s_Buffers.resize(old == 0 ? kFirstTableSize : old * 2, nullptr);
        empty = s_Buffers.begin() + static_cast<std::ptrdiff_t>(old);
    }
    *empty = b;
    return static_cast<int32_t>(empty - s_Buffers.begin());
}

VertexBuffer* VertexBuffer_Get(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(KW_LOCAL::s_Buffers.size())) return nullptr;
    return KW_LOCAL::s_Buffers[static_cast<size_t>(index)];
}

void VertexBuffer_GrowTo(VertexBuffer* b, int64_t end, int32_t stride) {
    int64_t capacity = b->capacity;
    // With capacity 256, end 300 and stride 20, one step gives 256 + 128 + 20 = 404. The smallest
    // step of 1 keeps the loop moving when capacity and stride are both 0.
    if (capacity >= end) return;
    while (capacity < end) capacity += std::max<int64_t>(capacity / 2 + stride, 1);
    // A step can overshoot the largest block although `end` itself fits, so the capacity is cut
    // back to the limit.
    if (capacity > kVertexBufferMaxBytes) {
        if (end > kVertexBufferMaxBytes) MemoryManager_OutOfMemory(static_cast<uint64_t>(end));
        capacity = kVertexBufferMaxBytes;
    }
    // The block may move here, so a pointer taken into the old data must not be used afterwards.
    b->data = static_cast<uint8_t*>(MEM_REALLOC(b->data, static_cast<size_t>(capacity)));
    b->capacity = static_cast<uint32_t>(capacity);
}

void VertexBuffer_EnsureRoom(VertexBuffer* b) {
    if (b->writing == nullptr) return;
    VertexBuffer_GrowTo(b, static_cast<int64_t>(b->writePosition) + b->writing->stride, b->writing->stride);
}

int32_t VertexBuffer_DrawableCount(const VertexBuffer* b) {
    const VertexFormat* format = b->contents;
    if (format == nullptr || format->stride <= 0 || b->vertexCount <= 0) return 0;
    uint32_t bytes = b->capacity;
    // A frozen buffer has no block, so its device buffer sets the limit; once that is released the
    // count is 0.
    if (b->frozen) bytes = b->device != nullptr ? b->device->bufferBytes : 0;
    // A block of 32768 bytes with stride 24 holds 1365 whole vertices, so a vertex count of 2000
    // is cut to 1365.
    return std::min<int32_t>(b->vertexCount, static_cast<int32_t>(bytes / static_cast<uint32_t>(format->stride)));
}

void VertexBuffer_Freeze(VertexBuffer* b) {
    const int32_t count = VertexBuffer_DrawableCount(b);
    if (count > 0) {
        auto* device = new VertexPoolBuffer();
        VertexPool_Create(device, static_cast<uint32_t>(b->contents->id), static_cast<uint32_t>(count), 0);
        // Returning here leaves the buffer unfrozen with its block intact, so it can still be
        // drawn through the batch.
        if (device->vertexBuffer == nullptr) {  // reported by the pool
            delete device;
            return;
        }
        device->Upload(b->data, static_cast<uint32_t>(count) * static_cast<uint32_t>(b->contents->stride));
        b->device = device;
    }
    b->frozen = true;
    // The capacity keeps its old value, while the null pointer below stops Destroy from freeing
    // the block twice.
    if (b->data != nullptr) MEM_FREE(b->data);
    b->data = nullptr;
}

void VertexBuffer_Submit(VertexBuffer* b, int32_t type, GRTexture* texture) {
    const int32_t count = VertexBuffer_DrawableCount(b);
    // A count above 0 also proves that the contents format is set, which the code below relies on.
    if (count <= 0) return;
    if (b->frozen) {
        Graphics_DrawVertexBuffer(type, count, texture, b->device);
        return;
    }
    const VertexFormat* format = b->contents;
    void* vertices = Graphics_AllocVerts(type, texture, static_cast<uint32_t>(format->id), count);
    if (vertices != nullptr) std::memcpy(vertices, b->data, static_cast<size_t>(count) * format->stride);
}

bool VertexBuffer_Delete(int64_t index) {
    VertexBuffer* b = VertexBuffer_Get(index);
    if (b == nullptr) return false;
    KW_LOCAL::Destroy(b);
    KW_LOCAL::s_Buffers[static_cast<size_t>(index)] = nullptr;
    return true;
}

void VertexBuffer_FreeAll() {
    using namespace KW_LOCAL;
    for (VertexBuffer* b : s_Buffers) {
        if (b != nullptr) Destroy(b);
    }
    s_Buffers.clear();
    s_Buffers.shrink_to_fit();
}

void VertexBuffer_ReleaseAllDevice() {
    for (VertexBuffer* b : KW_LOCAL::s_Buffers) {
        if (b == nullptr || b->device == nullptr) continue;
        b->device->Release();
        delete b->device;
        // The buffer stays frozen without a device buffer, and since its block went at freezing,
        // it draws nothing from now on.
        b->device = nullptr;
    }
}

void VertexBuffer_ForgetFormat(const VertexFormat* format) {
    for (VertexBuffer* b : KW_LOCAL::s_Buffers) {
        if (b == nullptr) continue;
        if (b->writing == format) {
            b->writing = nullptr;
            b->writtenMask = 0;
            b->elementsOfVertex = 0;
            b->elementCount = 0;
        }
        if (b->contents == format) b->contents = nullptr;
    }
}

// Despite the service's name, the hook releases only device buffers; the records and their indices
// survive it.
void VertexBuffer_InstallServices() { Graphics_Services().vertexBuffersFreeAll = VertexBuffer_ReleaseAllDevice; }

bool VertexBuffer_Lookup(int32_t index, BufferVertexSource* out) {
    const VertexBuffer* b = VertexBuffer_Get(index);
    if (b == nullptr) return false;
    out->data = b->frozen ? nullptr : b->data;
    out->vertexCount = VertexBuffer_DrawableCount(b);
    out->frozen = b->frozen;
    out->vertexSize = b->contents != nullptr ? b->contents->stride : 0;
    return true;
}
