/*
 * Runs HTTP requests over libcurl on worker threads and hands their progress and results back
 * through the request records. A start function builds a record and gives it a worker slot, or
 * marks it waiting; the worker runs the whole transfer, redirects included, while curl's callbacks
 * fill the record's block and header text. CopyWorkerFields brings the worker's atomics into the
 * plain fields. Http_ReapThreads must be called repeatedly, since it joins finished workers, marks
 * their records done and starts waiting ones. The slot table has no lock: workers do not touch it,
 * so starting, reaping and shutting down belong on one thread.
 */
#include "net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <limits>
#include <thread>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/DynValue.h"
#include "storage/DSFunctions.h"

HttpLimits g_HttpLimits;

namespace {
namespace KW_LOCAL {

// The kind decides how RunRequest sets up curl. It is not stored in the record: a waiting request
// keeps it as its waiting state, and KindOfWaiting turns that back.
constexpr int32_t kRequestGet = 0;
constexpr int32_t kRequestPost = 1;
constexpr int32_t kRequestFull = 2;

// One running transfer. The slots in use are packed at indexes 0 to g_WorkerCount - 1, and the
// record pointed to must outlive the thread, which writes into it until workerDone is set.
struct Worker {
    std::thread thread;
    HTTP_REQ_CONTEXT_WIN32* request = nullptr;
};
Worker g_Workers[HTTP_WORKER_LIMIT];
int32_t g_WorkerCount = 0;
bool g_CurlReady = false;
// The one signal to the workers: Progress reads it and makes curl give up the transfer.
std::atomic<bool> g_Abort{false};

// The worker's view of the record's fields: copied into the record by the main thread.
void CopyWorkerFields(HTTP_REQ_CONTEXT* base) {
    auto* request = static_cast<HTTP_REQ_CONTEXT_WIN32*>(base);
    // A finished record is final; Http_ReapThreads makes its last copy before it sets this state.
    if (request->state == ASYNC_STATE_DONE) return;
    const int32_t state = request->workerState.load();
    // The worker's initial WAITING must not overwrite a queued record's own state: a POST queued
    // as HTTP_STATE_WAIT_POST would otherwise lose the mark by which StartWaitingRequests finds it
    // and picks its kind.
    if (state != ASYNC_STATE_WAITING || request->state == ASYNC_STATE_WAITING) request->state = state;
    request->result = request->workerStatus.load();
    request->bytesUsed = request->workerBytes.load();
    request->expectedLength = request->workerExpected.load();
}

void RecordError(HTTP_REQ_CONTEXT_WIN32* request, const char* call, const char* message) {
    // The buffer is made on the first error and reused, so a second call replaces the text. A
    // non-null errorText also marks the request as failed for RunRequest.
    if (request->errorText == nullptr)
        request->errorText = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(HTTP_ERROR_TEXT_SIZE)));
    std::snprintf(request->errorText, HTTP_ERROR_TEXT_SIZE, "%s: %s", call, message);
}

size_t ReceiveHeader(char* bytes, size_t size, size_t count, void* user) {
    auto* request = static_cast<HTTP_REQ_CONTEXT_WIN32*>(user);
    const size_t length = size * count;
    // A new status line (after an interim 1xx answer) starts the headers again.
    if (length >= 5 && std::memcmp(bytes, "HTTP/", 5) == 0) request->headerText.clear();
    // Answering fewer bytes than were given makes curl end the transfer with a write error, so the
    // collected headers cannot pass 64 MiB.
    if (request->headerText.size() + length > static_cast<size_t>(HTTP_PRESIZE_LIMIT)) return 0;
    request->headerText.append(bytes, length);
    return length;
}

// What the body callback needs for one request, living on RunRequest's stack for the length of the
// transfer. Once refused is set, ReceiveBody takes no more bytes.
struct Transfer {
    HTTP_REQ_CONTEXT_WIN32* request;
    CURL* curl;
    int64_t bodyLimit;
    bool refused;
};

// A body over the limit is refused whole: what came of it is dropped, and the request ends as
// one that received nothing.
void RefuseBody(Transfer* transfer) {
    const std::string message = "the response body is larger than " + std::to_string(transfer->bodyLimit) + " bytes";
    RecordError(transfer->request, "InternetReadFile", message.c_str());
    transfer->request->workerBytes.store(0);
    transfer->refused = true;
}

