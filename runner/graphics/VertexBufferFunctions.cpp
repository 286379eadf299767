// The vertex-buffer built-ins other than the element writers: creating, beginning, ending,
// submitting, freezing, deleting and counting buffers, and buffers made from byte buffers.
// Every error is fatal; the built-in then does nothing more.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/IBuffer.h"
#include "core/NumberOrZero.h"
#include "graphics/D3DArgs.h"
#include "graphics/GraphicsBuiltins.h"
#include "graphics/VertexBuffer.h"
#include "graphics/VertexBufferHandlers.h"
#include "graphics/VertexFormat.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

// Implements the script-facing calls that take a vertex buffer from creation through begin, end,
// submit and freeze to deletion. A checked handler first stores its failure result, then tests
// argument count, kinds and values in that order, and returns at the first refusal. Beginning sets
// the format being written, and ending moves it to the contents, which submitting and freezing
// require. The from-buffer calls fill the contents directly and need neither step. Submitting and
// freezing also have unchecked forms that skip bad input silently.
constexpr uint32_t kDefaultSize = 32768;
constexpr int64_t kSmallestSize = 256;

// Callers return as soon as this answers true, so later tests may rely on the earlier ones having
// passed.
bool Refuse(bool failed, const char* message) { return GraphicsBuiltin_Refuse(failed, true, message); }

// The buffer a real argument names; null for none.
VertexBuffer* BufferArg(const DynValue& v) { return VertexBuffer_Get(D3D_TruncateToInt64(v.real)); }

// A one-argument built-in's checks: count, a real and a buffer that is valid (and, unless
// frozen ones are allowed, not frozen). Messages "<name>: Illegal argument count" and so on.
VertexBuffer* OneBufferArg(const char* name, int argc, DynValue* args, const char* invalid, bool allowFrozen) {
    // The longest text built in this file, the missing-format message of the longest built-in
    // name, takes 75 characters, and snprintf would cut a longer one.
    char message[128];
    std::snprintf(message, sizeof(message), "%s: Illegal argument count", name);
    if (Refuse(argc != 1, message)) return nullptr;
    std::snprintf(message, sizeof(message), "%s: Illegal argument type", name);
    // The argument is read only after the count is known to be 1.
    if (Refuse(!GraphicsBuiltin_IsReal(args[0]), message)) return nullptr;
    VertexBuffer* b = BufferArg(args[0]);
    // The null test comes first, as the frozen flag can only be read from a real buffer. `invalid`
    // serves both cases, so a script gets the same message for a missing and a frozen buffer.
    if (Refuse(b == nullptr || (b->frozen && !allowFrozen), invalid)) return nullptr;
    return b;
}

// The checks of both from-buffer built-ins: argument count and kinds, the byte buffer and the
// format. Messages "<name>: ...".
bool FromBufferArgs(const char* name, int argc, DynValue* args, int wanted, IBuffer** source, VertexFormat** format) {
    char message[128];
    std::snprintf(message, sizeof(message), "%s: Illegal argument count", name);
    if (Refuse(argc != wanted, message)) return false;
    std::snprintf(message, sizeof(message), "%s: Illegal argument type", name);
    // The count has already been matched, so this covers `wanted` arguments, including the offset
    // and vertex count of the four-argument form.
    if (Refuse(!GraphicsBuiltin_AllReal(args, argc), message)) return false;
    *source = Buffer_Get(D3D_TruncateToInt32(args[0].real));
    std::snprintf(message, sizeof(message), "%s: specified buffer doesn't exists", name);
    // The out parameters are filled before they are tested, so after a false answer the caller
    // must not use them.
    if (Refuse(*source == nullptr, message)) return false;
    *format = VertexFormat_Get(D3D_TruncateToInt64(args[1].real));
    std::snprintf(message, sizeof(message), "%s: specified vertex format doesn't exist", name);
    return !Refuse(*format == nullptr, message);
}

}  // namespace KW_LOCAL
}  // namespace

KW_VB_HANDLER(F_VertexCreateBuffer) {
    // Set before the checks, so a refused call answers -1, which is never a valid index.
    DynValue_SetReal(result, -1.0);
    if (KW_LOCAL::Refuse(argc != 0, "vertex_create_buffer: Illegal argument count")) return;
    DynValue_SetReal(result, VertexBuffer_Create(KW_LOCAL::kDefaultSize));
}

