// Path resources made and changed by a game: a closed triangle A (0, 0), B (100, 0), C (100, 100)
// opened, mirrored, flipped, rotated, rescaled and shifted about the centre of its points' box,
// then reversed; positions, speed and time along an open two-point path and beyond its ends;
// precision and kind clamped; a deleted path's index not reused; appending and duplicating.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame PathShapesGame() {
    SampleGame g("path shapes");
    g.headless = true;
    GameBuilder& b = g.game;
    const std::string tri = Get("tri"), line = Get("line"), fresh = Get("fresh"), copy = Get("copy");
    const std::string code =
        Set("tri", Call("path_add")) +
        Say(Text({Call("path_get_name", {tri}), Str(" kind "), Call("path_get_kind", {tri}), Str(" closed "),
                  Call("path_get_closed", {tri}), Str(" precision "), Call("path_get_precision", {tri})})) +
        Do("path_add_point", {tri, Num(0), Num(0), Num(100)}) + Do("path_add_point", {tri, Num(100), Num(0), Num(100)}) +
        Do("path_add_point", {tri, Num(100), Num(100), Num(100)}) +
        SayAs("closed length ", InHundredths(Call("path_get_length", {tri}))) + Do("path_set_closed", {tri, Num(0)}) +
        SayAs("open length ", InHundredths(Call("path_get_length", {tri}))) + Do("path_mirror", {tri}) +
        SayPath("mirrored", tri, 3, true) + Do("path_flip", {tri}) + SayPath("flipped", tri, 3, true) +
        Do("path_rotate", {tri, Num(90)}) + SayPath("rotated", tri, 3, true) +
        Do("path_rescale", {tri, Num(2), Num(0.5)}) + SayPath("rescaled", tri, 3, true) +
        Do("path_shift", {tri, Num(10), Num(-5)}) + SayPath("shifted", tri, 3, true) + Do("path_reverse", {tri}) +
        SayPath("reversed", tri, 3, true) +
        // an open line from (0, 0) at speed 100 to (100, 0) at speed 50
        Set("line", Call("path_add")) + Do("path_set_closed", {line, Num(0)}) +
        Do("path_add_point", {line, Num(0), Num(0), Num(100)}) + Do("path_add_point", {line, Num(100), Num(0), Num(50)}) +
        Say(Text({Str("half "), Call("path_get_x", {line, Num(0.5)}), Str(" "), Call("path_get_speed", {line, Num(0.5)}),
                  Str(" before "), Call("path_get_x", {line, Num(-1)}), Str(" "),
                  Call("path_get_speed", {line, Num(-1)}), Str(" after "), Call("path_get_x", {line, Num(2)}), Str(" "),
                  Call("path_get_speed", {line, Num(2)})})) +
        SayAs("time at half ", InHundredths(Call("path_get_time", {line, Num(0.5)}))) +
        Say(Text({Str("past the points "), Call("path_get_point_x", {line, Num(9)}), Str(" "),
                  Call("path_get_point_speed", {line, Num(9)})})) +
        Do("path_set_precision", {line, Num(12)}) + Do("path_set_kind", {line, Num(5)}) +
        Say(Text({Str("precision "), Call("path_get_precision", {line}), Str(" kind "), Call("path_get_kind", {line})})) +
        // the triangle's index stays empty; a new path comes after the last
        SayAs("deleted ", Call("path_delete", {tri})) +
        Say(Text({Str("gone "), Call("path_exists", {tri}), Str(" "), Call("path_get_number", {tri}), Str(" "),
                  Call("path_get_length", {tri}), Str(" "), Call("path_get_closed", {tri})})) +
        Set("fresh", Call("path_add")) + SayAs("fresh ", Op(fresh, "sub.v.v", line)) +
        Do("path_append", {fresh, line}) + Do("path_append", {fresh, line}) +
        SayAs("appended ", Call("path_get_number", {fresh})) + Set("copy", Call("path_duplicate", {fresh})) +
        Say(Text({Str("copy "), Op(copy, "sub.v.v", fresh), Str(" "), Call("path_get_number", {copy}), Str(" "),
                  Call("path_get_point_speed", {copy, Num(3)})}));
    b.Room("rm_paths", {}, code);
    g.expected = {
        "__newpath0 kind 0 closed 1 precision 4",
        // |AB| + |BC| + |CA|, then without |CA|
        "closed length 34142", "open length 20000",
        // about the centre (50, 50): x becomes 100 - x, then y becomes 100 - y
        "mirrored 3: 10000,0 0,0 0,10000", "flipped 3: 10000,10000 0,10000 0,0",
        // a quarter turn: x' = 50 + dy, y' = 50 - dx
        "rotated 3: 10000,0 10000,10000 0,10000",
        "rescaled 3: 15000,2500 15000,7500 -5000,7500", "shifted 3: 16000,2000 16000,7000 -4000,7000",
        "reversed 3: -4000,7000 16000,7000 16000,2000",
        // the speed between the points' speeds; before and after the path its ends
        "half 50 75 before 0 100 after 100 50",
        // the time is 100 / 0.75
        "time at half 6667",
        "past the points 0 1",
        "precision 8 kind 0",
        "deleted 1", "gone 0 -1 -1 0", "fresh 1",
        "appended 4", "copy 1 4 50"};
    return g;
}

}  // namespace games