// The headers are in once the first body byte arrives or the transfer ends; the status and the
// announced length are taken then.
void HeadersDone(Transfer* transfer) {
    HTTP_REQ_CONTEXT_WIN32* request = transfer->request;
    CURL* curl = transfer->curl;
    if (request->workerState.load() == ASYNC_STATE_RECEIVING) return;
    long status = 0;
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
    request->workerStatus.store(static_cast<int32_t>(status));
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
        // The record's length is 32 bits wide, so a larger announcement is shown as 2147483647.
        // The limit check below uses the full 64-bit length.
        request->workerExpected.store(length > std::numeric_limits<int32_t>::max()
                                          ? std::numeric_limits<int32_t>::max()
                                          : static_cast<int32_t>(length));
        // Checked before the block is sized, so an announced body over the limit costs no memory.
        if (length > transfer->bodyLimit) RefuseBody(transfer);
        // Room for the whole body (and one byte more) before the first read, up to the limit.
        const int64_t wanted = length + 1;
        // A body of 1000000 bytes asks for 1000001 and gets it in one step. One of exactly 64 MiB
        // asks for a byte more than the pre-size limit, so it is left to grow in ReceiveBody.
        if (!transfer->refused && wanted > request->dataSize && wanted <= HTTP_PRESIZE_LIMIT) {
            request->data = static_cast<uint8_t*>(MEM_REALLOC(request->data, static_cast<size_t>(wanted)));
            request->dataSize = static_cast<int32_t>(wanted);
        }
    }
    // Stored after the status and length. CopyWorkerFields loads the state first, so a copy that
    // sees RECEIVING cannot have missed the status taken above.
    request->workerState.store(ASYNC_STATE_RECEIVING);
}

size_t ReceiveBody(char* bytes, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    HTTP_REQ_CONTEXT_WIN32* request = transfer->request;
    // Comes before dataSize is looked at, since it may enlarge the block or refuse the body from
    // its announced length.
    HeadersDone(transfer);
    if (transfer->refused) return 0;
    const size_t length = size * count;
    const int32_t used = request->workerBytes.load();
    // Added in 64 bits, as the sum could pass the 32-bit range. It also catches bodies that
    // announce no length. Past this check the total fits an int32_t, because the limit is at most
    // 0x7FFFFFFF.
    if (static_cast<int64_t>(used) + static_cast<int64_t>(length) > transfer->bodyLimit) {
        RefuseBody(transfer);
        return 0;
    }
    const int32_t needed = used + static_cast<int32_t>(length);
    if (needed > request->dataSize) {
        // Grows by half at a time to keep reallocations few: with 131072 bytes held and 300000
        // needed it goes 196608, 294912, 442368.
        int64_t grown = request->dataSize > 0 ? request->dataSize : HTTP_BLOCK_SIZE;
        while (grown < needed) grown = grown * 3 / 2;
        // The cap still leaves enough room, as needed was already found to be within the limit.
        if (grown > transfer->bodyLimit) grown = transfer->bodyLimit;
        request->data = static_cast<uint8_t*>(MEM_REALLOC(request->data, static_cast<size_t>(grown)));
        request->dataSize = static_cast<int32_t>(grown);
    }
    std::memcpy(request->data + used, bytes, length);
    // Published after the copy, so the count does not cover bytes that are still to be written.
    request->workerBytes.store(needed);
    return length;
}

// curl calls this regularly during a transfer, also while no data moves; a result other than 0
// aborts it. It runs only because RunRequest sets CURLOPT_NOPROGRESS to 0.
int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return g_Abort.load() ? 1 : 0; }

// Which call of the request a failure belongs to, by how far it got.
const char* FailedCall(CURLcode code, bool connected, bool answered) {
    // Tested from the furthest stage back, since a request that was answered had also connected. A
    // timeout after connecting but before any status gives "HttpSendRequest".
    if (answered) return "InternetReadFile";
    if (connected) return "HttpSendRequest";
    if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) return "InternetCanonicalizeUrl";
    return "InternetConnect";
}