KW_VB_HANDLER(F_VertexCreateBufferExt) {
    using namespace KW_LOCAL;
    DynValue_SetReal(result, -1.0);
    if (Refuse(argc != 1, "vertex_create_buffer_ext: Illegal argument count")) return;
    if (Refuse(!GraphicsBuiltin_IsReal(args[0]), "vertex_create_buffer_ext: Illegal argument type")) return;
    // Small, zero and negative requests are raised to the minimum: 100 becomes 256, and 300.9 is
    // truncated to 300. The upper limit is tested before the size is narrowed to 32 bits.
    const int64_t size = std::max(D3D_TruncateToInt64(args[0].real), kSmallestSize);
    if (Refuse(size > kVertexBufferMaxBytes, "vertex_create_buffer_ext: Illegal buffer size")) return;
    DynValue_SetReal(result, VertexBuffer_Create(static_cast<uint32_t>(size)));
}

KW_VB_HANDLER(F_VertexDeleteBuffer) {
    DynValue_SetReal(result, -1.0);
    // Frozen buffers are accepted because deleting needs only the record, not its memory block.
    if (KW_LOCAL::OneBufferArg("vertex_delete_buffer", argc, args, "vertex_delete_buffer: Invalid vertex buffer specified",
                     true) == nullptr) {
        return;
    }
    // Deletes by index rather than by pointer so that the table slot is emptied too. The result
    // stays -1 after a successful deletion as well.
    VertexBuffer_Delete(D3D_TruncateToInt64(args[0].real));
}

KW_VB_HANDLER(F_VertexBegin) {
    using namespace KW_LOCAL;
    DynValue_SetReal(result, 0.0);
    if (Refuse(argc != 2, "vertex_begin: Illegal argument count")) return;
    if (Refuse(!GraphicsBuiltin_AllReal(args, 2), "vertex_begin: Illegal argument type")) return;
    VertexBuffer* b = BufferArg(args[0]);
    // Freezing gives up the memory block, so a frozen buffer cannot be written again.
    if (Refuse(b == nullptr || b->frozen, "vertex_begin: Illegal vertex buffer specified.")) return;
    VertexFormat* format = VertexFormat_Get(D3D_TruncateToInt64(args[1].real));
    if (Refuse(format == nullptr, "vertex_begin: Illegal vertex format specified.")) return;
    // Writing restarts at the beginning, but the block and its capacity are kept, so refilling a
    // buffer to the same size needs no new memory.
    b->writePosition = 0;
    b->vertexCount = 0;
    b->writtenMask = 0;
    b->elementsOfVertex = 0;
    b->writing = format;
    // Copied from the format, so it must change together with `writing`; VertexBuffer_ForgetFormat
    // clears both.
    b->elementCount = format->elementCount;
}

KW_VB_HANDLER(F_VertexEnd) {
    DynValue_SetReal(result, 0.0);
    VertexBuffer* b = KW_LOCAL::OneBufferArg("vertex_end", argc, args, "vertex_end: Illegal vertex buffer specified.", false);
    if (b == nullptr) return;
    // A mask other than 0 means that the current vertex has some of its elements but not all, and
    // ending now would leave it incomplete.
    if (KW_LOCAL::Refuse(b->writtenMask != 0, "vertex_end: Must finish writing vertex before end.")) return;
    // This hand-over lets vertex_submit and vertex_freeze accept the buffer; until a first
    // vertex_end the contents format is null, unless the buffer was made from a byte buffer.
    b->contents = b->writing;
    b->writing = nullptr;
}

KW_VB_HANDLER(F_VertexSubmit) {
    using namespace KW_LOCAL;
    DynValue_SetReal(result, -1.0);
    if (Refuse(argc != 3, "vertex_submit: Illegal argument count")) return;
    // The texture is tested apart from the first two arguments because it has its own rule for
    // accepted kinds.
    if (Refuse(!GraphicsBuiltin_AllReal(args, 2) || !GraphicsBuiltin_IsTextureKind(args[2]),
               "vertex_submit: Illegal argument type")) {
        return;
    }
    VertexBuffer* b = BufferArg(args[0]);
    if (Refuse(b == nullptr, "vertex_submit: Illegal vertex buffer specified.")) return;
    if (Refuse(b->contents == nullptr, "vertex_submit: Must finish with vertex_end() before submitting.")) return;
    const int64_t type = D3D_TruncateToInt64(args[1].real);
    // Accepts 1 to 5, so a triangle fan (6) is refused here, unlike in the unchecked form.
    // Comparing as 64 bits keeps a huge number from wrapping into the valid range.
    if (Refuse(type < PR_POINTLIST || type > PR_TRIANGLESTRIP, "vertex_submit: Primitive type error.")) return;
    VertexBuffer_Submit(b, static_cast<int32_t>(type), GraphicsBuiltin_Texture(args[2]));
}

