// JSON text into maps and lists and back, the secure map file, and the hashes and base64 of
// texts, whose answers are the standard digests of "abc" and "".
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame JsonGame() {
    SampleGame g("json");
    g.headless = true;
    GameBuilder& b = g.game;
    const std::string m = Get("m"), sky = Get("sky"), stars = Get("stars"), again = Get("again"), keys = Get("keys"),
                      safe = Get("safe");
    const auto find = [](const std::string& map, const std::string& key) {
        return Call("ds_map_find_value", {map, Str(key)});
    };
    const auto defaultOf = [&](const std::string& value) { return find(Call("json_decode", {value}), "default"); };
    // A real written whole, as the C library's "%0.0f" writes it.
    const auto whole = [](const std::string& value) { return Call("string_format", {value, Num(0), Num(0)}); };
    const std::string wide = Get("wide");
    const std::string code =
        // an object with a nested object, a nested array and a null member
        Set("m", Call("json_decode", {Str(R"({"sky": {"hue": 30}, "stars": [1, null, "x"], "gone": null})")})) +
        SayAs("members ", Call("ds_map_size", {m})) + SayAs("gone kept ", Call("ds_map_exists", {m, Str("gone")})) +
        Set("sky", find(m, "sky")) + SayAs("hue ", find(sky, "hue")) + Set("stars", find(m, "stars")) +
        Say(Text({Str("stars "), Call("ds_list_size", {stars}), Str(" "), Call("ds_list_find_value", {stars, Num(0)}),
                  Str(" "), Call("ds_list_find_value", {stars, Num(1)}), Str(" "),
                  Call("ds_list_find_value", {stars, Num(2)})})) +
        // written out and read again: the same object
        Set("again", Call("json_decode", {Call("json_encode", {m})})) +
        SayAs("again hue ", find(find(again, "sky"), "hue")) +
        SayAs("again star ", Call("ds_list_find_value", {find(again, "stars"), Num(2)})) +
        // a real key is written as its whole part
        Set("keys", Call("ds_map_create")) + Do("ds_map_add", {keys, Num(7.9), Str("seven")}) +
        SayAs("key 7 ", find(Call("json_decode", {Call("json_encode", {keys})}), "7")) +
        // what is not an object comes under "default"
        SayAs("array ", Call("ds_list_size", {defaultOf(Str("[4, 5]"))})) + SayAs("word ", defaultOf(Str("sunrise"))) +
        SayAs("number ", defaultOf(Num(3))) + SayAs("broken ", Call("json_decode", {Str("{\"a\": ")})) +
        // the secure map file gives the map back on this machine
        Set("safe", Call("ds_map_create")) + Do("ds_map_add", {safe, Str("hue"), Num(210)}) +
        Do("ds_map_add", {safe, Str("name"), Str("dusk")}) + Do("ds_map_secure_save", {safe, Str("secure.dat")}) +
        Set("safe", Call("ds_map_secure_load", {Str("secure.dat")})) +
        Say(Text({Str("secure "), find(safe, "hue"), Str(" "), find(safe, "name")})) +
        // digests
        SayAs("md5 ", Call("md5_string_utf8", {Str("abc")})) + SayAs("md5 empty ", Call("md5_string_utf8", {Str("")})) +
        SayAs("sha1 ", Call("sha1_string_utf8", {Str("abc")})) +
        SayAs("base64 ", Call("base64_encode", {Str("hello")})) +
        SayAs("decoded ", Call("base64_decode", {Str("aGVsbG8=")})) +
        // integers beyond 64 bits are the reals their digits write, at any depth; those within
        // keep their values
        Set("wide", Call("json_decode",
                         {Str(R"({"big": 100000000000000000000, "long": 123456789012345678901234567890, )"
                              R"("low": -100000000000000000000, "edge": -9223372036854775808, )"
                              R"("max": 9223372036854775807, "past": 9223372036854775808, )"
                              R"("row": [-123456789012345678901234567890, 18446744073709551616, 7], )"
                              R"("deep": {"in": [[100000000000000000001]]}, "text": "100000000000000000000"})")})) +
        Say(Text({Str("wide "), whole(find(wide, "big")), Str(" "), whole(find(wide, "long")), Str(" "),
                  whole(find(wide, "low"))})) +
        Say(Text({Str("edges "), whole(find(wide, "edge")), Str(" "), whole(find(wide, "max")), Str(" "),
                  whole(find(wide, "past"))})) +
        Say(Text({Str("row "), whole(Call("ds_list_find_value", {find(wide, "row"), Num(0)})), Str(" "),
                  whole(Call("ds_list_find_value", {find(wide, "row"), Num(1)})), Str(" "),
                  whole(Call("ds_list_find_value", {find(wide, "row"), Num(2)}))})) +
        SayAs("deep ", whole(Call("ds_list_find_value",
                                  {Call("ds_list_find_value", {find(find(wide, "deep"), "in"), Num(0)}), Num(0)}))) +
        SayAs("text ", find(wide, "text"));
    const int32_t reader = b.Object("obj_reader");
    b.Event(reader, 0, 0, code);
    b.Room("rm_json", {{0, 0, reader}}, SayText("room code"));
    g.expected = {"members 2",
                  "gone kept 0",
                  "hue 30",
                  // a null element of an array becomes 0
                  "stars 3 1 0 x",
                  "again hue 30",
                  "again star x",
                  "key 7 seven",
                  "array 2",
                  "word sunrise",
                  "number 3.00",
                  "broken -1",
                  "secure 210 dusk",
                  "md5 900150983cd24fb0d6963f7d28e17f72",
                  "md5 empty d41d8cd98f00b204e9800998ecf8427e",
                  "sha1 a9993e364706816aba3e25717850c26c9cd0d89d",
                  "base64 aGVsbG8=",
                  "decoded hello",
                  // Python's float() of each integer's digits, written with "%.0f"
                  "wide 100000000000000000000 123456789012345677877719597056 -100000000000000000000",
                  "edges -9223372036854775808 9223372036854775808 9223372036854775808",
                  "row -123456789012345677877719597056 18446744073709551616 7",
                  "deep 100000000000000000000",
                  "text 100000000000000000000",
                  "room code"};
    return g;
}

}  // namespace games