// The URL as it is sent: port 443 makes an "http" URL secure. False when it cannot be parsed.
bool PrepareUrl(const char* url, std::string* out) {
    CURLU* parts = curl_url();
    // With no flags curl does not guess a scheme, so "example.com/a" fails here and the request
    // ends as an invalid URL. The cleanup accepts null.
    if (parts == nullptr || curl_url_set(parts, CURLUPART_URL, url, 0) != CURLUE_OK) {
        curl_url_cleanup(parts);
        return false;
    }
    char* port = nullptr;
    if (curl_url_get(parts, CURLUPART_PORT, &port, 0) == CURLUE_OK && std::strcmp(port, "443") == 0)
        curl_url_set(parts, CURLUPART_SCHEME, "https", 0);
    curl_free(port);
    char* full = nullptr;
    const bool ok = curl_url_get(parts, CURLUPART_URL, &full, 0) == CURLUE_OK;
    if (ok) *out = full;
    curl_free(full);
    curl_url_cleanup(parts);
    return ok;
}

bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Follows the redirects the answers name, on the same handle: each hop starts its answer
// afresh. A 303, and a 301 or 302 to a POST, goes on as a GET without the body, as browsers do.
// Answers the last transfer's code; a refused redirect is recorded as the request's error.
CURLcode FollowRedirects(HTTP_REQ_CONTEXT_WIN32* request, CURL* curl, std::string url, CURLcode code,
                         const char* method) {
    const int32_t sending = request->workerState.load();
    for (int32_t hops = 0; code == CURLE_OK; ++hops) {
        long status = 0;
        char* target = nullptr;
        // curl does not follow redirects by itself unless told to, so each 3xx answer ends its
        // transfer and is examined here. The target curl reports is already absolute, even when
        // the Location header was relative.
        if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || !IsRedirect(status) ||
            curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || target == nullptr)
            break;
        // Hops counts the redirects already followed: ten are, and an eleventh arrives here with
        // hops at 10. The code is still CURLE_OK then, so the recorded error is what makes the
        // request count as failed.
        if (hops == HTTP_REDIRECT_LIMIT) {
            RecordError(request, "HttpSendRequest", "too many redirects");
            break;
        }
        if (!Http_RedirectAllowed(url.c_str(), target)) {
            RecordError(request, "HttpSendRequest", "a redirect from https to http is not followed");
            break;
        }
        // Copied before the next transfer, because the target's memory belongs to the handle. It
        // is also the address the next hop's https check starts from.
        url = target;
        // The next answer's body is written from offset 0 again, over whatever body the redirect
        // carried.
        request->workerBytes.store(0);
        request->workerExpected.store(-1);
        request->workerState.store(sending);
        request->headerText.clear();
        // A 307 or 308 repeats the method and body, which curl still holds as its own copy. A 301
        // or 302 changes only a POST, so a PUT is sent again as a PUT.
        if (status == 303 || (status != 307 && status != 308 && std::strcmp(method, "POST") == 0)) {
            // A custom method outranks the one chosen by HTTPGET, so without clearing it a full
            // POST request would still say POST.
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            method = "GET";
        }
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        code = curl_easy_perform(curl);
    }
    return code;
}

bool HasHeader(const char* headers, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* line = headers; line != nullptr && *line != '\0';) {
        // The colon must follow the name directly, so "Content-Type-X: a" does not count as
        // "Content-Type". Reading line[length] stays within the text, since the characters before
        // it matched.
        if (strncasecmp(line, name, length) == 0 && line[length] == ':') return true;
        line = std::strchr(line, '\n');
        if (line != nullptr) ++line;
    }
    return false;
}

