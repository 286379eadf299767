// What a room keeps between visits: a persistent walker adds a tile and an instance in a
// persistent room and in a plain one, leaves each, and comes back. The persistent room still
// holds both; the plain one starts afresh. Its progress lives in a list.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame PersistentTilesGame() {
    SampleGame g("persistent tiles");
    GameBuilder& b = g.game;
    const int32_t squares = b.Background("bg_squares", 16, {0xFFFF0000});
    const int32_t box = b.Object("obj_box");
    kwdata::GameObject walkerObject;
    walkerObject.name = "obj_walker";
    walkerObject.persistent = true;
    const int32_t walker = b.Object(walkerObject);
    const std::string n = Get("n", -7);
    const std::string leave = Do("tile_add", {Num(squares), Num(0), Num(0), Num(16), Num(16), Num(0), Num(0), Num(10)}) +
                              Do("instance_create", {Num(8), Num(8), Num(box)});
    const auto there = [&](const std::string& label) {
        return Say(Text({Str(label + " tiles "), Call("tile_get_count"), Str(" boxes "),
                         Call("instance_number", {Num(box)})}));
    };
    b.Event(walker, 0, 0, Set("progress", Call("ds_list_create"), -5));
    b.Event(walker, 3, 0,
            Set("n", Call("ds_list_size", {Get("progress", -5)}), -7) + Do("ds_list_add", {Get("progress", -5), n}) +
                IfEqual(n, Num(0), leave + Do("room_goto", {Num(1)})) +
                IfEqual(n, Num(1), leave + Do("room_goto", {Num(2)})) +
                IfEqual(n, Num(2), Do("room_goto", {Num(0)})) +
                IfEqual(n, Num(3), there("kept") + Do("room_goto", {Num(1)})) +
                IfEqual(n, Num(4), there("plain") + Do("game_end")),
            {"n"});
    b.Room("rm_kept", {{0, 0, walker}}, "", true);
    b.Room("rm_plain", {});
    b.Room("rm_hall", {});
    g.expected = {"kept tiles 1 boxes 1", "plain tiles 0 boxes 0"};
    return g;
}

}  // namespace games
