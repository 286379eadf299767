// Vertex buffers: script-owned blocks of vertices in a vertex format. A script begins a
// buffer in a format, writes each vertex element by element, ends it (the format becomes the
// contents' format) and submits it as points, lines or triangles with one texture; an
// unfrozen buffer is copied into the vertex batch, a frozen one is drawn from its own device
// buffer. The element writers come checked and unchecked (ksc_release_mode picks). Main
// thread only.
#pragma once
#include <cstdint>

#include "graphics/VertexBatch.h"

struct VertexFormat;
struct GRTexture;

struct VertexBuffer {
    uint8_t* data = nullptr;           // from the memory manager, cleared; none once frozen
    uint32_t capacity = 0;             // bytes of the data block
    int32_t writePosition = 0;         // where the next vertex (checked) or element (unchecked) goes
    int32_t elementsOfVertex = 0;      // counter of the unchecked writers
    int32_t elementCount = 0;          // of the format being written
    uint32_t writtenMask = 0;          // elements of the current vertex written by the checked writers
    int32_t vertexCount = 0;           // complete vertices
    bool frozen = false;
    VertexFormat* writing = nullptr;   // set by vertex_begin, cleared by vertex_end
    VertexFormat* contents = nullptr;  // the format of the complete contents
    VertexPoolBuffer* device = nullptr;  // made by freezing
};

// The largest block a buffer may have.
constexpr int64_t kVertexBufferMaxBytes = 0x7FFFFFFF;

// A new buffer with a cleared block of `size` bytes (0 to the largest); answers its index.
int32_t VertexBuffer_Create(uint32_t size);
// Null for an index outside the table or an empty slot.
VertexBuffer* VertexBuffer_Get(int64_t index);
// Makes room for one more vertex of the format being written (the block grows by half its
// size plus one vertex, keeping its contents).
void VertexBuffer_EnsureRoom(VertexBuffer* buffer);
// Grows the block by half its size plus `stride` until `end` bytes fit.
void VertexBuffer_GrowTo(VertexBuffer* buffer, int64_t end, int32_t stride);
// The complete vertices of the contents that lie inside the block (or the device buffer):
// the vertex count cut to capacity / stride; none without a contents format or with stride 0.
int32_t VertexBuffer_DrawableCount(const VertexBuffer* buffer);
// Moves the contents into a device buffer and frees the block. An empty buffer freezes
// without a device buffer.
void VertexBuffer_Freeze(VertexBuffer* buffer);
// Draws the contents; texture: the device record or null.
void VertexBuffer_Submit(VertexBuffer* buffer, int32_t primitiveType, GRTexture* texture);
// Frees a buffer and empties its slot; false for an empty or unknown slot.
bool VertexBuffer_Delete(int64_t index);
// Frees every buffer and the table.
void VertexBuffer_FreeAll();
// Releases the device buffer of every buffer (graphics shutdown).
void VertexBuffer_ReleaseAllDevice();
// Takes a format off every buffer that writes or holds it (the format is being deleted);
// such a buffer then counts as never begun or never ended.
void VertexBuffer_ForgetFormat(const VertexFormat* format);
// Installs the release of the device buffers into the graphics services.
void VertexBuffer_InstallServices();

// What the buffer built-ins read of a vertex buffer (the storage library's lookup).
struct BufferVertexSource;
bool VertexBuffer_Lookup(int32_t index, BufferVertexSource* out);

// Re-binds the element writers, vertex_submit and vertex_freeze to their checked handlers
// (checks on) or to the unchecked ones.
void VertexBuffer_BindWriters(bool checks);
// Registers the vertex-buffer family ("Buffers..", after the buffer names). Registering twice
// adds nothing.
void InitVertexBufferFunctions();