// The worker's whole job. Each way out leaves either an error text or a finished transfer in the
// record; the thread's lambda sets workerDone afterwards, also on the early returns.
void RunRequest(HTTP_REQ_CONTEXT_WIN32* request, int32_t kind) {
    std::string url;
    if (!PrepareUrl(request->url, &url)) {
        RecordError(request, "InternetCanonicalizeUrl", "The URL is invalid");
        return;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        RecordError(request, "InternetConnect", "libcurl could not make a handle");
        return;
    }
    char message[CURL_ERROR_SIZE] = {};
    const HttpLimits& limits = request->limits;
    // Held to HTTP_BODY_LIMIT whatever the settings say, because the byte counts are 32-bit.
    Transfer transfer{request, curl, std::min<int64_t>(limits.bodyBytes, HTTP_BODY_LIMIT), false};
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Kilnworks HTTP");
    // Keeps curl from using signals for its timeouts, which act on the whole process and do not
    // suit several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReceiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, request);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectMs));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallSeconds));
    // The body goes out as it is; curl's own additions are switched off.
    headers = curl_slist_append(headers, "Expect:");
    if (kind == kRequestGet) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        request->workerState.store(HTTP_STATE_SENDING_GET);
    } else if (kind == kRequestPost) {
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        // The size has to be set before COPYPOSTFIELDS, which copies that many bytes; otherwise
        // curl would look for a terminating zero, and the block need not have one.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->bodyLength));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request->data);
        request->workerState.store(HTTP_STATE_SENDING_GET);
    } else {
        const char* method = request->method != nullptr ? request->method : "GET";
        // Other methods, such as PUT, have no sending state and stay WAITING until their answer
        // begins.
        if (std::strcmp(method, "POST") == 0) request->workerState.store(HTTP_STATE_SENDING_POST);
        if (std::strcmp(method, "GET") == 0) request->workerState.store(HTTP_STATE_SENDING_GET);
        // Splits at each CR or LF, so "\r\n" gives an empty piece that is skipped. Null headers
        // add nothing.
        for (const char* line = request->headers; line != nullptr && *line != '\0';) {
            const char* end = std::strpbrk(line, "\r\n");
            const size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
            // The length sent is the body's own: curl writes it.
            if (length > 0 && strncasecmp(line, "Content-Length:", 15) != 0)
                headers = curl_slist_append(headers, std::string(line, length).c_str());
            line = end != nullptr ? end + 1 : nullptr;
        }
        // A name with nothing after the colon tells curl to leave that header out; otherwise it
        // would label a body as form data the caller never declared.
        if (!HasHeader(request->headers, "Content-Type")) headers = curl_slist_append(headers, "Content-Type:");
        if (request->bodyLength > 0 || std::strcmp(method, "POST") == 0) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->bodyLength));
            curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request->data);
        } else if (std::strcmp(method, "HEAD") == 0) {
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        }
        // Replaces only the word in the request line; how the body is sent and received was
        // settled by the options above.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // The body is handed over as a copy: the response overwrites the block from offset 0 and may
    // grow it while an early answer arrives during the upload.
    const char* method = kind == kRequestGet ? "GET" : kind == kRequestPost ? "POST" : request->method;
    const CURLcode code =
        FollowRedirects(request, curl, url, curl_easy_perform(curl), method != nullptr ? method : "GET");
    // A request that never got an answer keeps its status of 200.
    if (!request->headerText.empty()) HeadersDone(&transfer);
    // An error recorded by RefuseBody or FollowRedirects says more than curl's own "write error",
    // so it is kept.
    if (code != CURLE_OK && request->errorText == nullptr) {
        long connected = 0;
        // Holds the response code, not a connection: any status above 0 means an answer came. The
        // connection itself is judged by the connect time.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &connected);
        curl_off_t connectTime = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
        RecordError(request, FailedCall(code, connectTime > 0, connected > 0),
                    message[0] != '\0' ? message : curl_easy_strerror(code));
    }
    // Written before the lambda sets workerDone, which Http_TransferCompleted checks first. A
    // redirect that was refused leaves the code at CURLE_OK, hence the test of errorText too.
    request->workerComplete.store(code == CURLE_OK && request->errorText == nullptr && !request->headerText.empty());
    curl_easy_cleanup(curl);
    // curl uses the list without copying it, so it is freed only after the last transfer and the
    // handle are done.
    curl_slist_free_all(headers);
}

int32_t KindOfWaiting(int32_t state) {
    if (state == HTTP_STATE_WAIT_POST) return kRequestPost;
    if (state == HTTP_STATE_WAIT_REQUEST) return kRequestFull;
    return kRequestGet;
}

// False when 8 workers run (the request waits in the state given).
bool StartWorker(HTTP_REQ_CONTEXT_WIN32* request, int32_t kind) {
    if (g_WorkerCount >= HTTP_WORKER_LIMIT) return false;
    request->workerDone.store(false);
    try {
        // The thread starts at once, so the record must be complete by now. Setting workerDone is
        // its last access to the record.
        g_Workers[g_WorkerCount].thread = std::thread([request, kind] {
            RunRequest(request, kind);
            request->workerDone.store(true);
        });
    } catch (const std::exception& e) {
        LOG("Create Http Thread: %s\n", e.what());
        // No event follows: what the caller handed over is released here.
        if (request->cleanup != nullptr) request->cleanup(request);
        // The record is gone after this. Answering true keeps Start from writing a waiting state
        // into it, and the slot stays free because the count was not raised.
        AsyncRequest_Remove(request);
        return true;
    }
    g_Workers[g_WorkerCount].request = request;
    ++g_WorkerCount;
    return true;
}

