/*
 * Gathers vertices of the same type, texture and kind into one open batch, so that many small
 * requests become one draw call. Graphics_AllocVerts extends the open batch or flushes it and
 * starts another, and returns memory for the caller to fill; GraphicsFlush sets the texture, draws
 * and closes the batch. The method chooses the storage: 2 is a plain memory block, 1 a pool of
 * buffers by format, anything else a single ring buffer counted in bytes. The state lives in
 * g_Batch and g_VertexPool, and Graphics_ResetVertexPool advances the frame counter that tells
 * when pool buffers may be used again.
 */
#include "graphics/VertexBatch.h"

#include <algorithm>
#include <cstring>

#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/RenderStateCache.h"

VertexBatchState g_Batch;
int64_t g_BatchDrawCount = 0;
VertexPoolState g_VertexPool;

namespace {
namespace KW_LOCAL {

int32_t s_Method = 0;

// The largest vertex block one buffer may hold.
constexpr uint64_t kMaxBufferBytes = 0x40000000ull;

// In a byte-counted buffer size, writePosition and batchStart are bytes; in the others they are
// vertices. Code that touches these fields has to ask which one it has.
bool IsByteCounted(const VertexPoolBuffer* b) { return (b->flags & VPB_BYTES) != 0; }

void LinkTail(VertexPoolBuffer* b) {
    b->previous = g_VertexPool.tail;
    b->next = nullptr;
    if (g_VertexPool.tail != nullptr) {
        g_VertexPool.tail->next = b;
    } else {
        g_VertexPool.head = b;
    }
    g_VertexPool.tail = b;
}

// Head and tail change only when they point at this buffer, so unlinking one that is not in the
// list leaves the list whole.
void Unlink(VertexPoolBuffer* b) {
    if (b->previous != nullptr) {
        b->previous->next = b->next;
    } else if (g_VertexPool.head == b) {
        g_VertexPool.head = b->next;
    }
    if (b->next != nullptr) {
        b->next->previous = b->previous;
    } else if (g_VertexPool.tail == b) {
        g_VertexPool.tail = b->previous;
    }
    b->previous = b->next = nullptr;
}

void ReportBufferFailure(uint64_t bytes) {
    Runtime_Error("Fatal Error: Can not create vertex buffer of size %d bytes\n%d vertex buffers allocated with total "
                  "size of %d KB\n",
                  static_cast<int32_t>(std::min<uint64_t>(bytes, 0x7FFFFFFF)),
                  static_cast<int32_t>(g_VertexPool.buffersCreated),
                  static_cast<int32_t>(g_VertexPool.bytesAllocated / 1024));
}

// Makes the buffer's memory; false when the size cannot be had.
bool CreateBufferMemory(VertexPoolBuffer* b, uint64_t bytes) {
    // A format with stride 0 asks for 0 bytes and is refused here. The counters move only on
    // success.
    if (bytes == 0 || bytes > kMaxBufferBytes) return false;
    b->vertexBuffer = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(bytes)));
    b->bufferBytes = static_cast<uint32_t>(bytes);
    ++g_VertexPool.buffersCreated;
    g_VertexPool.bytesAllocated += static_cast<int64_t>(bytes);
    return true;
}

// Makes a format current on the device; false when it cannot be drawn.
bool ApplyFormat(uint32_t format) {
    if (g_pGfxDevice == nullptr) return false;
    // A format with the id bit goes to the vertex format service and cannot be drawn when that
    // service is not installed. Other formats are handed to the device as FVF bits.
    if ((format & kVertexFormatIdBit) != 0) {
        return Graphics_Services().vertexFormatApply != nullptr && Graphics_Services().vertexFormatApply(format);
    }
    return g_pGfxDevice->SetFVF(format);
}

uint32_t DrawType(int32_t type) { return type >= 1 && type <= 6 ? static_cast<uint32_t>(type) : 1u; }

}  // namespace KW_LOCAL
}  // namespace

void Graphics_SetVertexBufferMethod(int32_t method) {
    // Has to come before the change: the flush looks at the method to find where the open batch's
    // vertices are.
    GraphicsFlush();
    KW_LOCAL::s_Method = method;
}

