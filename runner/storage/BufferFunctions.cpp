// The buffer built-ins. They check their own argument counts and kinds, report problems as
// non-fatal errors and then return with their default result and no other effect.
#include "storage/BufferFunctions.h"

#include <cstdio>

#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "storage/Buffer.h"
#include "storage/BufferValues.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Turns script calls into operations on the buffers of the buffer table. InitBufferFunctions
// registers the handlers. The usual handler stores a default result, checks its arguments, finds
// the buffer through BufferArg and calls a virtual method on it, so an early return leaves the
// default in place. The handlers that read vertex buffers go through g_VertexLookup instead, which
// Buffer_SetVertexBufferLookup installs; while it is null they report the vertex buffer as
// missing.
BufferVertexLookup g_VertexLookup = nullptr;

void Report(const char* prefix, const char* message) {
    char text[256];
    // snprintf cuts the text to 255 characters and a terminator, so a long prefix cannot overrun
    // the array.
    std::snprintf(text, sizeof(text), "%s%s", prefix, message);
    // Argument errors of the buffer built-ins are non-fatal: the built-in returns and the
    // script goes on.
    ReportRuntimeError(text, false);
}

bool IsReal(const DynValue& v) { return v.Kind() == VALUE_REAL; }
bool IsString(const DynValue& v) { return v.Kind() == VALUE_STRING; }

// The count and kind checks every buffer built-in starts with: exactly `expected` arguments,
// and every argument in `realMask` (bit i for argument i) of the real kind.
bool CheckArguments(const char* prefix, int argc, const DynValue* args, int expected, unsigned realMask) {
    // The count is tested before the kinds, so the loop below cannot read past the arguments that
    // were passed.
    if (argc != expected) {
        Report(prefix, "Illegal argument count");
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        // For buffer_write the mask 0b011 demands reals for arguments 0 and 1 and leaves argument
        // 2 to the handler. The first mismatch ends the check, so a call yields one report at
        // most.
        if ((realMask & (1u << i)) && !IsReal(args[i])) {
            Report(prefix, "Illegal argument type");
            return false;
        }
    }
    return true;
}

// Reads the real member without looking at the kind: the caller must have had argument i checked
// as a real first.
int32_t IntArg(const DynValue* args, int i) { return Buffer_TruncToInt32(args[i].real); }

// The buffer named by argument i, or null after reporting "Illegal Buffer Index".
IBuffer* BufferArg(const char* prefix, const DynValue* args, int i) {
    IBuffer* buffer = Buffer_Get(IntArg(args, i));
    if (buffer == nullptr) Report(prefix, "Illegal Buffer Index");
    return buffer;
}

// False after reporting "surface does not exist" when the surface hooks are installed and
// the surface named by argument i is absent.
bool SurfaceArgExists(const char* prefix, const DynValue* args, int i) {
    const BufferSurfaceHooks& hooks = Buffer_SurfaceHooks();
    int32_t width = 0, height = 0;
    // Without a size hook the answer is true, so the call goes on to the buffer's own transfer
    // method, which deals with the absence of hooks.
    if (hooks.size == nullptr || hooks.size(IntArg(args, i), &width, &height)) return true;
    Report(prefix, "surface does not exist");
    return false;
}

// Bits beyond the expected count do no harm, because CheckArguments looks only at the first
// `expected` of them.
constexpr unsigned ALL_REAL = ~0u;

// Takes ownership of text, a memory-manager block, and frees it once the result is set; the result
// must therefore hold its own copy. Null leaves the default that the caller stored.
void SetText(DynValue* result, char* text) {
    if (text == nullptr) return;
    DynValue_SetString(result, text);
    MEM_FREE(text);
}

// Uses Runtime_Error rather than Report because the script is not meant to go on after this call.
void NotAvailable(const char* name) { Runtime_Error("%s: buffer files are not available in this build", name); }

}  // namespace KW_LOCAL
}  // namespace