// The waiting request nearest the tail (created first).
void StartWaitingRequests() {
    while (g_WorkerCount < HTTP_WORKER_LIMIT) {
        HTTP_REQ_CONTEXT* oldest = nullptr;
        for (HTTP_REQ_CONTEXT* r = AsyncRequest_Head(); r != nullptr; r = r->next) {
            // The frame hook identifies this client's records in the shared list, which makes the
            // downcast below valid. Later matches replace earlier ones, so the last in the list
            // wins.
            if (r->active != 0 && r->frameHook == CopyWorkerFields &&
                (r->state == HTTP_STATE_WAIT_POST || r->state == HTTP_STATE_WAIT_GET ||
                 r->state == HTTP_STATE_WAIT_REQUEST))
                oldest = r;
        }
        if (oldest == nullptr) return;
        // Read before the state is overwritten, as the waiting state is the only trace of the
        // kind. Leaving that state also keeps the next pass from picking the same record, so the
        // loop ends.
        const int32_t kind = KindOfWaiting(oldest->state);
        oldest->state = ASYNC_STATE_WAITING;
        StartWorker(static_cast<HTTP_REQ_CONTEXT_WIN32*>(oldest), kind);
    }
}

bool CurlReady() {
    if (!g_CurlReady) {
        // Done once, ahead of the first worker. After a failure the flag stays false, so the next
        // request tries again.
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK) {
            LOG("InternetOpen: %s\n", curl_easy_strerror(code));
            return false;
        }
        g_CurlReady = true;
        // A process that ends by exiting, with requests in flight, stops their workers first:
        // they use what the exit tears down.
        std::atexit(Http_Shutdown);
    }
    return true;
}

void Start(HTTP_REQ_CONTEXT_WIN32* request, int32_t kind, int32_t waitingState) {
    if (!StartWorker(request, kind)) request->state = waitingState;
}

}  // namespace KW_LOCAL
}  // namespace

HTTP_REQ_CONTEXT_WIN32::HTTP_REQ_CONTEXT_WIN32(const char* address, AsyncCompletion done, AsyncCleanup release,
                                               void* user, const uint8_t* body, int32_t length)
    : HTTP_REQ_CONTEXT(address, HTTP_BLOCK_SIZE, done, release, user, false) {
    frameHook = KW_LOCAL::CopyWorkerFields;
    if (body != nullptr) {
        // A negative length means a zero-terminated text; "a=1" gives 3, and the terminator is not
        // sent.
        if (length < 0) length = static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(body)));
        // A body of 200000 bytes replaces the 131072-byte block with one of exactly 200000. It
        // need not be cleared, since the copy fills it.
        if (length > dataSize) {
            MEM_FREE(data);
            data = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(length)));
            dataSize = length;
        }
        if (length > 0) std::memcpy(data, body, static_cast<size_t>(length));
        bodyLength = length;
    }
}

HTTP_REQ_CONTEXT_WIN32::~HTTP_REQ_CONTEXT_WIN32() {
    MEM_FREE(errorText);
    MEM_FREE(method);
    MEM_FREE(headers);
}

bool Http_Get(const char* url, AsyncCompletion completion, AsyncCleanup cleanup, void* userData) {
    using namespace KW_LOCAL;
    if (!CurlReady()) return false;
    auto* request = new HTTP_REQ_CONTEXT_WIN32(url, completion, cleanup, userData, nullptr, 0);
    Start(request, kRequestGet, HTTP_STATE_WAIT_GET);
    return true;
}

bool Http_Post(const char* url, const char* body, AsyncCompletion completion, AsyncCleanup cleanup, void* userData) {
    using namespace KW_LOCAL;
    if (!CurlReady()) return false;
    // A null body becomes an empty text, so the POST is still sent, with a length of 0.
    auto* request = new HTTP_REQ_CONTEXT_WIN32(url, completion, cleanup, userData,
                                               reinterpret_cast<const uint8_t*>(body != nullptr ? body : ""), -1);
    Start(request, kRequestPost, HTTP_STATE_WAIT_POST);
    return true;
}

