// The HTTP client: each request runs on a worker thread of its own over libcurl (at most 8 at
// once), stays a record of the asynchronous request list while it runs, reports progress while
// the body arrives and is delivered by the asynchronous step on the main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "net/AsyncRequest.h"

constexpr int32_t HTTP_WORKER_LIMIT = 8;
constexpr int32_t HTTP_BLOCK_SIZE = 131072;
// A Content-Length pre-sizes the block up to this; a larger body grows it as it arrives.
constexpr int32_t HTTP_PRESIZE_LIMIT = 64 * 1024 * 1024;
constexpr int32_t HTTP_ERROR_TEXT_SIZE = 512;
// The largest body a request takes: the longest text the runner holds (its length is a 32-bit
// count).
constexpr int64_t HTTP_BODY_LIMIT = 0x7FFFFFFF;

// How long a request waits and how much it takes. A connection not made within the connect
// time, a transfer that moves less than a byte a second for the stall time (a server that
// accepts and never answers), and a body over the limit (refused as it arrives, before the
// block grows for it) each end the request as a failed one: its error line is logged and it is
// delivered with nothing received. A request takes the limits in force when it is made.
struct HttpLimits {
    int32_t connectMs = 30000;
    int32_t stallSeconds = 60;
    int64_t bodyBytes = HTTP_BODY_LIMIT;
};

// A request follows the redirects its answers name, as the platform's URL opener does, at most
// this many in a row; one more, or one from an https address to a plain http one, ends the
// request as a failed one (no such redirect is ever sent).
constexpr int32_t HTTP_REDIRECT_LIMIT = 10;
// Whether a redirect from the address `from` to `to` is followed: not from https to http.
bool Http_RedirectAllowed(const char* from, const char* to);
extern HttpLimits g_HttpLimits;

constexpr int32_t HTTP_STATE_SENDING_GET = 5;   // GET or form post being sent
constexpr int32_t HTTP_STATE_SENDING_POST = 6;  // POST through the full request
constexpr int32_t HTTP_STATE_WAIT_POST = 8;
constexpr int32_t HTTP_STATE_WAIT_GET = 9;
constexpr int32_t HTTP_STATE_WAIT_REQUEST = 10;

// An HTTP request. The worker writes only the atomic fields and the block; the main thread
// copies the atomic fields into the record's own (the frame hook) and makes the header map from
// the header text once the worker has ended.
struct HTTP_REQ_CONTEXT_WIN32 : HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT_WIN32(const char* url, AsyncCompletion completion, AsyncCleanup cleanup, void* userData,
                           const uint8_t* body, int32_t bodyLength);
    ~HTTP_REQ_CONTEXT_WIN32() override;

    int32_t bodyLength = 0;         // request body bytes at the start of the block
    HttpLimits limits = g_HttpLimits;
    char* errorText = nullptr;      // set by the worker on a failure
    std::string headerText;         // raw response headers (worker), parsed at reaping
    std::atomic<int32_t> workerState{ASYNC_STATE_WAITING};
    std::atomic<int32_t> workerStatus{200};
    std::atomic<int32_t> workerBytes{0};
    std::atomic<int32_t> workerExpected{-1};
    std::atomic<bool> workerDone{false};
    // The transfer ended with the whole answer in (set by the worker as it ends).
    std::atomic<bool> workerComplete{false};
    // Full requests only.
    char* method = nullptr;
    char* headers = nullptr;
};

// GET; POST of a form body (a text); a full request (method, header text of "Key: value\r\n"
// lines, a body of bodyLength bytes or, with -1, the body's text length). Each takes the next
// request id; a request that finds 8 workers running waits and starts when one ends. False when
// libcurl could not be set up (logged): no request was made and the user data is still the
// caller's.
bool Http_Get(const char* url, AsyncCompletion completion, AsyncCleanup cleanup, void* userData);
bool Http_Post(const char* url, const char* body, AsyncCompletion completion, AsyncCleanup cleanup, void* userData);
bool Http_Request(const char* url, const char* method, const char* headers, const uint8_t* body,
                  AsyncCompletion completion, AsyncCleanup cleanup, void* userData, int32_t bodyLength);

// Once per frame before the list is walked: finished workers are joined, their error texts
// logged, their header maps made and their records finished (state 7); waiting requests start
// while fewer than 8 workers run.
void Http_ReapThreads();
// Aborts and joins every worker (their records stay listed, unfinished). Also run when the
// process exits with requests in flight.
void Http_Shutdown();
// Workers running now.
int32_t Http_WorkerCount();
// Whether a finished request got its whole answer: a response came, every byte it announced
// arrived and no error ended the transfer.
bool Http_TransferCompleted(const HTTP_REQ_CONTEXT* request);

// The header map of a header text: "Key: value" lines, split at the first ": ", the first of
// repeated keys kept; lines without ": " (the status line) add nothing.
int32_t Http_ParseResponseHeaders(const char* text);
