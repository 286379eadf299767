// A saved game restores the room's state as it was saved: view 0's xview set to 10.7 (saved as a
// whole number) and a tile added, then the game saved; then the view moved, that tile deleted and
// another added, and the save loaded. The tiles' ids live in a list, which a saved game does not
// hold.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame SavedRoomGame() {
    SampleGame g("saved room");
    GameBuilder& b = g.game;
    const int32_t squares = b.Background("bg_squares", 16, {0xFFFF0000});
    const int32_t keeper = b.Object("obj_keeper");
    const std::string ids = Get("ids", -5);
    const auto tile = [&](int index) { return Call("ds_list_find_value", {ids, Num(index)}); };
    const std::string addTile =
        Do("ds_list_add",
           {ids, Call("tile_add", {Num(squares), Num(0), Num(0), Num(16), Num(16), Num(0), Num(0), Num(10)})});
    b.Event(keeper, 0, 0, StartSteps() + Set("ids", Call("ds_list_create"), -5));
    b.Event(keeper, 3, 0,
            CountStep() +
                AtStep(1, Set("view_xview", Num(10.7)) + addTile + SayAs("before ", Get("view_xview")) +
                              Do("game_save", {Str("room.sav")}) + Set("view_xview", Num(30)) +
                              Do("tile_delete", {tile(0)}) + addTile + Do("game_load", {Str("room.sav")})) +
                AtStep(2, Say(Text({Str("view "), Get("view_xview"), Str(" tiles "), Call("tile_get_count"),
                                    Str(" first "), Call("tile_exists", {tile(0)}), Str(" second "),
                                    Call("tile_exists", {tile(1)})})) +
                              Do("game_end")));
    const int32_t room = b.Room("rm_saved", {{0, 0, keeper}});
    b.View(room, 32, 24, 64, 48);
    g.expected = {"before 10.70", "view 10 tiles 1 first 1 second 0"};
    return g;
}

}  // namespace games
