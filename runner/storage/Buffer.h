// Byte buffers: the two buffer classes, the range operations other subsystems call directly,
// and the buffer table that maps script handles to buffers.
#pragma once
#include <cstdint>
#include "core/IBuffer.h"

// Buffer types 0 (fixed), 1 (grow), 2 (wrap) and 4 (vertex buffer, treated as fixed).
class Buffer_Standard : public IBuffer {
public:
    Buffer_Standard() = default;
    Buffer_Standard(int32_t size, int32_t type, int32_t alignment) : IBuffer(size, type, alignment) {}
    Buffer_Standard(void* block, int32_t size, int32_t type, int32_t alignment, bool owns)
        : IBuffer(block, size, type, alignment, owns) {}
    ~Buffer_Standard() override;

    int Write(int32_t valueType, const DynValue* value) override;
    int Read(int32_t valueType, DynValue* result) override;
    int32_t Seek(int32_t mode, int32_t offset) override;
    void Peek(int32_t offset, int32_t valueType, DynValue* result) override;
    void Poke(int32_t offset, int32_t valueType, const DynValue* value) override;
    bool Save(const char* fileName, int32_t offset, int32_t size) override;
    bool Load(const char* fileName, int32_t sourceOffset, int32_t size, int32_t destOffset) override;
    char* Base64Encode(int32_t offset, int32_t size) override;
    bool Base64Decode(const char* text, int32_t offset, int32_t size) override;
    char* MD5(int32_t offset, int32_t size) override;
    char* SHA1(int32_t offset, int32_t size) override;
    int32_t Resize(int32_t newSize) override;
    void Copy(int32_t sourceOffset, int32_t size, IBuffer* dest, int32_t destOffset) override;
    void Fill(int32_t offset, int32_t valueType, const DynValue* value, int32_t size, bool ignoreAlignment) override;
    bool GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t modulo) override;
    bool SetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t modulo) override;
};

// Buffer type 3: unsigned bytes only, no alignment, no growing or wrapping; everything but the
// typed operations is the standard buffer's.
class Buffer_Fast : public Buffer_Standard {
public:
    Buffer_Fast(int32_t size, int32_t alignment) : Buffer_Standard(size, BUFFER_FAST, alignment) {}
    ~Buffer_Fast() override;
    int Write(int32_t valueType, const DynValue* value) override;
    int Read(int32_t valueType, DynValue* result) override;
    void Peek(int32_t offset, int32_t valueType, DynValue* result) override;
    void Poke(int32_t offset, int32_t valueType, const DynValue* value) override;
};

// Result codes of the typed operations.
constexpr int BUFFER_OK = 0;
constexpr int BUFFER_ERR_TYPE = -1;       // value type not supported, or no text
constexpr int BUFFER_ERR_NO_ROOM = -2;    // past the end of a buffer that does not grow
constexpr int BUFFER_READ_OUTSIDE = -3;   // the value a read outside the buffer leaves
constexpr int BUFFER_ERR_FAST_TYPE = -4;  // a fast buffer asked for anything but a byte

// Bytes of a value type: 1, 2, 4 or 8; 0 for the texts and every number outside 1..13.
int32_t Buffer_SizeOfType(int32_t valueType);

// The alignment a requested one becomes: the smallest power of two not below its low nine
// bits, at least 1.
int32_t Buffer_NormaliseAlignment(int32_t requested);

// Copies raw bytes into a buffer under its grow, wrap and fixed rules (a count below 0 copies
// the whole source). Answers the destination offset after the last byte, or -1.
int32_t Buffer_CopyWrapped(IBuffer* dest, const uint8_t* source, int32_t sourceLength, int32_t sourceOffset,
                           int32_t count, int32_t destOffset, bool grow, bool destWraps, bool sourceWraps);
// The same between two raw blocks (no growing, no used size).
int32_t Buffer_CopyWrappedRaw(uint8_t* dest, int32_t destLength, const uint8_t* source, int32_t sourceLength,
                              int32_t sourceOffset, int32_t count, int32_t destOffset, bool destWraps,
                              bool sourceWraps);

// Fills a range with copies of a value. With a pitch above 0 each copy starts one pitch after
// the previous one (the value cut to the pitch); otherwise each starts at the next multiple of
// the buffer's alignment. The stretches between copies are zeroed when zeroGaps is set.
void Buffer_FillRange(IBuffer* buffer, int32_t offset, int32_t length, int32_t valueType, const DynValue* value,
                      int32_t pitch, bool zeroGaps);

// A new memory-manager block holding a copy of a range (null and 0 for an empty buffer).
uint8_t* Buffer_CopyRange(const IBuffer* buffer, int32_t offset, int32_t length, int32_t* outLength);

// Copies count bytes (all when negative) of a block from sourceOffset into the buffer at
// destOffset; a grow buffer, or one of size 0, grows to take them. False without bytes.
bool Buffer_LoadBlock(IBuffer* buffer, const uint8_t* bytes, int32_t length, int32_t sourceOffset, int32_t count,
                      int32_t destOffset);

// --- the buffer table ----------------------------------------------------------------------
IBuffer* Buffer_Get(int32_t handle);
int32_t Buffer_FindFreeSlot();
// Wraps an existing block as a fixed buffer of alignment 1; answers the handle.
int32_t Buffer_Create(void* block, int32_t size, bool owns);
int32_t Buffer_CreateByType(int32_t size, int32_t type, int32_t alignment);
// Puts a buffer made elsewhere into the first free slot; the table owns it from then on.
int32_t Buffer_AddToTable(IBuffer* buffer);
void Buffer_Delete(int32_t handle);
// Deletes every buffer and frees the table (shutdown).
void Buffer_DeleteAll();
int32_t Buffer_TableCapacity();

// --- surfaces --------------------------------------------------------------------------------
// How buffers reach surfaces; the graphics code installs these. Without them the surface
// transfers stop the game naming themselves.
struct BufferSurfaceHooks {
    // The size of a surface; false when it does not exist.
    bool (*size)(int32_t surface, int32_t* width, int32_t* height) = nullptr;
    // The whole surface as width x height 32-bit pixels, rows from the top, in a new
    // memory-manager block (the caller frees it); null when it cannot be read.
    uint8_t* (*read)(int32_t surface) = nullptr;
    // Writes width x height 32-bit pixels, rows from the top, over the whole surface.
    void (*write)(int32_t surface, const uint8_t* pixels) = nullptr;
};
BufferSurfaceHooks& Buffer_SurfaceHooks();