int32_t Graphics_GetVertexBufferMethod() { return KW_LOCAL::s_Method; }

// Kinds 16, 24 and 36 stand for three built-in formats; any other kind is already a format and
// passes through.
uint32_t Graphics_KindFormat(uint32_t kind) {
    switch (kind) {
        case 16: return GFX_FVF_BATCH16;
        case 24: return GFX_FVF_BATCH24;
        case 36: return GFX_FVF_BATCH36;
        default: return kind;
    }
}

// Adds up the parts the format names: position, diffuse and one texture coordinate pair give 12 +
// 4 + 8 = 24 bytes. A result of 0 means the format is unknown, and Graphics_AllocVerts refuses it.
uint32_t Graphics_FormatStride(uint32_t format) {
    if ((format & kVertexFormatIdBit) != 0) {
        return Graphics_Services().vertexFormatStride != nullptr ? Graphics_Services().vertexFormatStride(format) : 0;
    }
    uint32_t size = 0;
    if ((format & GFX_FVF_POSITION_MASK) == GFX_FVF_XYZ) size += 12;
    if ((format & GFX_FVF_NORMAL) != 0) size += 12;
    if ((format & GFX_FVF_DIFFUSE) != 0) size += 4;
    if ((format & GFX_FVF_SPECULAR) != 0) size += 4;
    size += 8 * ((format & GFX_FVF_TEXCOUNT_MASK) >> GFX_FVF_TEXCOUNT_SHIFT);
    return size;
}

// Left-over vertices are dropped: 7 vertices make 2 triangles as a list and 5 as a strip. Short
// strips give 0 or less (1 vertex in a triangle strip gives -1), so callers test for a positive
// count.
int32_t Graphics_PrimitiveCount(int32_t type, int32_t count) {
    switch (type) {
        case PR_LINELIST: return count / 2;
        case PR_LINESTRIP: return count - 1;
        case PR_TRIANGLELIST: return count / 3;
        case PR_TRIANGLESTRIP:
        case PR_TRIANGLEFAN: return count - 2;
        default: return count;
    }
}

// ---- Pool buffers ------------------------------------------------------------------------

void VertexPoolBuffer::Lock() {
    // A second lock must not move batchStart, or the vertices already in the batch would be lost
    // from its count.
    if ((flags & VPB_LOCKED) != 0) return;
    // The offset is in bytes: position 10 with stride 24 gives 240, while a byte-counted position
    // is used as it is.
    const uint32_t offset = (flags & VPB_BYTES) != 0 ? writePosition : writePosition * stride;
    batchStart = writePosition;
    // The first lock of a vertex-counted buffer marks it used, which is how
    // Graphics_ResetVertexPool knows to rewind and stamp it. Byte-counted buffers do not get the
    // mark here.
    if ((flags & VPB_BYTES) == 0 && (flags & VPB_USED) == 0) {
        flags |= VPB_USED;
        lastLockOption = (flags & VPB_DYNAMIC) != 0 ? VLOCK_DISCARD : VLOCK_NONE;
    } else if ((flags & VPB_DYNAMIC) == 0) {
        lastLockOption = VLOCK_NONE;
    } else {
        lastLockOption = offset > 0 ? VLOCK_NOOVERWRITE : VLOCK_DISCARD;
    }
    // The offset is held to the buffer's size, so the pointer never goes past the end of the
    // memory.
    data = vertexBuffer != nullptr ? vertexBuffer + std::min(offset, bufferBytes) : nullptr;
    flags |= VPB_LOCKED;
}

void VertexPoolBuffer::Unlock() {
    if ((flags & VPB_LOCKED) == 0) return;
    flags &= ~VPB_LOCKED;
    data = nullptr;
}

// Frees the memory but leaves the object and its list links; a buffer in the pool must also be
// unlinked before it is deleted. Calling it twice does no harm, as the pointer is cleared.
void VertexPoolBuffer::Release() {
    Unlock();
    if (vertexBuffer != nullptr) {
        MEM_FREE(vertexBuffer);
        vertexBuffer = nullptr;
    }
    bufferBytes = 0;
}

