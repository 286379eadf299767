// The buffer built-ins that scripts call, and their registration.
#pragma once
#include <cstdint>
#include "core/Builtins.h"

// Registers the buffer family in its fixed order.
void InitBufferFunctions();

// What the vertex-buffer built-ins need to know of a vertex buffer. vertexSize is 0 when the
// buffer has no vertex format.
struct BufferVertexSource {
    // No byte length is stored beside the pointer: it follows from vertexCount times vertexSize,
    // so 100 vertices of 24 bytes span 2400, and a vertexSize of 0 gives no usable length.
    const uint8_t* data;
    int32_t vertexCount;
    bool frozen;
    int32_t vertexSize;
};
// Answers false when no vertex buffer has that index. The graphics layer installs it.
using BufferVertexLookup = bool (*)(int32_t index, BufferVertexSource* out);
// A lookup is a plain function pointer, so a lambda with captures can't be installed; state it
// needs must live elsewhere.
BufferVertexLookup Buffer_SetVertexBufferLookup(BufferVertexLookup lookup);

// The handlers, in registration order.
void F_BufferCreate(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferDelete(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferWrite(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferRead(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferPoke(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferPeek(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferSeek(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferSave(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferSaveExt(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferLoad(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferLoadExt(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferLoadPartial(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferSaveAsync(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferLoadAsync(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferAsyncGroupBegin(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferAsyncGroupEnd(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferAsyncGroupOption(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
// Buffer_Standard::Copy snapshots the source when a buffer is copied onto itself, because a resize
// could free the bytes being read. A negative size means the whole source length. From a 4-byte
// wrap buffer, offset 3 and size 6 read bytes 3, 0, 1, 2, 3, 0.
void F_BufferCopy(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
// Buffer_FillRange rounds each copy up to the alignment with a mask, which needs a power of two.
// With alignment 4, a 2-byte value over 10 bytes lands at 0, 4 and 8.
void F_BufferFill(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferGetSize(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferTell(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferResize(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
// In Buffer_Standard::MD5 a negative size covers the buffer's length, and an empty buffer gives
// null. On an 8-byte wrap buffer, offset 6 and size 4 digest bytes 6, 7, 0, 1.
void F_BufferMD5(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferSHA1(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
// Buffer_Standard::Base64Encode stops at the buffer's end even for a wrap buffer. Ten bytes get 17
// characters of room: 16 of text plus the terminator.
void F_BufferBase64Encode(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferBase64Decode(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferBase64DecodeExt(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferSizeof(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferGetAddress(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
// Buffer_Standard::GetSurface checks the first and last row before writing, since a negative
// modulo can make rows run backwards. A 16 x 4 surface with modulo 8 has a stride of 72 and needs
// 3 x 72 + 64 = 280 bytes from the offset.
void F_BufferGetSurface(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferSetSurface(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferCreateFromVertexBuffer(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_BufferCreateFromVertexBufferExt(DynValue* result, CInstance* self, CInstance* other, int argc,
                                       DynValue* args);
void F_BufferCopyFromVertexBuffer(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