// Answers the previous lookup so that a caller can put it back later. Passing null turns the
// vertex-buffer built-ins off: each lookup then fails as if the vertex buffer did not exist.
BufferVertexLookup Buffer_SetVertexBufferLookup(BufferVertexLookup lookup) {
    BufferVertexLookup previous = KW_LOCAL::g_VertexLookup;
    KW_LOCAL::g_VertexLookup = lookup;
    return previous;
}

void F_BufferCreate(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    const char* prefix = "buffer_create: ";
    Buffer_SetRealResult(result, -1);
    if (!CheckArguments(prefix, argc, args, 3, ALL_REAL)) return;
    const double size = args[0].real;
    const double alignment = args[2].real;
    // A size the 32-bit size field cannot hold is as illegal as one below 1.
    if (!(size >= 1 && size < 2147483648.0)) {
        Report(prefix, "Illegal size");
        return;
    }
    // The same negated form refuses NaN here too; 1 and 1024 themselves are accepted.
    if (!(alignment >= 1 && alignment <= 1024)) {
        Report(prefix, "Illegal alignment size");
        return;
    }
    int32_t handle = Buffer_CreateByType(IntArg(args, 0), IntArg(args, 1), IntArg(args, 2));
    Buffer_SetRealResult(result, handle);
}

void F_BufferDelete(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0);
    if (!CheckArguments("", argc, args, 1, ALL_REAL)) return;
    const int32_t handle = IntArg(args, 0);
    IBuffer* buffer = Buffer_Get(handle);
    // An unknown handle is passed over without a report, unlike in the handlers that use
    // BufferArg.
    if (buffer == nullptr) return;
    // A count above 0 marks a buffer that something still works with; deleting it would leave that
    // user with a dangling pointer.
    if (buffer->m_InUseCount > 0) {
        Report("", "Cannot delete buffer, it's in use");
        return;
    }
    Buffer_Delete(handle);
}

void F_BufferWrite(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, -1);
    // Argument 2 is left out of the mask because the kind it may have depends on the buffer type
    // in argument 1.
    if (!CheckArguments("", argc, args, 3, 0b011)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    const int32_t type = IntArg(args, 1);
    const uint32_t kind = args[2].Kind();
    bool fits;
    // Strings go only to the two text types, and BUFFER_TEXT takes reals and booleans as well. Any
    // other type number, known or not, falls to the last branch and is left for Write to judge.
    if (type == BUFFER_STRING) {
        fits = kind == VALUE_STRING;
    } else if (type == BUFFER_TEXT) {
        fits = kind == VALUE_STRING || kind == VALUE_REAL || kind == VALUE_BOOL;
    } else {
        fits = kind == VALUE_REAL || kind == VALUE_BOOL;
    }
    if (!fits) {
        Report("", "Wrong ksc type for buffer type");
        return;
    }
    // The script receives the code from Write: for a fast buffer 0 after a byte is stored, -2 at
    // the end of the buffer and -4 for a type other than the unsigned byte.
    Buffer_SetRealResult(result, buffer->Write(type, &args[2]));
}

void F_BufferRead(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0);
    if (!CheckArguments("", argc, args, 2, ALL_REAL)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    int rc = buffer->Read(IntArg(args, 1), result);
    // The code and the marker value must both match, so a stored -3 that is read successfully
    // reaches the script unchanged. A fast buffer at its end answers -2 and has already set the
    // result to 0, so it passes without this report.
    if (rc == -1 && result->Kind() == VALUE_REAL && result->real == BUFFER_READ_OUTSIDE) {
        Report("", "Attempting to read from outside the buffer, returning 0");
        Buffer_SetRealResult(result, 0);
    }
}

void F_BufferPoke(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0);
    if (!CheckArguments("", argc, args, 4, ALL_REAL)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    // The value must be a real like the other three arguments, so a string or a boolean, which
    // buffer_write can accept, does not get this far.
    buffer->Poke(IntArg(args, 1), IntArg(args, 2), &args[3]);
}

void F_BufferPeek(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0);
    if (!CheckArguments("", argc, args, 3, ALL_REAL)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    // Peek writes straight into the result; the 0 stored above serves the early returns.
    buffer->Peek(IntArg(args, 1), IntArg(args, 2), result);
}