// With checks off a bad buffer, an unended one or an unknown primitive type draws nothing; a
// triangle fan is drawn.
KW_VB_HANDLER(F_VertexSubmitUnchecked) {
    // Fewer arguments would make the reads below run past the array. Extra ones are ignored, and
    // `result` is not written.
    if (argc < 3) return;
    VertexBuffer* b = VertexBuffer_UncheckedBuffer(args[0]);
    // A type of 0 lies below PR_POINTLIST and therefore draws nothing.
    const int64_t type = D3D_TruncateToInt64(DynValue_NumberOrZero(&args[1]));
    if (b == nullptr || b->contents == nullptr || type < PR_POINTLIST || type > PR_TRIANGLEFAN) return;
    VertexBuffer_Submit(b, static_cast<int32_t>(type), GraphicsBuiltin_Texture(args[2]));
}

KW_VB_HANDLER(F_VertexFreeze) {
    using namespace KW_LOCAL;
    DynValue_SetReal(result, -1.0);
    // A frozen buffer must be refused: its block is gone, so freezing again would upload from a
    // null pointer and replace the existing device buffer.
    VertexBuffer* b =
        OneBufferArg("vertex_freeze", argc, args, "vertex_freeze: Illegal vertex buffer specified.", false);
    if (b == nullptr) return;
    // Tested before the contents, so a buffer begun but not ended gets the message that names the
    // missing step.
    if (Refuse(b->writing != nullptr, "vertex_freeze: must end the vertex builder first")) return;
    // A buffer never ended has no contents to freeze.
    if (Refuse(b->contents == nullptr, "vertex_freeze: Illegal vertex buffer specified.")) return;
    VertexBuffer_Freeze(b);
}

// With checks off a bad buffer, a frozen one or one never ended is left as it is.
KW_VB_HANDLER(F_VertexFreezeUnchecked) {
    if (argc < 1) return;
    VertexBuffer* b = VertexBuffer_UncheckedBuffer(args[0]);
    // The frozen test guards the upload as in the checked form, and the contents test keeps a
    // buffer without a format from being marked frozen and losing its block.
    if (b == nullptr || b->frozen || b->contents == nullptr) return;
    VertexBuffer_Freeze(b);
}

KW_VB_HANDLER(F_VertexGetNumber) {
    DynValue_SetReal(result, 0.0);
    const VertexBuffer* b = KW_LOCAL::OneBufferArg("vertex_get_number", argc, args,
                                         "vertex_get_number: specified vertex buffer doesn't exists", true);
    // This is the stored count, not the one cut to the block by VertexBuffer_DrawableCount, and it
    // is also answered for frozen buffers.
    if (b != nullptr) DynValue_SetReal(result, b->vertexCount);
}

KW_VB_HANDLER(F_VertexGetBufferSize) {
    DynValue_SetReal(result, -1.0);
    // The count test comes first so that a call without arguments never reads the array; it then
    // ends in the same error as a bad index.
    const VertexBuffer* b = argc >= 1 ? VertexBuffer_Get(Arg_GetInt32(args, 0)) : nullptr;
    if (b == nullptr) {
        Runtime_Error("Vertex Buffer index is out of range");
        return;
    }
    // Answers the bytes allocated, not those written. A new default buffer gives 32768, and a
    // frozen one still gives the size its block had before freezing.
    DynValue_SetReal(result, b->capacity);
}

