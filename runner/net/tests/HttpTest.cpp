// HTTP requests against a Python 3 server on loopback: the events the built-ins deliver, the
// headers and bodies the server sees, progress while a slow body arrives, waiting requests.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "NetworkFixture.h"
#include "TempAreas.h"
#include "net/HttpClient.h"
#include "net/HttpFunctions.h"
#include "sprites/Background.h"
#include "storage/DSFunctions.h"
#include "storage/FileFunctions.h"
#include "storage/LoadSave.h"

namespace net_test {
namespace {
namespace KW_LOCAL {

// Answers GET /hello, /empty, /slow (300,000 bytes: the first 10,000, the rest once the test
// says "release"), /hold (until the test says "release" once per request), /big (200,000 bytes
// up to the close, no length announced), /bigdeclared (the same with its Content-Length),
// /short (1,000 bytes announced, 5 sent, then the close), /moved (a 302 to /hello) and /loop (a
// 302 to itself); a POST to /seeother gets a 303 to /hello; any other POST or PUT is echoed:
// its content type, its X-Test header and its body.
constexpr const char* kServer = R"PY(
import http.server, socketserver, sys, threading, time
release = threading.Semaphore(0)
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def answer(self, body, extra=()):
        self.send_response(200)
        for k, v in extra: self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def redirect(self, code, to):
        self.send_response(code)
        self.send_header("Location", to)
        self.send_header("Content-Length", "0")
        self.end_headers()
    def do_GET(self):
        if self.path == "/hello": self.answer(b"hello", [("X-A", "b: c")])
        elif self.path == "/empty": self.answer(b"")
        elif self.path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "300000")
            self.end_headers()
            self.wfile.write(b"x" * 10000); self.wfile.flush()
            release.acquire()
            for i in range(29):
                self.wfile.write(b"x" * 10000); self.wfile.flush()
        elif self.path == "/hold":
            release.acquire(); self.answer(b"held")
        elif self.path == "/big":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"x" * 200000)
            self.close_connection = True
        elif self.path == "/bigdeclared": self.answer(b"x" * 200000)
        elif self.path == "/short":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"hello"); self.wfile.flush()
            self.close_connection = True
        elif self.path == "/moved": self.redirect(302, "/hello")
        elif self.path == "/loop": self.redirect(302, "/loop")
        else: self.send_error(404)
    def echo(self):
        n = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(n)
        if self.path == "/seeother": return self.redirect(303, "/hello")
        self.answer(("%s|%s|%s|%s" % (self.command, self.headers.get("Content-Type"), self.headers.get("X-Test"),
                                      body.decode())).encode())
    do_POST = echo
    do_PUT = echo
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
s = S(("127.0.0.1", 0), H)
threading.Thread(target=s.serve_forever, daemon=True).start()
print(s.server_address[1])
for line in sys.stdin:
    if line.strip() == "release": release.release()
    if line.strip() == "end": break
)PY";

class Http : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        InitFileFunctions();
        Http_InstallFunctions();
        StartWithEvents({ASYNC_EVENT_HTTP, BACKGROUND_IMAGE_LOADED_EVENT});
        onAsync_ = [this](int32_t kind) {
            if (kind == BACKGROUND_IMAGE_LOADED_EVENT) images_.push_back(async_test::MapText(g_AsyncLoadMap));
            if (kind != ASYNC_EVENT_HTTP) return;
            Fields f;
            std::istringstream pairs(async_test::MapText(g_AsyncLoadMap));
            for (std::string pair; pairs >> pair;) {
                const size_t eq = pair.find('=');
                std::string value = pair.substr(eq + 1);
                if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
                f[pair.substr(0, eq)] = value;
            }
            if (f.count("response_headers") != 0) f["headers"] = async_test::MapText(std::stoi(f["response_headers"]));
            http_.push_back(f);
            if (f.count("http_status") != 0) done_.push_back(f);
        };
        g_HttpLimits = HttpLimits{};
        peer_ = std::make_unique<PythonPeer>(kServer, std::vector<std::string>{});
        const std::string port = peer_->ReadLine(nullptr);
        ASSERT_NE(port.find_first_not_of("0123456789"), 0u) << port;
        base_ = "http://127.0.0.1:" + port;
    }
    void TearDown() override {
        Http_Shutdown();
        g_HttpLimits = HttpLimits{};
        if (peer_) peer_->Say("end");
        peer_.reset();
        NetworkTest::TearDown();
    }
    bool StepUntilHttp(size_t count) {
        return StepUntil([&] { return done_.size() >= count; });
    }
    static std::string Get(const Fields& f, const char* key) {
        auto found = f.find(key);
        return found != f.end() ? found->second : "<none>";
    }
    TempAreas areas_;
    std::unique_ptr<PythonPeer> peer_;
    std::string base_;
    std::vector<Fields> http_;  // every HTTP event, progress included
    std::vector<Fields> done_;  // completions only
    std::vector<std::string> images_;
};