void F_BufferSeek(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, -1);
    if (!CheckArguments("", argc, args, 3, ALL_REAL)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    Buffer_SetRealResult(result, buffer->Seek(IntArg(args, 1), IntArg(args, 2)));
}

// Buffers saved to and loaded from whole files in the save and bundle areas. The file name
// must be a string; every other argument a real.
namespace {
namespace KW_LOCAL {

bool CheckFileArguments(int argc, const DynValue* args, int expected, int nameIndex) {
    // Clears the name's bit so that CheckArguments does not demand a real there. With a nameIndex
    // of 1 and four arguments, 0, 2 and 3 must be reals.
    const unsigned reals = ALL_REAL & ~(1u << nameIndex);
    if (!CheckArguments("", argc, args, expected, reals)) return false;
    // Reading this argument relies on the count check above, and nameIndex must be below expected.
    if (!IsString(args[nameIndex])) {
        Report("", "Illegal argument type");
        return false;
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

void F_BufferSave(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Buffer_SetRealResult(result, 0);
    if (!KW_LOCAL::CheckFileArguments(argc, args, 2, 1)) return;
    IBuffer* buffer = KW_LOCAL::BufferArg("", args, 0);
    // The same call as in F_BufferSaveExt, with 0 and -1 in place of the two numbers that the
    // script gives there.
    if (buffer != nullptr) LoadSave_SaveBuffer(buffer, DynValue_GetText(&args[1]), 0, -1);
}

void F_BufferSaveExt(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0);
    if (!CheckFileArguments(argc, args, 4, 1)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer != nullptr) LoadSave_SaveBuffer(buffer, DynValue_GetText(&args[1]), IntArg(args, 2), IntArg(args, 3));
}

void F_BufferLoad(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Buffer_SetRealResult(result, -1);
    if (!KW_LOCAL::CheckFileArguments(argc, args, 1, 0)) return;
    // The buffer belongs to this function until Buffer_AddToTable takes it over, so the failure
    // path has to delete it.
    auto* buffer = new Buffer_Standard();
    if (!LoadSave_LoadBuffer(buffer, DynValue_GetText(&args[0]), 0, -1, 0)) {
        delete buffer;
        KW_LOCAL::Report("", "Cannot load buffer file");
        return;
    }
    // The script starts reading at the first byte, whatever position the load left behind.
    buffer->m_Position = 0;
    Buffer_SetRealResult(result, Buffer_AddToTable(buffer));
}

void F_BufferLoadExt(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0);
    if (!CheckFileArguments(argc, args, 3, 1)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    // Loads into a buffer that already exists, so nothing is added to the table. The outcome is
    // not passed on: the result is 0 either way.
    if (buffer != nullptr) LoadSave_LoadBuffer(buffer, DynValue_GetText(&args[1]), 0, -1, IntArg(args, 2));
}

void F_BufferLoadPartial(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0);
    if (!CheckFileArguments(argc, args, 5, 1)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer != nullptr) {
        // Takes from the script the two numbers that buffer_load_ext fixes at 0 and -1; the last
        // argument has the same role in both.
        LoadSave_LoadBuffer(buffer, DynValue_GetText(&args[1]), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4));
    }
}

// The asynchronous file built-ins need the asynchronous request list; until it is linked in
// they stop the game with an error that names them.
void F_BufferSaveAsync(DynValue*, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::NotAvailable("buffer_save_async"); }
void F_BufferLoadAsync(DynValue*, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::NotAvailable("buffer_load_async"); }
void F_BufferAsyncGroupBegin(DynValue*, CInstance*, CInstance*, int, DynValue*) {
    KW_LOCAL::NotAvailable("buffer_async_group_begin");
}
void F_BufferAsyncGroupEnd(DynValue*, CInstance*, CInstance*, int, DynValue*) {
    KW_LOCAL::NotAvailable("buffer_async_group_end");
}
void F_BufferAsyncGroupOption(DynValue*, CInstance*, CInstance*, int, DynValue*) {
    KW_LOCAL::NotAvailable("buffer_async_group_option");
}

void F_BufferCopy(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0);
    if (!CheckArguments("", argc, args, 5, ALL_REAL)) return;
    const int32_t sourceHandle = IntArg(args, 0);
    const int32_t destHandle = IntArg(args, 3);
    IBuffer* source = Buffer_Get(sourceHandle);
    IBuffer* dest = Buffer_Get(destHandle);
    if (source == nullptr || dest == nullptr) {
        Report("", "Illegal Source Buffer Index");
        return;
    }
    // This test has to follow the null checks, since two missing buffers would compare equal as
    // well. Comparing the pointers rather than the arguments also catches two different reals that
    // convert to one handle.
    if (source == dest) {
        Report("", "Source and Destination buffers can't be the same");
        return;
    }
    // The source drives the copy and is handed the destination as an object, so the two may be of
    // different buffer types.
    source->Copy(IntArg(args, 1), IntArg(args, 2), dest, IntArg(args, 4));
}

