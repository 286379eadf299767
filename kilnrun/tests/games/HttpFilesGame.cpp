// Downloads into a file the game already has ("downloads/keep.txt", holding "good"), from the
// test's server on 127.0.0.1 (its port in KW_GAME_PORT): from a port where nothing listens,
// then from /short, which announces 1,000 bytes and sends 5 before it hangs up. Both report
// status -1 and leave the file as it was. Then /moved, which redirects to /sky?x=1: the
// download follows it and the file holds the answer, "hello"; a text request follows it too.
// Last /loop, which redirects to itself: the request gives up and reports -1.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {

const char* const kFile = "downloads/keep.txt";

std::string Url(const std::string& path) { return Op(Get("base"), "add.v.v", Str(path)); }

// The file's first line.
std::string FileHolds(const std::string& label) {
    return Set("reader", Call("file_text_open_read", {Str(kFile)})) +
           SayAs(label + " file holds ", Call("file_text_read_string", {Get("reader")})) +
           Do("file_text_close", {Get("reader")});
}

// When the event answers `request`: logs its status (and HTTP status), then runs `next`.
std::string Answer(const std::string& request, const std::string& label, const std::string& next) {
    return IfEqual(Loaded("id"), Get(request),
                   IfEqual(Call("ds_map_exists", {Get("async_load"), Str("http_status")}), Num(1),
                           SayAs(label + " status ", Loaded("status")) + next));
}

}  // namespace

SampleGame HttpFilesGame() {
    SampleGame g("http files");
    GameBuilder& b = g.game;
    const int32_t web = b.Object("obj_downloader");
    const std::string port = Call("environment_get_variable", {Str("KW_GAME_PORT")});
    std::string none;
    for (const char* name : {"short", "moved", "text", "loop"}) none += Set(name, Num(-10));
    b.Event(web, 0, 0,
            Set("base", Op(Str("http://127.0.0.1:"), "add.v.v", port)) + none + WriteTextFile(kFile, Str("good")) +
                Set("nowhere", Call("http_get_file", {Str("http://127.0.0.1:1/none"), Str(kFile)})));
    b.Event(web, 7, 62,
            Answer("nowhere", "nowhere", FileHolds("nowhere") +
                                             Set("short", Call("http_get_file", {Url("/short"), Str(kFile)}))) +
                Answer("short", "short", FileHolds("short") +
                                             Set("moved", Call("http_get_file", {Url("/moved"), Str(kFile)}))) +
                Answer("moved", "moved",
                       SayAs("moved http ", Loaded("http_status")) + FileHolds("moved") +
                           Set("text", Call("http_get", {Url("/moved")}))) +
                Answer("text", "text",
                       SayAs("text result ", Loaded("result")) + Set("loop", Call("http_get", {Url("/loop")}))) +
                Answer("loop", "loop", Do("game_end")));
    b.Room("rm_downloads", {{0, 0, web}});
    g.expected = {"nowhere status -1", "nowhere file holds good", "short status -1", "short file holds good",
                  "moved status 0",    "moved http 200",          "moved file holds hello", "text status 0",
                  "text result hello", "loop status -1"};
    return g;
}

}  // namespace games