// Replaces the contents from the start of the buffer. A locked buffer is left alone, and bytes
// beyond its size are cut off.
void VertexPoolBuffer::Upload(const void* source, uint32_t bytes) {
    if ((flags & VPB_LOCKED) != 0 || source == nullptr) return;
    if (vertexBuffer == nullptr) {
        Runtime_NonFatalError("Error: Could not update vertex buffer");
        return;
    }
    bytes = std::min(bytes, bufferBytes);
    lastLockOption = (flags & VPB_DYNAMIC) != 0 ? VLOCK_DISCARD : VLOCK_NONE;
    std::memcpy(vertexBuffer, source, bytes);
}

// Nothing is returned: on failure vertexBuffer stays null, and that is what the caller tests. With
// the bytes option the size is used as it is, otherwise it is multiplied by the stride.
void VertexPool_Create(VertexPoolBuffer* record, uint32_t format, uint32_t size, uint32_t options) {
    record->format = format;
    record->stride = Graphics_FormatStride(format);
    record->size = size;
    record->frameStamp = 0;
    if ((options & VPOOL_OPTION_BYTES) != 0) record->flags |= VPB_BYTES;
    const uint64_t bytes = (record->flags & VPB_BYTES) != 0 ? size : static_cast<uint64_t>(size) * record->stride;
    if (!KW_LOCAL::CreateBufferMemory(record, bytes)) {
        KW_LOCAL::ReportBufferFailure(bytes);
        return;
    }
    if ((options & VPOOL_OPTION_DYNAMIC) != 0) record->flags |= VPB_DYNAMIC;
}

VertexPoolBuffer* Graphics_FindPoolBuffer(int32_t n, uint32_t format) {
    using namespace KW_LOCAL;
    const uint32_t want = static_cast<uint32_t>(std::max(n, 0));
    for (VertexPoolBuffer* b = g_VertexPool.head; b != nullptr; b = b->next) {
        // Besides format and room, the last use must be more than 4 frames back: a buffer stamped
        // in frame 10 is taken again from frame 15 on. The size is compared with the position
        // first so that the subtraction cannot wrap.
        if (b->format == format && b->size >= b->writePosition && b->size - b->writePosition >= want &&
            b->frameStamp + 4 < g_VertexPool.frame) {
            return b;
        }
    }
    // A small request still gets a buffer of the minimum size, which later batches of the same
    // format can go on filling.
    const uint32_t count = std::max(want, g_VertexPool.minPoolSize);
    auto* b = new VertexPoolBuffer();
    b->format = format;
    b->stride = Graphics_FormatStride(format);
    b->size = count;
    const uint64_t bytes = static_cast<uint64_t>(count) * b->stride;
    if (!CreateBufferMemory(b, bytes)) {
        delete b;
        ReportBufferFailure(bytes);
        return nullptr;
    }
    b->flags |= VPB_DYNAMIC;
    LinkTail(b);
    // A stamp 7 frames back passes the age test at once, so the next batches of this frame can
    // share the new buffer. It starts to rest only when the frame's reset stamps it.
    b->frameStamp = g_VertexPool.frame - 7;
    return b;
}

// ---- The batch ------------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

// Returns the place for the next n vertices and moves the write position past them. The address is
// counted from the batch's start, so g_Batch.writeBase and g_Batch.stride must already belong to
// this buffer. With a byte position of 96 and a batch start of 48 the result is writeBase + 48.
void* ResultFromBuffer(VertexPoolBuffer* b, int32_t n) {
    const uint32_t unit = IsByteCounted(b) ? 1u : b->stride;
    uint8_t* result = g_Batch.writeBase + static_cast<size_t>(b->writePosition - b->batchStart) * unit;
    b->writePosition += IsByteCounted(b) ? static_cast<uint32_t>(n) * g_Batch.stride : static_cast<uint32_t>(n);
    return result;
}

// Computed in 64 bits, so a large n cannot wrap and seem to fit. In a byte-counted buffer at
// position 100, 10 vertices of stride 24 need a size of at least 340.
bool BufferHasRoom(const VertexPoolBuffer* b, int32_t n) {
    const uint64_t pos = b->writePosition;
    if (IsByteCounted(b)) {
        return b->size >= pos + static_cast<uint64_t>(n) * g_Batch.stride && b->size >= pos + static_cast<uint64_t>(n);
    }
    return b->size >= pos + static_cast<uint64_t>(n);
}

