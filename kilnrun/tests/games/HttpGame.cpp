// HTTP through the asynchronous event: a GET and a form POST to the test's server on 127.0.0.1
// (its port in KW_GAME_PORT), then a GET of a port where nothing listens. Each answer arrives in
// the HTTP event with its request's id; progress events (status 1) pass by. The server answers
// GET /sky with "hello" and the header "X-Sky: dawn", and POST /echo with the body it got, after
// "form " when it came as a form.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {

std::string Url(const std::string& path) { return Op(Get("base"), "add.v.v", Str(path)); }

// Logs the answer's status, HTTP status and result.
std::string SayAnswer(const std::string& label) {
    return SayAs(label + " status ", Loaded("status")) + SayAs(label + " http ", Loaded("http_status")) +
           SayAs(label + " result ", Loaded("result"));
}

}  // namespace

SampleGame HttpGame() {
    SampleGame g("http");
    GameBuilder& b = g.game;
    const int32_t web = b.Object("obj_web");
    const std::string port = Call("environment_get_variable", {Str("KW_GAME_PORT")});
    b.Event(web, 0, 0,
            Set("base", Op(Str("http://127.0.0.1:"), "add.v.v", port)) + Set("post", Num(-10)) +
                Set("bad", Num(-10)) + Set("get", Call("http_get", {Url("/sky?x=1")})) +
                SayAs("get id ", Compare(Get("get"), ">=", Num(0))));
    const std::string status = Loaded("status");
    b.Event(web, 7, 62,
            IfEqual(Loaded("id"), Get("get"),
                    IfEqual(status, Num(0),
                            SayAnswer("get") +
                                SayAs("get header ", Call("ds_map_find_value", {Loaded("response_headers"), Str("X-Sky")})) +
                                Set("post", Call("http_post_string", {Url("/echo"), Str("a=1&b=2")})))) +
                IfEqual(Loaded("id"), Get("post"),
                        IfEqual(status, Num(0), SayAnswer("post") + Set("bad", Call("http_get", {Str("http://127.0.0.1:1/none")})))) +
                IfEqual(Loaded("id"), Get("bad"), IfEqual(status, Num(-1), SayAnswer("bad") + Do("game_end"))));
    b.Room("rm_http", {{0, 0, web}});
    g.expected = {"get id 1", "get status 0", "get http 200", "get result hello", "get header dawn",
                  "post status 0", "post http 200", "post result form a=1&b=2",
                  // nothing received: the status the request started with, and no text
                  "bad status -1", "bad http 200", "bad result "};
    return g;
}

}  // namespace games