TEST_F(Http, AGetIsDeliveredOnceWithItsBodyStatusAndHeaders) {
    const double id = Call("http_get", {base_ + "/hello"}).Real();
    EXPECT_GE(id, 0);
    ASSERT_TRUE(StepUntilHttp(1));
    for (int i = 0; i < 5; ++i) DoAStep();
    ASSERT_EQ(done_.size(), 1u);
    const Fields& f = done_[0];
    EXPECT_EQ(Get(f, "id"), std::to_string(static_cast<int>(id)));
    EXPECT_EQ(Get(f, "status"), "0");
    EXPECT_EQ(Get(f, "http_status"), "200");
    EXPECT_EQ(Get(f, "result"), "hello");
    EXPECT_EQ(Get(f, "url"), base_ + "/hello");
    // The header split at the first ": "; the status line adds nothing.
    EXPECT_NE(Get(f, "headers").find("X-A=\"b: c\""), std::string::npos) << Get(f, "headers");
    EXPECT_EQ(Get(f, "headers").find("HTTP/1"), std::string::npos) << Get(f, "headers");
}

TEST_F(Http, FailuresAreDeliveredWithStatusMinusOneOrRefusedAtTheCall) {
    // An empty body.
    Call("http_get", {base_ + "/empty"});
    ASSERT_TRUE(StepUntilHttp(1));
    EXPECT_EQ(Get(done_[0], "status"), "-1");
    EXPECT_EQ(Get(done_[0], "http_status"), "200");
    // Other schemes start nothing.
    for (const char* url : {"ftp://x", "file:///etc/passwd", "", "httpx://a"})
        EXPECT_EQ(Call("http_get", {url}).Real(), -1) << url;
    // A closed port: delivered all the same, the status unread, one error line.
    const size_t logged = Logged().size();
    Call("http_get", {"http://127.0.0.1:" + std::to_string(FreePort(SOCK_STREAM)) + "/"});
    ASSERT_TRUE(StepUntilHttp(2));
    for (int i = 0; i < 5; ++i) DoAStep();
    ASSERT_EQ(done_.size(), 2u);
    EXPECT_EQ(Get(done_[1], "status"), "-1");
    EXPECT_EQ(Get(done_[1], "http_status"), "200");
    const std::string log = Logged().substr(logged);
    EXPECT_EQ(log.find("HttpError:InternetConnect: "), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(Http, ASlowBodyReportsProgressBeforeItsCompletion) {
    // The server sends the first part of the body and holds the rest until told.
    Call("http_get", {base_ + "/slow"});
    ASSERT_TRUE(StepUntil([&] { return !http_.empty(); }));
    EXPECT_TRUE(done_.empty());
    peer_->Say("release");
    ASSERT_TRUE(StepUntilHttp(1));
    ASSERT_GE(http_.size(), 2u);
    const Fields& progress = http_[0];
    EXPECT_EQ(Get(progress, "status"), "1");
    EXPECT_EQ(Get(progress, "contentLength"), "300000");
    EXPECT_NE(Get(progress, "sizeDownloaded"), "<none>");
    EXPECT_EQ(Get(http_.back(), "status"), "0");
    EXPECT_EQ(Get(http_.back(), "result").size(), 300000u);
}

TEST_F(Http, OfNineHeldRequestsTheNinthStartsWhenOneEnds) {
    std::vector<double> ids;
    for (int i = 0; i < 9; ++i) ids.push_back(Call("http_get", {base_ + "/hold"}).Real());
    DoAStep();
    EXPECT_EQ(Http_WorkerCount(), 8);
    int32_t waiting = 0;
    for (HTTP_REQ_CONTEXT* r = AsyncRequest_Head(); r != nullptr; r = r->next)
        if (r->state == HTTP_STATE_WAIT_GET) {
            ++waiting;
            EXPECT_EQ(r->id, static_cast<int32_t>(ids[8]));
        }
    EXPECT_EQ(waiting, 1);
    peer_->Say("release");
    ASSERT_TRUE(StepUntilHttp(1));
    // The worker that ended was reaped in the step that delivered it; the ninth took its place.
    EXPECT_EQ(Http_WorkerCount(), 8);
    for (HTTP_REQ_CONTEXT* r = AsyncRequest_Head(); r != nullptr; r = r->next) EXPECT_NE(r->state, HTTP_STATE_WAIT_GET);
    for (int i = 0; i < 8; ++i) peer_->Say("release");
    ASSERT_TRUE(StepUntilHttp(9));
    for (const Fields& f : done_) EXPECT_EQ(Get(f, "result"), "held");
}

// A request that would hold its worker for good ends as a failed one: a server that accepts and
// never answers (nothing moves for the stall time), a connection never made (the connect time),
// a body over the limit with or without its length announced (refused as it arrives). Each is
// delivered with "status" -1 and one "HttpError:" line naming the call that failed, and a
// request made after them, which finds every worker taken, is served once they end.
TEST_F(Http, StalledUnconnectedAndOversizedRequestsFailAndFreeTheirWorkers) {
    // A listener whose one-place queue is taken: a connection to it is never made.
    PythonPeer full(std::string(kPeerPrelude) + R"PY(
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(0)
taken = socket.create_connection(listener.getsockname())
print(listener.getsockname()[1])
wait()
)PY",
                    PeerArgs({}));
    const std::string unconnected = "http://127.0.0.1:" + full.ReadLine(nullptr) + "/";
    HttpLimits stall, connect, body;
    stall.stallSeconds = 1;
    connect.connectMs = 1000;
    body.bodyBytes = 100000;
    struct Case {
        std::string url;
        HttpLimits limits;
        const char* call;
    };
    const Case cases[] = {{base_ + "/hold", stall, "HttpSendRequest"},   {base_ + "/hold", stall, "HttpSendRequest"},
                          {base_ + "/hold", stall, "HttpSendRequest"},   {base_ + "/hold", stall, "HttpSendRequest"},
                          {base_ + "/hold", stall, "HttpSendRequest"},   {unconnected, connect, "InternetConnect"},
                          {base_ + "/big", body, "InternetReadFile"}, {base_ + "/bigdeclared", body, "InternetReadFile"}};
    const size_t logged = Logged().size();
    std::map<std::string, const Case*> byId;
    for (const Case& c : cases) {
        g_HttpLimits = c.limits;
        byId[std::to_string(static_cast<int>(Call("http_get", {c.url}).Real()))] = &c;
    }
    g_HttpLimits = HttpLimits{};
    const std::string hello = std::to_string(static_cast<int>(Call("http_get", {base_ + "/hello"}).Real()));
    ASSERT_TRUE(StepUntilHttp(9));
    for (int i = 0; i < 5; ++i) DoAStep();
    ASSERT_EQ(done_.size(), 9u);
    std::map<std::string, int> expected;
    for (const Fields& f : done_) {
        if (Get(f, "id") == hello) {
            EXPECT_EQ(Get(f, "status"), "0");
            EXPECT_EQ(Get(f, "result"), "hello");
            continue;
        }
        ASSERT_EQ(byId.count(Get(f, "id")), 1u) << Get(f, "id");
        const Case& c = *byId[Get(f, "id")];
        EXPECT_EQ(Get(f, "status"), "-1") << c.url;
        EXPECT_EQ(Get(f, "http_status"), "200") << c.url;
        EXPECT_EQ(Get(f, "result"), "") << c.url;
        ++expected[std::string("HttpError:") + c.call + ": "];
    }
    std::istringstream log(Logged().substr(logged));
    std::map<std::string, int> found;
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("HttpError:", 0) == 0) ++found[line.substr(0, line.find(": ") + 2)];
    }
    EXPECT_EQ(found, expected);
    full.Say("end");
}

