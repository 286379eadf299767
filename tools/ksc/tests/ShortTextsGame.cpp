// Texts made and let go of by the thousand, as games make them: of every length from none to
// past a thousand characters, keys built from numbers to count in a map, texts that a variable
// lets go of while an array and a map still hold them, and a text appended to while a list holds
// its first value. Each text must read as it was made, whatever memory the ones let go of before
// it used.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame ShortTextsGame() {
    using games::Ksc;
    games::SampleGame g = GameWithSay("ksc short texts");
    g.game.Room("rm_texts", {}, Ksc(R"(
        var a
        var lengths = 0
        var wrong = 0
        for (var n = 0; n < 600; n++) {
            var s = string_repeat("ab", n)
            var t = s + "!"
            if (string_length(t) != 2 * n + 1 || string_char_at(t, 2 * n + 1) != "!") wrong += 1
            if (n > 0 && string_copy(t, 2 * n - 1, 2) != "ab") wrong += 1
            a[n mod 10] = t
            lengths += string_length(a[n mod 10])
        }
        say("lengths", lengths)
        say("wrong", wrong)
        say("held", string(string_length(a[3])) + " " + string(string_length(a[9])))
        var mp = ds_map_create()
        for (var m = 0; m < 3000; m++) {
            var k = "c" + string(m mod 50)
            if (ds_map_exists(mp, k)) ds_map_set(mp, k, ds_map_find_value(mp, k) + 1)
            else ds_map_set(mp, k, 1)
        }
        say("map", string(ds_map_size(mp)) + " " + string(ds_map_find_value(mp, "c7")) + " "
            + string(ds_map_find_value(mp, "c49")))
        var keep = "held " + string(42)
        var arr
        arr[0] = keep
        ds_map_set(mp, "kept", keep)
        keep = 0
        for (var j = 0; j < 1000; j++) {
            var junk = "j" + string(j)
            junk = junk + junk
        }
        say("shared", arr[0] + "|" + ds_map_find_value(mp, "kept"))
        var base = "q"
        var other = base
        var list = ds_list_create()
        ds_list_add(list, base)
        for (var r = 0; r < 200; r++) base += "r"
        say("appended", string(string_length(base)) + " " + other + " " + ds_list_find_value(list, 0))
        say("done", 1)
    )"));
    g.expected = {
        // the texts' lengths are 2n + 1 for n from 0 to 599: 2 * 179,700 + 600
        "lengths 360000",
        "wrong 0",
        // a[3] was last given at n = 593, a[9] at n = 599
        "held 1187 1199",
        // 3,000 counts over 50 keys: 60 each
        "map 50 60 60",
        "shared held 42|held 42",
        "appended 201 q q",
        "done 1",
    };
    return g;
}

}  // namespace kscgames