// The open batch of the ring buffer has no room left for n more vertices: its vertices move to
// the ring's start, into a larger ring when the ring cannot hold them with the n more, so that
// the batch goes on instead of being drawn in two calls. The device copies the vertices when it
// draws them, so nothing drawn earlier is read from the ring again. False when the ring cannot
// grow that far.
bool MakeRoomInRingBatch(int32_t n) {
    VertexPoolBuffer* ring = g_VertexPool.single;
    if (ring == nullptr || g_Batch.current != ring || ring->vertexBuffer == nullptr) return false;
    // The bytes of the open batch. They move below, so pointers returned by earlier
    // Graphics_AllocVerts calls for this batch no longer point into it; callers must finish
    // writing before they ask for more.
    const uint32_t held = ring->writePosition - ring->batchStart;
    const uint64_t need = held + static_cast<uint64_t>(n) * g_Batch.stride;
    if (need > kMaxBufferBytes) return false;
    if (need > ring->size) {
        // Doubles until the batch fits: a ring of 1000 bytes that needs 2500 grows to 4000, up to
        // the largest block allowed.
        uint64_t capacity = ring->size;
        while (capacity < need) capacity *= 2;
        capacity = std::min<uint64_t>(capacity, kMaxBufferBytes);
        auto* grown = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(capacity)));
        if (grown == nullptr) return false;
        std::memcpy(grown, ring->vertexBuffer + ring->batchStart, held);
        MEM_FREE(ring->vertexBuffer);
        g_VertexPool.bytesAllocated += static_cast<int64_t>(capacity) - ring->bufferBytes;
        ring->vertexBuffer = grown;
        ring->bufferBytes = ring->size = g_VertexPool.singleCapacity = static_cast<uint32_t>(capacity);
    } else {
        // The old and new places can overlap, which memmove allows and memcpy does not.
        std::memmove(ring->vertexBuffer, ring->vertexBuffer + ring->batchStart, held);
    }
    // The start, the write position and both base pointers have to change together, as
    // ResultFromBuffer computes the next address from all of them.
    ring->batchStart = 0;
    ring->writePosition = held;
    ring->data = g_Batch.writeBase = ring->vertexBuffer;
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