void F_BufferFill(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0);
    if (!CheckArguments("", argc, args, 5, ALL_REAL)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    // The final false leaves the buffer's alignment in force for the copies. The value has passed
    // the check as a real, so text cannot be used to fill.
    buffer->Fill(IntArg(args, 1), IntArg(args, 2), &args[3], IntArg(args, 4), false);
}

void F_BufferGetSize(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, -1);
    if (!CheckArguments("", argc, args, 1, ALL_REAL)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    // An empty buffer gives 0, so -1 tells the script that the call itself was refused.
    Buffer_SetRealResult(result, buffer->m_Size);
}

void F_BufferTell(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, -1);
    if (!CheckArguments("", argc, args, 1, ALL_REAL)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    Buffer_SetRealResult(result, buffer->m_Position);
}

void F_BufferResize(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0);
    if (!CheckArguments("", argc, args, 2, ALL_REAL)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    // The answer of Resize is dropped; the script gets 0 in each case.
    buffer->Resize(IntArg(args, 1));
}

void F_BufferMD5(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    // Stored first so that an early return leaves a string result instead of a number. It also
    // stands when MD5 answers null, because SetText then changes nothing.
    DynValue_SetString(result, nullptr);
    if (!CheckArguments("", argc, args, 3, ALL_REAL)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    SetText(result, buffer->MD5(IntArg(args, 1), IntArg(args, 2)));
}

void F_BufferSHA1(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    // The default serves the same two cases as in F_BufferMD5: a refused call and a null digest.
    DynValue_SetString(result, nullptr);
    if (!CheckArguments("", argc, args, 3, ALL_REAL)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    SetText(result, buffer->SHA1(IntArg(args, 1), IntArg(args, 2)));
}

void F_BufferBase64Encode(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    // The default is a number although success gives a string, so a script can tell failure from
    // text by the kind of the result.
    Buffer_SetRealResult(result, -1);
    if (!CheckArguments("", argc, args, 3, ALL_REAL)) return;
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    SetText(result, buffer->Base64Encode(IntArg(args, 1), IntArg(args, 2)));
}

void F_BufferBase64Decode(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, -1);
    // The mask is 0 because the only argument is a string, which the next test checks; here just
    // the count matters.
    if (!CheckArguments("", argc, args, 1, 0)) return;
    if (!IsString(args[0])) {
        Report("", "Illegal argument type");
        return;
    }
    // As in F_BufferLoad, the new buffer is owned here until the table takes it, and a failed
    // decode deletes it.
    IBuffer* buffer = new Buffer_Standard();
    if (!buffer->Base64Decode(DynValue_GetText(&args[0]), 0, -1)) {
        delete buffer;
        Report("", "Cannot load buffer file");
        return;
    }
    Buffer_SetRealResult(result, Buffer_AddToTable(buffer));
}

void F_BufferBase64DecodeExt(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, 0);
    // The mask 0b101 demands reals for the buffer and the offset and skips argument 1, the text,
    // which is tested separately.
    if (!CheckArguments("", argc, args, 3, 0b101)) return;
    if (!IsString(args[1])) {
        Report("", "Illegal argument type");
        return;
    }
    IBuffer* buffer = BufferArg("", args, 0);
    if (buffer == nullptr) return;
    // Decodes into the existing buffer at the script's offset. The result stays 0 whether or not
    // the text could be decoded.
    buffer->Base64Decode(DynValue_GetText(&args[1]), IntArg(args, 2), -1);
}

