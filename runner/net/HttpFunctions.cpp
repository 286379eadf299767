// The HTTP built-ins of the file family (http_get, http_post_string, http_get_file,
// http_request) and their completion handlers, which answer with the HTTP event 62.
#include "net/HttpFunctions.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Builtins.h"
#include "core/MemoryManager.h"
#include "net/HttpClient.h"
#include "storage/Buffer.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/FileFunctionsArgs.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

bool IsHttpUrl(const char* url) {
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

// Copies the answer with an explicit length, so zero bytes inside it don't cut the copy short. The
// count is the smaller of bytesUsed and dataSize: 1200 used with a dataSize of 1024 gives 1024
// bytes. No data, or a count of zero or less, gives an empty string.
std::string Received(const HTTP_REQ_CONTEXT* request) {
    if (request->data == nullptr || request->bytesUsed <= 0) return std::string();
    const int32_t length = request->bytesUsed < request->dataSize ? request->bytesUsed : request->dataSize;
    return std::string(reinterpret_cast<const char*>(request->data), static_cast<size_t>(length));
}

// Status depends only on whether any bytes came in, not on the HTTP code. A 404 with an error page
// reports status 0 and http_status 404, while an answer with an empty body reports -1, so the two
// keys have to be read together.
int32_t TextCompletion(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
    // The copy needs a name and this scope: the "result" pair holds only a pointer into it, which
    // must stay valid until the map has been built.
    const std::string text = Received(request);
    const DSMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"url", 0, request->url != nullptr ? request->url : ""},
        {"result", 0, text.c_str()},
        {"http_status", static_cast<double>(request->result), nullptr},
        {"response_headers", static_cast<double>(request->headerMap), nullptr},
        {"status", request->bytesUsed > 0 ? 0.0 : -1.0, nullptr},
    };
    *map = DSMap_CreateFromPairs(6, pairs);
    return ASYNC_EVENT_HTTP;
}

// The file is replaced only by a whole answer (written under a temporary name and renamed over
// it): a request that got no response, or whose transfer broke off, leaves the file the game
// had as it was and reports -1.
int32_t FileCompletion(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map) {
    const char* name = static_cast<const char*>(userData);
    const int32_t length = request->bytesUsed < request->dataSize ? request->bytesUsed : request->dataSize;
    // The order of the tests matters: the write is reached only with a name and a completed
    // transfer, so a failed request never touches the file. A completed answer without a body
    // still writes, with length 0, and leaves an empty file.
    const bool written = name != nullptr && Http_TransferCompleted(request) &&
                         LoadSave_WriteFile(name, request->data, length > 0 ? length : 0);
    const DSMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"url", 0, request->url != nullptr ? request->url : ""},
        {"result", 0, name != nullptr ? name : ""},
        {"http_status", static_cast<double>(request->result), nullptr},
        {"response_headers", static_cast<double>(request->headerMap), nullptr},
        {"status", written ? 0.0 : -1.0, nullptr},
    };
    *map = DSMap_CreateFromPairs(6, pairs);
    return ASYNC_EVENT_HTTP;
}

// Cleanup handler for the path copy that http_get_file attaches to its request. Clearing the
// pointer afterwards keeps the request from carrying an address that has been freed.
void FreeUserText(HTTP_REQ_CONTEXT* request) {
    MEM_FREE(request->userData);
    request->userData = nullptr;
}

// The answer goes into the buffer at its position; a buffer deleted meanwhile takes nothing and
// the request reports failure.
int32_t BufferCompletion(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map) {
    // The user data is the buffer handle itself packed into a pointer, not an address, so there is
    // nothing to free. Looking the buffer up only now, instead of keeping an IBuffer pointer with
    // the request, is what makes a deletion during the transfer detectable.
    const int32_t handle = static_cast<int32_t>(reinterpret_cast<intptr_t>(userData));
    IBuffer* buffer = Buffer_Get(handle);
    const int32_t length = request->bytesUsed < request->dataSize ? request->bytesUsed : request->dataSize;
    int32_t position = -1;
    bool received = false;
    if (buffer != nullptr && length > 0) {
        // Writing starts at the buffer's current position, and the buffer's type decides whether
        // the copy may grow it or wrap around. A result of zero or more becomes the new position
        // and the event's "result"; a negative one leaves the position alone and the status at -1.
        position = Buffer_CopyWrapped(buffer, request->data, length, 0, length, buffer->m_Position,
                                      buffer->m_Type == BUFFER_GROW, buffer->m_Type == BUFFER_WRAP, false);
        if (position >= 0) {
            buffer->Seek(0, position);
            received = true;
        }
    }
    // Here "result" is a number, the position after the copy, where the other two handlers give
    // text. Both size keys carry the clipped length, or 0 when nothing was stored. The count given
    // to DSMap_CreateFromPairs must match the rows of this table.
    const DSMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"url", 0, request->url != nullptr ? request->url : ""},
        {"result", static_cast<double>(position), nullptr},
        {"http_status", static_cast<double>(request->result), nullptr},
        {"response_headers", static_cast<double>(request->headerMap), nullptr},
        {"contentLength", static_cast<double>(received ? length : 0), nullptr},
        {"sizeDownloaded", static_cast<double>(received ? length : 0), nullptr},
        {"status", received ? 0.0 : -1.0, nullptr},
    };
    *map = DSMap_CreateFromPairs(8, pairs);
    return ASYNC_EVENT_HTTP;
}