TEST_F(Http, PostsAndFullRequestsSendTheirBodiesAndHeaders) {
    Call("http_post_string", {base_ + "/form", "a=1&b=2"});
    ASSERT_TRUE(StepUntilHttp(1));
    EXPECT_EQ(Get(done_[0], "result"), "POST|application/x-www-form-urlencoded|None|a=1&b=2");

    const int32_t headers = DSMap_Create();
    DSMap_AddString(headers, "X-Test", "yes");
    DSMap_AddString(headers, "Content-Length", "4");
    // A buffer body of its "Content-Length", however long the buffer.
    const int32_t body = BufferOf(std::string("abcdefgh"));
    Buffer_Get(body)->m_Position = 8;
    Call("http_request", {base_ + "/put", "PUT", double(headers), double(body)});
    ASSERT_TRUE(StepUntilHttp(2));
    EXPECT_EQ(Get(done_[1], "result"), "PUT|None|yes|abcd");
    // An announced length past the buffer is clipped to it.
    DSMap_Destroy(headers);
    const int32_t longer = DSMap_Create();
    DSMap_AddString(longer, "Content-Length", "100000");
    Call("http_request", {base_ + "/put", "PUT", double(longer), double(body)});
    ASSERT_TRUE(StepUntilHttp(3));
    EXPECT_EQ(Get(done_[2], "result"), "PUT|None|None|abcdefgh");
}

