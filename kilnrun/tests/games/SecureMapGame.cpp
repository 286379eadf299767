// Maps saved with ds_map_secure_save and loaded back with ds_map_secure_load, over two runs of
// one game in one save area.
// 1. A map of a text and a number is saved as "sky.dat" and loaded as a new map with the same
//    pairs. A destroyed map is saved as "empty.dat" and loads as an empty map. A missing file
//    loads as -1.
// 2. After the test has changed one character of sky.dat's header, it loads as -1, while
//    empty.dat, untouched, still loads.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame SecureMapGame(int run) {
    SampleGame g("secure maps");
    g.headless = true;
    GameBuilder& b = g.game;
    const std::string sky = Get("sky"), loaded = Get("loaded"), gone = Get("gone");
    std::string code;
    if (run == 1) {
        code = Set("sky", Call("ds_map_create")) + Do("ds_map_add", {sky, Str("name"), Str("dawn")}) +
               Do("ds_map_add", {sky, Str("hue"), Num(3)}) +
               Do("ds_map_secure_save", {sky, Str("sky.dat")}) + Set("loaded", Call("ds_map_secure_load", {Str("sky.dat")})) +
               Say(Text({Str("loaded "), Compare(loaded, "!=", sky), Str(" "), Call("ds_map_size", {loaded}), Str(" "),
                         Call("ds_map_find_value", {loaded, Str("name")}), Str(" "),
                         Call("ds_map_find_value", {loaded, Str("hue")})})) +
               Set("gone", Call("ds_map_create")) + Do("ds_map_destroy", {gone}) +
               Do("ds_map_secure_save", {gone, Str("empty.dat")}) +
               SayAs("empty ", Call("ds_map_size", {Call("ds_map_secure_load", {Str("empty.dat")})})) +
               SayAs("missing ", Call("ds_map_secure_load", {Str("no such.dat")}));
        g.expected = {"loaded 1 2 dawn 3", "empty 0", "missing -1"};
    } else {
        code = SayAs("changed header ", Call("ds_map_secure_load", {Str("sky.dat")})) +
               SayAs("empty ", Call("ds_map_size", {Call("ds_map_secure_load", {Str("empty.dat")})}));
        g.expected = {"changed header -1", "empty 0"};
    }
    b.Room("rm_maps", {}, code);
    return g;
}

}  // namespace games
