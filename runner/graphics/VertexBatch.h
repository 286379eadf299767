// The vertex batch: callers ask for room for n vertices of a primitive type, texture
// and layout, write them straight into the returned memory, and the batch draws them
// later in one call. Three storage methods: one growing buffer used as a ring (0), a
// pool of buffers with one layout each (1), or one growing block drawn from memory (2).
#pragma once
#include <cstdint>

#include "graphics/RenderStateCache.h"

struct GRTexture;

// Batch vertex layouts by size; any other kind is a vertex format id (bit 0x1000000).
struct BatchVertex16 {
    float x, y, z;
    uint32_t colour;
};
struct BatchVertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
struct BatchVertex36 {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(BatchVertex16) == 16 && sizeof(BatchVertex24) == 24 && sizeof(BatchVertex36) == 36);

enum PrimitiveType : int32_t {
    PR_POINTLIST = 1, PR_LINELIST = 2, PR_LINESTRIP = 3,
    PR_TRIANGLELIST = 4, PR_TRIANGLESTRIP = 5, PR_TRIANGLEFAN = 6,
};

constexpr uint32_t kVertexFormatIdBit = 0x1000000;

constexpr uint32_t VPB_LOCKED = 1;
constexpr uint32_t VPB_DYNAMIC = 2;
constexpr uint32_t VPB_USED = 4;
constexpr uint32_t VPB_BYTES = 8;

// Lock options recorded for the last lock (the device keeps vertices in memory, so they
// only document the access pattern).
enum VertexLockOption : uint32_t { VLOCK_NONE = 0, VLOCK_DISCARD = 1, VLOCK_NOOVERWRITE = 2 };

// One vertex buffer of the pool, also the record of a script vertex buffer. The vertices
// live in a block of the memory manager that is drawn from directly.
struct VertexPoolBuffer {
    VertexPoolBuffer* previous = nullptr;
    VertexPoolBuffer* next = nullptr;
    uint32_t flags = 0;
    uint8_t* vertexBuffer = nullptr;   // the buffer's memory
    uint32_t bufferBytes = 0;
    uint32_t format = 0;
    uint32_t stride = 0;
    uint32_t batchStart = 0;
    uint32_t writePosition = 0;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    int64_t frameStamp = 0;
    uint32_t lastLockOption = VLOCK_NONE;

    void Lock();
    void Unlock();
    void Release();
    void Upload(const void* source, uint32_t bytes);
};

constexpr uint32_t VPOOL_OPTION_DYNAMIC = 2;
constexpr uint32_t VPOOL_OPTION_BYTES = 8;

struct VertexBatchState {
    int32_t type = -1;
    GRTexture* texture = nullptr;
    bool textureValid = false;      // false: the sentinel after a flush
    uint32_t kind = 0;
    uint32_t stride = 0;
    VertexPoolBuffer* current = nullptr;
    uint8_t* writeBase = nullptr;
    uint32_t vertexCount = 0;
    bool noJoin = true;
};

struct VertexPoolState {
    VertexPoolBuffer* head = nullptr;
    VertexPoolBuffer* tail = nullptr;
    int64_t frame = 0;
    uint32_t minPoolSize = 16384;
    VertexPoolBuffer* single = nullptr;
    uint32_t singleCapacity = 294912;
    uint8_t* systemBlock = nullptr;
    uint32_t systemCapacity = 294912;
    int64_t buffersCreated = 0;
    int64_t bytesAllocated = 0;
    int64_t triangles = 0;
    int64_t drawCalls = 0;
    bool used36 = false;            // the 36-byte layout was used (read by the models)
};

extern VertexBatchState g_Batch;
// Draw calls of the batch in this frame (the debug overlay shows and resets it).
extern int64_t g_BatchDrawCount;
extern VertexPoolState g_VertexPool;

void Graphics_SetVertexBufferMethod(int32_t method);
int32_t Graphics_GetVertexBufferMethod();

void* Graphics_AllocVerts(int32_t type, GRTexture* texture, uint32_t kind, int32_t n);

// Whether vertices of the primitive type, texture and layout join the open batch: it has them
// all, it may be joined, and no state has changed since it opened.
inline bool Graphics_BatchJoins(int32_t type, GRTexture* texture, uint32_t kind) {
    return g_Batch.type == type && g_Batch.textureValid && g_Batch.texture == texture && g_Batch.kind == kind &&
           RenderStateCache::CombinedDirtyMask() == 0 && !g_Batch.noJoin;
}

// Graphics_AllocVerts's most common case, without a call: the open batch of the ring buffer
// takes n more vertices of its primitive type, texture and layout when no state has changed
// since it opened and the ring has room for them after it. Null when that is not so; the
// caller then asks Graphics_AllocVerts, which answers every other case.
inline void* Graphics_JoinVerts(int32_t type, GRTexture* texture, uint32_t kind, int32_t n) {
    VertexPoolBuffer* b = g_Batch.current;
    if (!Graphics_BatchJoins(type, texture, kind) || b == nullptr ||
        (b->flags & (VPB_LOCKED | VPB_BYTES)) != (VPB_LOCKED | VPB_BYTES) || n < 0) {
        return nullptr;
    }
    const uint64_t bytes = static_cast<uint64_t>(n) * g_Batch.stride;
    if (b->writePosition + bytes > b->size) return nullptr;
    uint8_t* result = g_Batch.writeBase + (b->writePosition - b->batchStart);
    b->writePosition += static_cast<uint32_t>(bytes);
    return result;
}
void GraphicsFlush();
void Graphics_UnallocVerts(int32_t n);
inline int32_t Graphics_GetMaxBatchVertices() { return 65536; }
void Graphics_DrawBatch(int32_t type, int32_t count, const void* memory, uint32_t kind);
void Graphics_DrawVertexBuffer(int32_t type, int32_t count, GRTexture* texture, VertexPoolBuffer* record);
void Graphics_ResetVertexPool();
void VertexPool_FreeAll();
void VertexPool_Create(VertexPoolBuffer* record, uint32_t format, uint32_t size, uint32_t options);
VertexPoolBuffer* Graphics_FindPoolBuffer(int32_t n, uint32_t format);
// Ends a batch that uses the record (it is about to be freed).
void Graphics_ForgetTexture(GRTexture* record);
// Parts that draw directly on the device end the batch this way.
void Graphics_EndBatchForDirectDraw();

// The device format code of a batch kind (16, 24, 36), or the kind itself.
uint32_t Graphics_KindFormat(uint32_t kind);
// Bytes per vertex of a format code or vertex format id; 0 when unknown.
uint32_t Graphics_FormatStride(uint32_t format);
// Primitives drawn from a vertex count.
int32_t Graphics_PrimitiveCount(int32_t type, int32_t count);