TEST_F(Http, AnAnswerFillsABufferOrAFileOrIsDroppedWithoutOne) {
    const int32_t target = Buffer_CreateByType(16, BUFFER_GROW, 1);
    const int32_t none = DSMap_Create();
    Call("http_request", {base_ + "/hello", "GET", double(none), double(target)});
    ASSERT_TRUE(StepUntilHttp(1));
    EXPECT_EQ(Get(done_[0], "status"), "0");
    EXPECT_EQ(Get(done_[0], "result"), "5");
    EXPECT_EQ(Get(done_[0], "contentLength"), "5");
    EXPECT_EQ(Get(done_[0], "sizeDownloaded"), "5");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(target)->GetData()), 5), "hello");
    // The buffer deleted before the answer came: nothing written, "status" -1.
    const int32_t gone = Buffer_CreateByType(16, BUFFER_GROW, 1);
    Call("http_request", {base_ + "/hello", "GET", double(none), double(gone)});
    Buffer_Delete(gone);
    ASSERT_TRUE(StepUntilHttp(2));
    EXPECT_EQ(Get(done_[1], "status"), "-1");

    Call("http_get_file", {base_ + "/hello", "downloads/hello.txt"});
    ASSERT_TRUE(StepUntilHttp(3));
    EXPECT_EQ(Get(done_[2], "status"), "0");
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile("downloads/hello.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), "hello");
    MEM_FREE(bytes);
    EXPECT_TRUE(LoadSave_FileExists((areas_.Save() + "/downloads/hello.txt").c_str()));
}