// Returns room for n vertices that the caller must fill before the next request or flush, or null
// when the memory or format cannot be had. A negative n counts as 0.
void* Graphics_AllocVerts(int32_t type, GRTexture* texture, uint32_t kind, int32_t n) {
    using namespace KW_LOCAL;
    if (n < 0) n = 0;
    const int32_t method = s_Method;

    if (Graphics_BatchJoins(type, texture, kind)) {
        if (method == 2) {
            // The block is not grown while it holds an open batch. When the new vertices do not
            // fit, the code falls through to the flush, which draws what is there.
            const uint64_t need = (static_cast<uint64_t>(g_Batch.vertexCount) + n) * g_Batch.stride;
            if (g_VertexPool.systemCapacity >= need) {
                uint8_t* result = g_Batch.writeBase + static_cast<size_t>(g_Batch.vertexCount) * g_Batch.stride;
                g_Batch.vertexCount += static_cast<uint32_t>(n);
                return result;
            }
        } else if (g_Batch.current != nullptr && (g_Batch.current->flags & VPB_LOCKED) != 0 &&
                   (BufferHasRoom(g_Batch.current, n) || (method == 0 && MakeRoomInRingBatch(n)))) {
            return ResultFromBuffer(g_Batch.current, n);
        }
    }

    // Draws the old batch while g_Batch still describes it; the lines below overwrite that
    // description.
    GraphicsFlush();
    const uint32_t format = Graphics_KindFormat(kind);
    const uint32_t stride = Graphics_FormatStride(format);
    if (stride == 0) {
        Runtime_Error("Fatal Error: Can not draw vertices of unknown format %u\n", kind);
        return nullptr;
    }
    // A type of 0 or more is what marks the batch as open for GraphicsFlush and
    // Graphics_UnallocVerts.
    g_Batch.type = type;
    g_Batch.texture = texture;
    g_Batch.textureValid = true;
    g_Batch.kind = kind;
    g_Batch.stride = stride;
    if (kind == 36) g_VertexPool.used36 = true;
    const uint64_t need = static_cast<uint64_t>(n) * stride;
    // Strips and fans build each primitive on the vertices before it, so joining two of them would
    // draw triangles or lines between the shapes.
    g_Batch.noJoin = type == PR_LINESTRIP || type == PR_TRIANGLESTRIP || type == PR_TRIANGLEFAN;

    if (method == 2) {
        if (need > kMaxBufferBytes) {
            ReportBufferFailure(need);
            return nullptr;
        }
        // The old block can be freed without copying, because the flush above has already drawn
        // its vertices. The new one is made below, where a missing block is allocated whatever the
        // reason.
        if (g_VertexPool.systemCapacity < need) {
            if (g_VertexPool.systemBlock != nullptr) MEM_FREE(g_VertexPool.systemBlock);
            g_VertexPool.systemBlock = nullptr;
            uint64_t capacity = g_VertexPool.systemCapacity;
            while (capacity < need) capacity *= 2;
            g_VertexPool.systemCapacity = static_cast<uint32_t>(std::min<uint64_t>(capacity, kMaxBufferBytes));
        }
        if (g_VertexPool.systemBlock == nullptr) {
            g_VertexPool.systemBlock = static_cast<uint8_t*>(MEM_ALLOC(g_VertexPool.systemCapacity));
        }
        g_Batch.writeBase = g_VertexPool.systemBlock;
        g_Batch.vertexCount = static_cast<uint32_t>(n);
        return g_Batch.writeBase;
    }

    VertexPoolBuffer* buffer = nullptr;
    if (method == 1) {
        buffer = Graphics_FindPoolBuffer(n, format);
        if (buffer == nullptr) return nullptr;
    } else {
        if (need > kMaxBufferBytes) {
            ReportBufferFailure(need);
            return nullptr;
        }
        // A reference to the pool's pointer, so that replacing the ring here replaces it for the
        // whole pool.
        VertexPoolBuffer*& single = g_VertexPool.single;
        if (single != nullptr && g_VertexPool.singleCapacity < need) {
            // The batch must let go of the ring before it is deleted, or the next use of
            // g_Batch.current would reach freed memory.
            if (g_Batch.current == single) g_Batch.current = nullptr;
            Unlink(single);
            single->Release();
            delete single;
            single = nullptr;
        }
        uint64_t capacity = g_VertexPool.singleCapacity;
        while (capacity < need) capacity *= 2;
        g_VertexPool.singleCapacity = static_cast<uint32_t>(std::min<uint64_t>(capacity, kMaxBufferBytes));
        if (single == nullptr) {
            single = new VertexPoolBuffer();
            // The ring serves every format, so it is made with format 0 and counted in bytes; the
            // stride comes from each batch.
            VertexPool_Create(single, 0, g_VertexPool.singleCapacity, VPOOL_OPTION_DYNAMIC | VPOOL_OPTION_BYTES);
            if (single->vertexBuffer == nullptr) {
                delete single;
                single = nullptr;
                return nullptr;
            }
            LinkTail(single);
            single->frameStamp = g_VertexPool.frame - 7;
        }
        // Goes back to the start when the rest is too short: size 1000, position 900 and a need of
        // 200 leave only 100, so the position becomes 0. The batch must lie in one piece for the
        // draw call.
        if (single->size - std::min(single->writePosition, single->size) < need) single->writePosition = 0;
        buffer = single;
    }
    g_Batch.current = buffer;
    // Locking sets the batch's start and the data pointer, so it has to come before writeBase is
    // taken and the first vertices are handed out.
    buffer->Lock();
    g_Batch.writeBase = buffer->data;
    return ResultFromBuffer(buffer, n);
}