void F_BufferSizeof(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    Buffer_SetRealResult(result, -1);
    if (!CheckArguments("", argc, args, 1, ALL_REAL)) return;
    // The text types and unknown type numbers give 0, so -1 is left for a refused call.
    Buffer_SetRealResult(result, Buffer_SizeOfType(IntArg(args, 0)));
}

void F_BufferGetAddress(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    const char* prefix = "buffer_get_address: ";
    DynValue_SetPointer(result, nullptr, false);
    if (!CheckArguments(prefix, argc, args, 1, ALL_REAL)) return;
    IBuffer* buffer = BufferArg(prefix, args, 0);
    if (buffer == nullptr) return;
    // No copy is made here: the address is the one GetData answers, so the script must keep the
    // buffer alive while it uses it.
    DynValue_SetPointer(result, buffer->GetData(), false);
}

void F_BufferGetSurface(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    const char* prefix = "Error in buffer_get_surface(): ";
    Buffer_SetRealResult(result, -1);
    if (!CheckArguments(prefix, argc, args, 5, ALL_REAL)) return;
    IBuffer* buffer = BufferArg(prefix, args, 0);
    if (buffer == nullptr) return;
    // Runs after CheckArguments because it reads argument 1 as a real, and before the transfer so
    // that an absent surface is reported under this function's prefix.
    if (!SurfaceArgExists(prefix, args, 1)) return;
    buffer->GetSurface(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4));
}