// A download replaces the game's file only with a whole answer: one that got no response, or
// whose body broke off before its announced length, reports -1 and leaves the file as it was.
TEST_F(Http, AFailedDownloadLeavesTheFileAsItWas) {
    ASSERT_TRUE(LoadSave_WriteFile("downloads/keep.txt", "good", 4));
    const std::string closed = "http://127.0.0.1:" + std::to_string(FreePort(SOCK_STREAM)) + "/";
    const std::pair<std::string, const char*> cases[] = {
        {closed, "-1"}, {base_ + "/short", "-1"}, {base_ + "/hello", "0"}};
    std::vector<std::string> held;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Call("http_get_file", {cases[i].first, "downloads/keep.txt"});
        ASSERT_TRUE(StepUntilHttp(i + 1)) << cases[i].first;
        EXPECT_EQ(Get(done_[i], "status"), cases[i].second) << cases[i].first;
        int32_t size = 0;
        uint8_t* bytes = LoadSave_ReadSaveFile("downloads/keep.txt", &size);
        ASSERT_NE(bytes, nullptr);
        held.emplace_back(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
        MEM_FREE(bytes);
    }
    EXPECT_EQ(held, (std::vector<std::string>{"good", "good", "hello"}));
}

// Redirects are followed, a 303 to a POST as a GET; a chain of them gives up after the limit
// with one error line.
TEST_F(Http, RedirectsAreFollowedABoundedNumberOfTimes) {
    Call("http_get", {base_ + "/moved"});
    ASSERT_TRUE(StepUntilHttp(1));
    EXPECT_EQ(Get(done_[0], "status"), "0");
    EXPECT_EQ(Get(done_[0], "http_status"), "200");
    EXPECT_EQ(Get(done_[0], "result"), "hello");
    Call("http_post_string", {base_ + "/seeother", "a=1"});
    ASSERT_TRUE(StepUntilHttp(2));
    EXPECT_EQ(Get(done_[1], "result"), "hello");
    const size_t logged = Logged().size();
    Call("http_get", {base_ + "/loop"});
    ASSERT_TRUE(StepUntilHttp(3));
    for (int i = 0; i < 5; ++i) DoAStep();
    EXPECT_EQ(Get(done_[2], "status"), "-1");
    EXPECT_EQ(Get(done_[2], "http_status"), "302");
    EXPECT_EQ(Logged().substr(logged), "HttpError:HttpSendRequest: too many redirects\n");
}

TEST(HttpRedirect, IsNeverFollowedFromHttpsToPlainHttp) {
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } kCases[] = {{"http://a/", "http://b/", true},       {"http://a/", "https://b/", true},
                  {"https://a/", "https://b/", true},     {"https://a/", "http://b/", false},
                  {"HTTPS://a/", "Http://b/", false},     {"http://a/", "ftp://b/", false},
                  {"https://a/", "file:///etc/", false}};
    for (const auto& c : kCases) EXPECT_EQ(Http_RedirectAllowed(c.from, c.to), c.allowed) << c.from << " " << c.to;
}

TEST_F(Http, ABackgroundFromAUrlGetsItsImageLoadedEventWithTheAnswersStatus) {
    ASSERT_NE(g_BackgroundHttpHooks.get, nullptr);
    const int32_t id = AsyncRequest_PeekId();
    const std::string url = base_ + "/missing.png";
    // A slot that holds no background: the answer is not decoded, the event still comes.
    EXPECT_TRUE(g_BackgroundHttpHooks.get(url.c_str(), BackgroundRequest{4000, 0}));
    ASSERT_TRUE(StepUntil([&] { return !images_.empty(); }));
    EXPECT_NE(images_[0].find("filename=\"" + url + "\""), std::string::npos) << images_[0];
    EXPECT_NE(images_[0].find("http_status=404"), std::string::npos) << images_[0];
    EXPECT_NE(images_[0].find("id=4000"), std::string::npos) << images_[0];  // the background's index
    EXPECT_EQ(AsyncRequest_PeekId(), id + 1);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
