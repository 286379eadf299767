// Downloads into a file the game already has ("downloads/keep.txt", holding "good"), from the
// test's server on 127.0.0.1 (its port in KW_GAME_PORT): from a port where nothing listens,
// then from /short, which announces 1,000 bytes and sends 5 before it hangs up. Both report
// status -1 and leave the file as it was. Then /moved, which redirects to /sky?x=1: the
// download follows it and the file holds the answer, "hello"; a text request follows it too.
// Last /loop, which redirects to itself: the request gives up and reports -1.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame HttpFilesGame() {
    SampleGame g("http files");
    GameBuilder& b = g.game;
    b.Script("file_holds", Ksc(R"(
        var f = file_text_open_read("downloads/keep.txt")
        show_debug_message("@ " + argument0 + " file holds " + file_text_read_string(f))
        file_text_close(f)
    )"));
    const int32_t web = b.Object("obj_downloader");
    b.Event(web, 0, 0, Ksc(R"(
        base = "http://127.0.0.1:" + environment_get_variable("KW_GAME_PORT")
        short = -10
        moved = -10
        text = -10
        loop = -10
        var f = file_text_open_write("downloads/keep.txt")
        file_text_write_string(f, "good")
        file_text_close(f)
        nowhere = http_get_file("http://127.0.0.1:1/none", "downloads/keep.txt")
    )"));
    // Progress events (status 1) carry no "http_status".
    b.Event(web, 7, 62, Ksc(R"(
        if !ds_map_exists(async_load, "http_status") exit
        var id_ = ds_map_find_value(async_load, "id")
        var status = ds_map_find_value(async_load, "status")
        if id_ == nowhere {
            show_debug_message("@ nowhere status " + string(status))
            file_holds("nowhere")
            short = http_get_file(base + "/short", "downloads/keep.txt")
        }
        if id_ == short {
            show_debug_message("@ short status " + string(status))
            file_holds("short")
            moved = http_get_file(base + "/moved", "downloads/keep.txt")
        }
        if id_ == moved {
            show_debug_message("@ moved status " + string(status))
            show_debug_message("@ moved http " + string(ds_map_find_value(async_load, "http_status")))
            file_holds("moved")
            text = http_get(base + "/moved")
        }
        if id_ == text {
            show_debug_message("@ text status " + string(status))
            show_debug_message("@ text result " + ds_map_find_value(async_load, "result"))
            loop = http_get(base + "/loop")
        }
        if id_ == loop {
            show_debug_message("@ loop status " + string(status))
            game_end()
        }
    )"));
    b.Room("rm_downloads", {{0, 0, web}});
    g.expected = {"nowhere status -1", "nowhere file holds good", "short status -1", "short file holds good",
                  "moved status 0",    "moved http 200",          "moved file holds hello", "text status 0",
                  "text result hello", "loop status -1"};
    return g;
}

}  // namespace games