KW_VB_HANDLER(F_VertexCreateBufferFromBuffer) {
    DynValue_SetReal(result, -1.0);
    IBuffer* source = nullptr;
    VertexFormat* format = nullptr;
    if (!KW_LOCAL::FromBufferArgs("vertex_create_buffer_from_buffer", argc, args, 2, &source, &format)) return;
    // Limits the copy to memory the source has: a used size of 300 in a buffer of 256 bytes gives
    // 256, and a source without data gives 0.
    const int32_t used = std::clamp(source->m_UsedSize, 0, source->m_pData != nullptr ? source->m_Size : 0);
    const int32_t index = VertexBuffer_Create(static_cast<uint32_t>(std::max<int64_t>(used, KW_LOCAL::kSmallestSize)));
    VertexBuffer* b = VertexBuffer_Get(index);
    if (used > 0) std::memcpy(b->data, source->m_pData, static_cast<size_t>(used));
    // Setting the contents here makes the buffer ready to submit or freeze without vertex_begin
    // and vertex_end.
    b->contents = format;
    b->writePosition = used;
    // Only whole vertices count: 100 bytes with stride 24 make 4 vertices, and the last 4 bytes
    // are copied but not drawn. A stride of 0 would divide by zero, so it gives 0 vertices.
    b->vertexCount = format->stride > 0 ? used / format->stride : 0;
    DynValue_SetReal(result, index);
}

KW_VB_HANDLER(F_VertexCreateBufferFromBufferExt) {
    DynValue_SetReal(result, -1.0);
    IBuffer* source = nullptr;
    VertexFormat* format = nullptr;
    if (!KW_LOCAL::FromBufferArgs("vertex_create_buffer_from_buffer_ext", argc, args, 4, &source, &format)) return;
    // A negative count or a size past the largest block makes no buffer.
    const int64_t count = D3D_TruncateToInt64(args[3].real);
    // The count is limited before it is multiplied, so the 64-bit product cannot overflow. For
    // example, 3 vertices of stride 20 need 60 bytes.
    const bool fits = count >= 0 && count <= kVertexBufferMaxBytes && count * format->stride <= kVertexBufferMaxBytes;
    if (KW_LOCAL::Refuse(!fits, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer")) return;
    const int64_t size = count * format->stride;
    // The block is exactly the size asked for, without the 256-byte minimum of the other creating
    // calls, so a count of 0 asks for an empty block.
    const int32_t index = VertexBuffer_Create(static_cast<uint32_t>(size));
    VertexBuffer* b = VertexBuffer_Get(index);
    // A wrap buffer is read round and round until the vertex buffer is full; another buffer is
    // clamped at its end, and the bytes it cannot give stay 0.
    Buffer_CopyWrappedRaw(b->data, static_cast<int32_t>(size), source->m_pData, source->m_Size,
                          D3D_TruncateToInt32(args[2].real), static_cast<int32_t>(size), 0, false,
                          source->m_Type == BUFFER_WRAP);
    b->contents = format;
    b->writePosition = static_cast<int32_t>(size);
    // The requested count is kept even when the source ran short, so vertices made of the
    // remaining zero bytes are counted and drawn too.
    b->vertexCount = static_cast<int32_t>(count);
    DynValue_SetReal(result, index);
}

void InitVertexBufferFunctions() {
    // The number in each row equals the argument count its handler checks, so the two must change
    // together. The rows name the checked submit and freeze handlers; VertexBuffer_BindWriters can
    // later switch these and the element writers.
    static const GraphicsBuiltin kFunctions[] = {
        {"vertex_create_buffer", F_VertexCreateBuffer, 0},
        {"vertex_create_buffer_ext", F_VertexCreateBufferExt, 1},
        {"vertex_delete_buffer", F_VertexDeleteBuffer, 1},
        {"vertex_begin", F_VertexBegin, 2},
        {"vertex_end", F_VertexEnd, 1},
        {"vertex_position", F_VertexPosition, 3},
        {"vertex_position_3d", F_VertexPosition3D, 4},
        {"vertex_colour", F_VertexColour, 3},
        {"vertex_argb", F_VertexARGB, 2},
        {"vertex_texcoord", F_VertexTexcoord, 3},
        {"vertex_normal", F_VertexNormal, 4},
        {"vertex_float1", F_VertexFloat1, 2},
        {"vertex_float2", F_VertexFloat2, 3},
        {"vertex_float3", F_VertexFloat3, 4},
        {"vertex_float4", F_VertexFloat4, 5},
        {"vertex_ubyte4", F_VertexUbyte4, 5},
        {"vertex_submit", F_VertexSubmit, 3},
        {"vertex_freeze", F_VertexFreeze, 1},
        {"vertex_get_number", F_VertexGetNumber, 1},
        {"vertex_get_buffer_size", F_VertexGetBufferSize, 1},
        {"vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2},
        {"vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4},
    };
    GraphicsBuiltin_Register(kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0]));
}
