// HTTP through the asynchronous event: a GET and a form POST to the test's server on 127.0.0.1
// (its port in KW_GAME_PORT), then a GET of a port where nothing listens, a GET into a file of
// the save area and a request answered into a buffer. Each answer arrives in
// the HTTP event with its request's id; progress events (status 1) pass by. The server answers
// GET /sky with "hello" and the header "X-Sky: dawn", and POST /echo with the body it got, after
// "form " when it came as a form.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

std::string Url(const std::string& path) { return Op(Get("base"), "add.v.v", Str(path)); }

// Logs the answer's status, HTTP status and result.
std::string SayAnswer(const std::string& label) {
    return SayAs(label + " status ", Loaded("status")) + SayAs(label + " http ", Loaded("http_status")) +
           SayAs(label + " result ", Loaded("result"));
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame HttpGame() {
    using namespace KW_LOCAL;
    SampleGame g("http");
    GameBuilder& b = g.game;
    const int32_t web = b.Object("obj_web");
    const std::string port = Call("environment_get_variable", {Str("KW_GAME_PORT")});
    b.Event(web, 0, 0,
            Set("base", Op(Str("http://127.0.0.1:"), "add.v.v", port)) + Set("post", Num(-10)) +
                Set("bad", Num(-10)) + Set("file", Num(-10)) + Set("request", Num(-10)) + Set("get", Call("http_get", {Url("/sky?x=1")})) +
                SayAs("get id ", Get("get")));
    const std::string status = Loaded("status");
    b.Event(web, 7, 62,
            IfEqual(Loaded("id"), Get("get"),
                    IfEqual(status, Num(0),
                            SayAnswer("get") +
                                SayAs("get header ", Call("ds_map_find_value", {Loaded("response_headers"), Str("X-Sky")})) +
                                Set("post", Call("http_post_string", {Url("/echo"), Str("a=1&b=2")})))) +
                IfEqual(Loaded("id"), Get("post"),
                        IfEqual(status, Num(0), SayAnswer("post") + Set("bad", Call("http_get", {Str("http://127.0.0.1:1/none")})))) +
                IfEqual(Loaded("id"), Get("bad"),
                        IfEqual(status, Num(-1),
                                SayAnswer("bad") +
                                    Set("file", Call("http_get_file", {Url("/sky?x=1"), Str("downloads/sky.txt")})))) +
                IfEqual(Loaded("id"), Get("file"),
                        IfEqual(status, Num(0),
                                SayAs("file status ", status) + Set("text", Call("file_text_open_read", {Str("downloads/sky.txt")})) +
                                    SayAs("file holds ", Call("file_text_read_string", {Get("text")})) +
                                    Do("file_text_close", {Get("text")}) +
                                    Set("into", Call("buffer_create", {Num(1), Num(1), Num(1)})) +
                                    Set("request", Call("http_request", {Url("/sky?x=1"), Str("GET"), Call("ds_map_create"), Get("into")})))) +
                IfEqual(Loaded("id"), Get("request"),
                        IfEqual(status, Num(0),
                                Say(Text({Str("buffer result "), Loaded("result"), Str(", length "), Loaded("contentLength"),
                                          Str(", downloaded "), Loaded("sizeDownloaded"), Str(", at "),
                                          Call("buffer_tell", {Get("into")}), Str(", first "),
                                          Call("buffer_peek", {Get("into"), Num(0), Num(1)}), Str(", last "),
                                          Call("buffer_peek", {Get("into"), Num(4), Num(1)})})) +
                                    Do("game_end"))));
    b.Room("rm_http", {{0, 0, web}});
    // The game's first asynchronous request takes the first id, 0.
    g.expected = {"get id 0", "get status 0", "get http 200", "get result hello", "get header dawn",
                  "post status 0", "post http 200", "post result form a=1&b=2",
                  // nothing received: the status the request started with, and no text
                  "bad status -1", "bad http 200", "bad result ",
                  // the file holds the answer; the buffer takes it at its position 0 and is moved past it
                  "file status 0", "file holds hello", "buffer result 5, length 5, downloaded 5, at 5, first 104, last 111"};
    return g;
}

}  // namespace games