bool Http_Request(const char* url, const char* method, const char* headers, const uint8_t* body,
                  AsyncCompletion completion, AsyncCleanup cleanup, void* userData, int32_t bodyLength) {
    using namespace KW_LOCAL;
    if (!CurlReady()) return false;
    auto* request = new HTTP_REQ_CONTEXT_WIN32(url, completion, cleanup, userData, body, bodyLength);
    // Copies, because the worker reads them after this function has returned. They are set before
    // Start, which may launch the thread immediately.
    request->method = String_Duplicate(method != nullptr ? method : "GET");
    request->headers = String_Duplicate(headers != nullptr ? headers : "");
    Start(request, kRequestFull, HTTP_STATE_WAIT_REQUEST);
    return true;
}

void Http_ReapThreads() {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < g_WorkerCount;) {
        HTTP_REQ_CONTEXT_WIN32* request = g_Workers[i].request;
        if (!request->workerDone.load()) {
            ++i;
            continue;
        }
        // The worker has finished by now, so this hardly waits. After it the error and header
        // texts, which are not atomic, belong to this thread alone.
        g_Workers[i].thread.join();
        if (request->errorText != nullptr) LOG("HttpError:%s\n", request->errorText);
        // The last copy of the counters, made before the state becomes DONE, since the copy skips
        // finished records.
        CopyWorkerFields(request);
        if (request->headerMap < 0 && !request->headerText.empty())
            request->headerMap = Http_ParseResponseHeaders(request->headerText.c_str());
        request->state = ASYNC_STATE_DONE;
        --g_WorkerCount;
        // The last slot fills the gap and i stays put, so the moved worker is examined next: with
        // 3 running and slot 0 finished, slot 2 moves to 0 and is looked at there. Assigning over
        // a thread is allowed only once it was joined.
        g_Workers[i].thread = std::move(g_Workers[g_WorkerCount].thread);
        g_Workers[i].request = g_Workers[g_WorkerCount].request;
        g_Workers[g_WorkerCount].request = nullptr;
    }
    // Comes after the loop so that the slots just freed can be used in the same call.
    StartWaitingRequests();
}

void Http_Shutdown() {
    using namespace KW_LOCAL;
    g_Abort.store(true);
    for (int32_t i = 0; i < g_WorkerCount; ++i) {
        // Waits until each transfer notices the abort flag. A std::thread destroyed while still
        // joinable would terminate the process.
        if (g_Workers[i].thread.joinable()) g_Workers[i].thread.join();
        g_Workers[i].request = nullptr;
    }
    g_WorkerCount = 0;
    // Cleared once no worker is left; while it is set, new transfers would abort as well.
    g_Abort.store(false);
}

int32_t Http_WorkerCount() { return KW_LOCAL::g_WorkerCount; }

bool Http_TransferCompleted(const HTTP_REQ_CONTEXT* request) {
    // Gives null for a null request and for records of other kinds, which then count as not
    // completed.
    const auto* http = dynamic_cast<const HTTP_REQ_CONTEXT_WIN32*>(request);
    return http != nullptr && http->workerDone.load() && http->workerComplete.load();
}

bool Http_RedirectAllowed(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return false;
    // http to https and http to http are followed, https to http is not. A target of another
    // scheme, or one without a scheme, is refused whatever it comes from.
    const bool toSecure = strncasecmp(to, "https://", 8) == 0;
    if (!toSecure && strncasecmp(to, "http://", 7) != 0) return false;
    return toSecure || strncasecmp(from, "https://", 8) != 0;
}

// Gives -1 for null text; any other text gives a new map, even if no line fits, and the caller
// takes over its index.
int32_t Http_ParseResponseHeaders(const char* text) {
    if (text == nullptr) return -1;
    const int32_t map = DSMap_Create();
    const char* p = text;
    while (*p != '\0') {
        const char* end = std::strpbrk(p, "\r\n");
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        if (length > 0) {
            const std::string token(p, length);
            // The first ": " splits, so "X-Note: a: b" gives the key "X-Note" and the value "a:
            // b". A line such as "X-Note:a", with no space, is left out.
            const size_t split = token.find(": ");
            if (split != std::string::npos) {
                const std::string key = token.substr(0, split);
                // Adding never replaces: the first of repeated keys stays.
                DSMap_AddString(map, key.c_str(), token.c_str() + split + 2);
            }
        }
        if (end == nullptr) break;
        // Steps over one character only; the "\n" of a "\r\n" then yields an empty piece, which
        // adds nothing.
        p = end + 1;
    }
    return map;
}