void F_BufferSetSurface(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    const char* prefix = "Error in buffer_set_surface(): ";
    Buffer_SetRealResult(result, -1);
    // Only the first three arguments must be reals. The offset and modulo go through Arg_GetInt32
    // instead of IntArg, since their kind has not been established.
    if (!CheckArguments(prefix, argc, args, 5, 0b00111)) return;
    IBuffer* buffer = BufferArg(prefix, args, 0);
    if (buffer == nullptr) return;
    if (!SurfaceArgExists(prefix, args, 1)) return;
    buffer->SetSurface(IntArg(args, 1), IntArg(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

namespace {
namespace KW_LOCAL {

constexpr const char* kNoVertexBuffer = "Specified vertex buffer doesn't exist.";

// The checks the vertex-buffer built-ins share: the vertex buffer exists, is not frozen and
// holds vertices with a format. Answers false after reporting.
bool LookUpVertexBuffer(const char* prefix, int32_t index, const char* missing, const char* verb,
                        BufferVertexSource* source) {
    // A null lookup counts as a missing vertex buffer, and the short circuit keeps it from being
    // called. The source may be read only after the lookup has answered true.
    if (g_VertexLookup == nullptr || !g_VertexLookup(index, source)) {
        Report(prefix, missing);
        return false;
    }
    char message[96];
    if (source->frozen) {
        // The longest verb passed in is "create buffer", which gives a message of 46 characters,
        // well within the array.
        std::snprintf(message, sizeof(message), "Can't %s from frozen vertex buffer.", verb);
        Report(prefix, message);
        return false;
    }
    // Past this test the count and the vertex size are above 0 and the data pointer is set; the
    // range and byte calculations that follow depend on it.
    if (source->vertexCount <= 0 || source->vertexSize <= 0 || source->data == nullptr) {
        std::snprintf(message, sizeof(message), "Can't %s from empty vertex buffer.", verb);
        Report(prefix, message);
        return false;
    }
    return true;
}

// Clips a first vertex and count to the vertices present; false after reporting.
bool ClipVertexRange(const char* prefix, const BufferVertexSource& source, int32_t first, int32_t* count) {
    if (*count <= 0) {
        Report(prefix, "Specified number of verts invalid.");
        return false;
    }
    if (first < 0 || first >= source.vertexCount) {
        Report(prefix, "Specified start vertex out of range.");
        return false;
    }
    // With 10 vertices, a first of 7 and a count of 5, the count becomes 3. Subtracting avoids the
    // overflow that first + count could cause, and the check on first leaves at least one vertex.
    if (*count > source.vertexCount - first) *count = source.vertexCount - first;
    return true;
}

// What both creating built-ins check first (the answer is -1 until a buffer is made): the
// arguments, the vertex buffer and the alignment; false after reporting.
bool StartCreateFromVertices(const char* prefix, DynValue* result, int argc, DynValue* args, int count,
                             BufferVertexSource* source) {
    Buffer_SetRealResult(result, -1);
    // Here `count` is the number of arguments expected, 3 or 5, not a number of vertices. The
    // check has to precede the reads of arguments 0 and 2.
    if (!CheckArguments(prefix, argc, args, count, ALL_REAL)) return false;
    if (!LookUpVertexBuffer(prefix, IntArg(args, 0), kNoVertexBuffer, "create buffer", source)) return false;
    const double alignment = args[2].real;
    if (!(alignment >= 1 && alignment <= 1024)) {
        Report(prefix, "Illegal alignment size");
        return false;
    }
    return true;
}

// Both creating built-ins report a failed creation with the same text.
void CreateFromVertices(DynValue* result, const BufferVertexSource& source, int32_t first, int32_t count,
                        int32_t type, int32_t alignment) {
    // Worked out in 64 bits because the product can exceed int32_t: 100000000 vertices of 36 bytes
    // make 3600000000. The end of the range is tested too, not just its length.
    const int64_t bytes = int64_t(count) * source.vertexSize;
    const int64_t start = int64_t(first) * source.vertexSize;
    if (bytes > INT32_MAX || start + bytes > INT32_MAX) {
        Report("buffer_create_from_vertex_buffer: ", "Error occurred created buffer");
        return;
    }
    int32_t handle = Buffer_CreateByType(static_cast<int32_t>(bytes), type, alignment);
    // Stored before the buffer is looked up, so after a failed creation the script sees what
    // Buffer_CreateByType answered.
    Buffer_SetRealResult(result, handle);
    IBuffer* buffer = Buffer_Get(handle);
    if (buffer == nullptr) {
        Report("buffer_create_from_vertex_buffer: ", "Error occurred created buffer");
        return;
    }
    // The source pointer is already moved to the first vertex, so the source offset is 0. With
    // 12-byte vertices, a first of 2 and a count of 3, bytes 24 to 59 are copied. The buffer was
    // made with exactly this size and needs neither growing nor wrapping.
    Buffer_CopyWrapped(buffer, source.data + start, static_cast<int32_t>(bytes), 0, static_cast<int32_t>(bytes), 0,
                       false, false, false);
}

}  // namespace KW_LOCAL
}  // namespace

void F_BufferCreateFromVertexBuffer(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    BufferVertexSource source{};
    if (!StartCreateFromVertices("buffer_create_from_vertex_buffer: ", result, argc, args, 3, &source)) return;
    // The range is the whole vertex buffer, which LookUpVertexBuffer has shown not to be empty, so
    // no clipping is needed.
    CreateFromVertices(result, source, 0, source.vertexCount, IntArg(args, 1), IntArg(args, 2));
}

void F_BufferCreateFromVertexBufferExt(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    const char* prefix = "buffer_create_from_vertex_buffer_ext: ";
    BufferVertexSource source{};
    // Arguments 3 and 4 may be read only after this succeeds, because it checks that there are
    // five and that they are reals.
    if (!StartCreateFromVertices(prefix, result, argc, args, 5, &source)) return;
    const int32_t first = IntArg(args, 3);
    int32_t count = IntArg(args, 4);
    // Lowers count when the range runs past the last vertex; only a start outside the vertices or
    // a count below 1 is refused.
    if (!ClipVertexRange(prefix, source, first, &count)) return;
    CreateFromVertices(result, source, first, count, IntArg(args, 1), IntArg(args, 2));
}

void F_BufferCopyFromVertexBuffer(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    const char* prefix = "buffer_copy_from_vertex_buffer: ";
    // Fewer than five arguments end the call without a report, and this handler does not store a
    // result.
    if (argc < 5) return;
    // The kinds have not been checked, hence Arg_GetInt32 for all five arguments instead of
    // IntArg.
    const int32_t index = Arg_GetInt32(args, 0);
    const int32_t first = Arg_GetInt32(args, 1);
    int32_t count = Arg_GetInt32(args, 2);
    const int32_t destHandle = Arg_GetInt32(args, 3);
    const int32_t destOffset = Arg_GetInt32(args, 4);
    BufferVertexSource source{};
    if (!LookUpVertexBuffer(prefix, index, "Illegal Vertex Buffer Index", "copy", &source)) return;
    if (!ClipVertexRange(prefix, source, first, &count)) return;
    IBuffer* dest = Buffer_Get(destHandle);
    if (dest == nullptr) {
        Report(prefix, "Illegal Destination Buffer Index");
        return;
    }
    const int64_t bytes = int64_t(source.vertexCount) * source.vertexSize;
    // This limit also keeps the two 32-bit products below in range, since first and count lie
    // within vertexCount after the clipping.
    if (bytes > INT32_MAX) return;
    // A buffer of size 0 may grow whatever its type; otherwise only the grow type does.
    const bool grow = dest->m_Type == BUFFER_GROW || dest->m_Size == 0;
    // Here the whole vertex block is the source and first * vertexSize the offset into it, whereas
    // CreateFromVertices moves the pointer instead.
    Buffer_CopyWrapped(dest, source.data, static_cast<int32_t>(bytes), first * source.vertexSize,
                       count * source.vertexSize, destOffset, grow, dest->m_Type == BUFFER_WRAP, false);
}

void InitBufferFunctions() {
    struct Entry {
        const char* name;
        BuiltinHandler handler;
        int argc;
    };
    // The counts repeat what the handlers check themselves, so a change to one has to be made in
    // the other. The asynchronous handlers ignore their arguments, so their counts appear only
    // here.
    static const Entry kEntries[] = {
        {"buffer_create", F_BufferCreate, 3},
        {"buffer_delete", F_BufferDelete, 1},
        {"buffer_write", F_BufferWrite, 3},
        {"buffer_read", F_BufferRead, 2},
        {"buffer_poke", F_BufferPoke, 4},
        {"buffer_peek", F_BufferPeek, 3},
        {"buffer_seek", F_BufferSeek, 3},
        {"buffer_save", F_BufferSave, 2},
        {"buffer_save_ext", F_BufferSaveExt, 4},
        {"buffer_load", F_BufferLoad, 1},
        {"buffer_load_ext", F_BufferLoadExt, 3},
        {"buffer_load_partial", F_BufferLoadPartial, 5},
        {"buffer_save_async", F_BufferSaveAsync, 4},
        {"buffer_load_async", F_BufferLoadAsync, 4},
        {"buffer_async_group_begin", F_BufferAsyncGroupBegin, 1},
        {"buffer_async_group_end", F_BufferAsyncGroupEnd, 0},
        {"buffer_async_group_option", F_BufferAsyncGroupOption, 2},
        {"buffer_copy", F_BufferCopy, 5},
        {"buffer_fill", F_BufferFill, 5},
        {"buffer_get_size", F_BufferGetSize, 1},
        {"buffer_tell", F_BufferTell, 1},
        {"buffer_resize", F_BufferResize, 2},
        {"buffer_md5", F_BufferMD5, 3},
        {"buffer_sha1", F_BufferSHA1, 3},
        {"buffer_base64_encode", F_BufferBase64Encode, 3},
        {"buffer_base64_decode", F_BufferBase64Decode, 1},
        {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3},
        {"buffer_sizeof", F_BufferSizeof, 1},
        {"buffer_get_address", F_BufferGetAddress, 1},
        {"buffer_get_surface", F_BufferGetSurface, 5},
        {"buffer_set_surface", F_BufferSetSurface, 5},
        {"buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3},
        {"buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5},
        {"buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5},
    };
    for (const Entry& e : kEntries) Function_Add(e.name, e.handler, e.argc, 1);
}