// Draws count vertices from the storage of the current method. The memory argument is used only
// with method 2; otherwise the vertices come from the batch's buffer.
void Graphics_DrawBatch(int32_t type, int32_t count, const void* memory, uint32_t kind) {
    using namespace KW_LOCAL;
    const int32_t primitives = Graphics_PrimitiveCount(type, count);
    if (type == PR_TRIANGLELIST || type == PR_TRIANGLESTRIP || type == PR_TRIANGLEFAN) {
        g_VertexPool.triangles += std::max(primitives, 0);
    }
    if (primitives <= 0) return;

    const void* vertices = memory;
    uint32_t format = Graphics_KindFormat(kind);
    uint32_t stride = Graphics_FormatStride(format);
    if (s_Method != 2) {
        VertexPoolBuffer* b = g_Batch.current;
        if (b == nullptr || b->vertexBuffer == nullptr) return;
        b->Unlock();
        // A pool buffer counts its batch start in vertices and brings its own format; the ring's
        // start is already in bytes.
        if (s_Method == 1) {
            format = b->format;
            stride = b->stride;
            vertices = b->vertexBuffer + static_cast<size_t>(stride) * b->batchStart;
        } else {
            vertices = b->vertexBuffer + b->batchStart;
        }
    }
    if (vertices == nullptr || !ApplyFormat(format)) return;
    g_pGfxDevice->DrawPrimitiveUP(DrawType(type), static_cast<uint32_t>(primitives), vertices, stride);
    ++g_VertexPool.drawCalls;
    ++g_BatchDrawCount;
}

void GraphicsFlush() {
    using namespace KW_LOCAL;
    GraphicsProfileScope profile(kProfileFlush);
    if (g_Batch.type >= 0) {
        // The texture is set at the draw, not at the request, so requests that join a batch cause
        // no texture change.
        GR_D3D_SetTexture(g_DrawState.baseTextureStage, g_Batch.textureValid ? g_Batch.texture : nullptr);
        if (s_Method == 2) {
            Graphics_DrawBatch(g_Batch.type, static_cast<int32_t>(g_Batch.vertexCount), g_VertexPool.systemBlock,
                               g_Batch.kind);
            g_Batch.vertexCount = 0;
        } else if (VertexPoolBuffer* b = g_Batch.current; b != nullptr) {
            uint32_t count = b->writePosition >= b->batchStart ? b->writePosition - b->batchStart : 0;
            // Turns bytes into vertices: 240 bytes of stride 24 are 10. The lower bound of 1 keeps
            // a stride of 0 from dividing by zero.
            if (IsByteCounted(b)) count /= std::max(g_Batch.stride, 1u);
            Graphics_DrawBatch(g_Batch.type, static_cast<int32_t>(count), g_Batch.writeBase, g_Batch.kind);
            // The batch ends here even when it held no whole primitive, so that its
            // vertices are never drawn with the next batch.
            b->Unlock();
            // Marks the buffer as full, so that the next batch with vertices has to take another
            // one.
            if (g_Display.oneBatchPerBuffer && !IsByteCounted(b)) b->writePosition = b->size;
        }
    }
    // Closes the batch even if nothing was drawn, so the next request starts a new one.
    g_Batch.type = -1;
    g_Batch.noJoin = true;
    g_Batch.texture = nullptr;
    g_Batch.textureValid = false;
    g_Batch.kind = 0;
    // Comes after the draw, so that whatever it changes on the device cannot affect the batch just
    // drawn.
    RenderStateCache::Flush();
}

// Gives back the last n vertices of the open batch, for a caller that asked for more than it
// wrote. No more than the batch holds is taken back, so earlier batches in the same buffer stay
// whole: with 96 bytes held and stride 24, giving back 2 leaves 48, and giving back 10 leaves 0.
void Graphics_UnallocVerts(int32_t n) {
    if (g_Batch.type < 0 || n <= 0) return;
    if (KW_LOCAL::s_Method == 2) {
        g_Batch.vertexCount -= std::min(static_cast<uint32_t>(n), g_Batch.vertexCount);
        return;
    }
    VertexPoolBuffer* b = g_Batch.current;
    if (b == nullptr) return;
    const uint64_t units = KW_LOCAL::IsByteCounted(b) ? static_cast<uint64_t>(n) * g_Batch.stride : static_cast<uint64_t>(n);
    const uint32_t held = b->writePosition >= b->batchStart ? b->writePosition - b->batchStart : 0;
    b->writePosition -= static_cast<uint32_t>(std::min<uint64_t>(units, held));
}