void F_HttpGet(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* url = FileArg_String(argc, args, 0);
    FileResult_Real(result, -1);
    if (!IsHttpUrl(url)) return;
    // The id is taken before the request starts, because the script compares it with the "id" of
    // the later event. No other asynchronous request may be started between this line and
    // Http_Get, or the two would differ.
    FileResult_Real(result, AsyncRequest_PeekId());
    Http_Get(url, TextCompletion, nullptr, nullptr);
}

void F_HttpPostString(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* url = FileArg_String(argc, args, 0);
    const char* body = FileArg_String(argc, args, 1);
    FileResult_Real(result, -1);
    if (!IsHttpUrl(url)) return;
    FileResult_Real(result, AsyncRequest_PeekId());
    // A body argument that isn't there is sent as an empty text, so only a bad URL makes this call
    // answer -1.
    Http_Post(url, body != nullptr ? body : "", TextCompletion, nullptr, nullptr);
}

void F_HttpGetFile(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* url = FileArg_String(argc, args, 0);
    const char* name = FileArg_String(argc, args, 1);
    FileResult_Real(result, -1);
    if (!IsHttpUrl(url) || name == nullptr) return;
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof mapped, name);
    // An empty mapped path means the name can't be used. Leaving here, before an id is answered,
    // keeps the result at -1 and starts no request.
    if (mapped[0] == '\0') return;
    // The folders are made before the download starts, so that they are in place when
    // FileCompletion writes the file.
    FileName_CreateParentDirs(mapped);
    FileResult_Real(result, AsyncRequest_PeekId());
    // The path needs a heap copy, since "mapped" is gone when this function returns and the
    // completion runs later. If Http_Get accepts the request, FreeUserText frees the copy; if it
    // refuses, it is freed here.
    char* kept = String_Duplicate(mapped);
    if (!Http_Get(url, FileCompletion, FreeUserText, kept)) MEM_FREE(kept);
}

// "Key: value\r\n" for every entry whose key and value are texts, in map order; the
// "Content-Length" entry's value gives the body length (-1 without one).
std::string HeaderText(int32_t handle, int32_t* bodyLength) {
    *bodyLength = -1;
    std::string text;
    CDS_HashMap* map = DSMap_Get(handle);
    // A handle without a map is not an error: the request goes out with no extra headers and an
    // unknown body length.
    if (map == nullptr) return text;
    for (MapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->key)) {
        const char* key = DynValue_GetText(&e->key);
        const char* value = DynValue_GetText(&e->value);
        // Only text pairs become headers. A Content-Length stored as the number 5 is skipped and
        // leaves the length at -1; stored as "5" it is sent and gives 5.
        if (key == nullptr || value == nullptr) continue;
        text += std::string(key) + ": " + value + "\r\n";
        // The comparison is case-sensitive, so "content-length" is still sent as a header but
        // doesn't set the body length.
        if (std::strcmp(key, "Content-Length") == 0) *bodyLength = std::atoi(value);
    }
    return text;
}

// The fourth argument decides both the body and where the answer goes. A non-empty text is the
// body; a buffer whose position isn't 0 supplies the body from its start; in both cases the answer
// arrives as text. Otherwise no body is sent and the answer is written into the buffer.
void F_HttpRequest(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* url = FileArg_String(argc, args, 0);
    const char* method = FileArg_String(argc, args, 1);
    FileResult_Real(result, -1);
    if (!IsHttpUrl(url) || argc < 4) return;
    int32_t bodyLength = -1;
    const std::string headers = HeaderText(static_cast<int32_t>(FileArg_Real(argc, args, 2)), &bodyLength);
    FileResult_Real(result, AsyncRequest_PeekId());
    const char* text = DynValue_GetText(&args[3]);
    if (text != nullptr && text[0] != '\0') {
        Http_Request(url, method, headers.c_str(), reinterpret_cast<const uint8_t*>(text), TextCompletion, nullptr,
                     nullptr, -1);
        return;
    }
    // An empty text gets handle -1 here, so that it isn't read as a buffer number.
    const int32_t handle = text != nullptr ? -1 : static_cast<int32_t>(FileArg_Real(argc, args, 3));
    IBuffer* buffer = Buffer_Get(handle);
    if (buffer != nullptr && buffer->m_Position != 0) {
        // The body never reaches past the buffer: the announced length is clipped to it, and
        // without one the body is the buffer's text up to its first zero byte.
        int32_t length = bodyLength;
        // Examples with an 8-byte buffer: "Content-Length" of "20" is clipped to 8, and "3" sends
        // 3 bytes. Without the header, "abc" followed by a zero byte sends 3, and a buffer with no
        // zero byte sends all 8.
        if (length < 0) {
            const void* zero = std::memchr(buffer->GetData(), 0, static_cast<size_t>(buffer->m_Size));
            length = zero != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(zero) - buffer->GetData())
                                     : buffer->m_Size;
        }
        if (length > buffer->m_Size) length = buffer->m_Size;
        Http_Request(url, method, headers.c_str(), buffer->GetData(), TextCompletion, nullptr, nullptr, length);
        return;
    }
    // The handle is widened through intptr_t to fit a pointer, and BufferCompletion reverses the
    // cast. No cleanup handler is given because no memory goes with it.
    Http_Request(url, method, headers.c_str(), nullptr, BufferCompletion, nullptr,
                 reinterpret_cast<void*>(static_cast<intptr_t>(handle)), 0);
}

}  // namespace KW_LOCAL
}  // namespace

void Http_InstallFunctions() {
    using namespace KW_LOCAL;
    Function_Replace("http_get", F_HttpGet);
    Function_Replace("http_post_string", F_HttpPostString);
    Function_Replace("http_get_file", F_HttpGetFile);
    Function_Replace("http_request", F_HttpRequest);
}