void Graphics_DrawVertexBuffer(int32_t type, int32_t count, GRTexture* texture, VertexPoolBuffer* record) {
    if (record == nullptr || count <= 0) return;
    // The open batch was asked for earlier, so it is drawn first to keep the drawing order.
    GraphicsFlush();
    GR_D3D_SetTexture(g_DrawState.baseTextureStage, texture);
    const int32_t primitives = Graphics_PrimitiveCount(type, count);
    if (primitives <= 0) return;
    record->Unlock();
    // Vertices past the end of the buffer are never read.
    const uint64_t first = static_cast<uint64_t>(record->stride) * record->batchStart;
    // The whole range is checked in bytes: stride 24, batch start 10 and 6 vertices need 240 + 144
    // = 384 bytes. If they are not there, nothing is drawn.
    if (record->vertexBuffer == nullptr || record->stride == 0 ||
        first + static_cast<uint64_t>(count) * record->stride > record->bufferBytes) {
        return;
    }
    if (!KW_LOCAL::ApplyFormat(record->format)) return;
    g_pGfxDevice->DrawPrimitiveUP(KW_LOCAL::DrawType(type), static_cast<uint32_t>(primitives), record->vertexBuffer + first,
                                  record->stride);
    // Only the pool's counter rises here; g_BatchDrawCount counts batches alone.
    ++g_VertexPool.drawCalls;
}

// Starts a new frame for the pool: used buffers are rewound and stamped, then the frame counter
// moves on. An open batch is dropped, not drawn, so a caller that wants it on screen has to flush
// first.
void Graphics_ResetVertexPool() {
    g_VertexPool.triangles = 0;
    for (VertexPoolBuffer* b = g_VertexPool.head; b != nullptr; b = b->next) {
        if ((b->flags & VPB_LOCKED) != 0 && b->data != nullptr) b->Unlock();
        if ((b->flags & VPB_USED) != 0) {
            if (!KW_LOCAL::IsByteCounted(b)) b->writePosition = 0;
            // The stamp begins the rest that Graphics_FindPoolBuffer waits for before it takes the
            // buffer again.
            b->frameStamp = g_VertexPool.frame;
            b->flags &= ~VPB_USED;
        }
    }
    ++g_VertexPool.frame;
    g_Batch.current = nullptr;
    g_Batch.type = -1;
    g_Batch.noJoin = true;
    if (g_Display.oneBatchPerBuffer) g_VertexPool.minPoolSize = 4096;
}

// The ring is linked into the same list, so the loop frees it too and its pointer is only cleared.
// systemCapacity is kept, and the next use of method 2 allocates a block of that size.
void VertexPool_FreeAll() {
    VertexPoolBuffer* b = g_VertexPool.head;
    while (b != nullptr) {
        VertexPoolBuffer* next = b->next;
        b->Release();
        delete b;
        b = next;
    }
    g_VertexPool.head = g_VertexPool.tail = nullptr;
    g_VertexPool.single = nullptr;
    if (g_VertexPool.systemBlock != nullptr) MEM_FREE(g_VertexPool.systemBlock);
    g_VertexPool.systemBlock = nullptr;
    g_Batch = VertexBatchState();
}

void Graphics_ForgetTexture(GRTexture* record) {
    if (record == nullptr) return;
    // Vertices already asked for with this texture are drawn before it goes.
    if (g_Batch.type >= 0 && g_Batch.textureValid && g_Batch.texture == record) GraphicsFlush();
    // The flush already clears the texture. This covers a batch that was closed without a flush,
    // as Graphics_EndBatchForDirectDraw does, and would otherwise keep a pointer to a record that
    // is going away.
    if (g_Batch.texture == record) {
        g_Batch.texture = nullptr;
        g_Batch.textureValid = false;
    }
}

// Closes the batch without drawing it: a later GraphicsFlush sees type -1 and skips the draw. The
// caller has to draw the vertices itself if they are to appear.
void Graphics_EndBatchForDirectDraw() {
    g_Batch.type = -1;
    g_Batch.noJoin = true;
}
