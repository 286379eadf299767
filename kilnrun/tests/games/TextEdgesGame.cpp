// Texts at the edges of what they cover: whole reals at and past the ends of the 64-bit
// integers, and counts of needles of one, two and three bytes per character.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame TextEdgesGame() {
    SampleGame g("text edges");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Script("say", Ksc(R"(show_debug_message("@ " + argument0 + " " + string(argument1)))"));
    b.Room("rm_texts", {}, Ksc(R"(
        say("-2^63", string(-power(2, 63)))
        say("2^63", string(power(2, 63)))
        say("below -2^63", string(-power(2, 63) - 2048))
        say("2^62", string(power(2, 62)))
        say("three-byte needle", string_count("中", "中中中中"))
        say("two-byte needle", string_count("é", "ééé"))
        say("two characters", string_count("éa", "éaéa"))
        say("ASCII overlapping", string_count("aa", "éaaaéaa"))
        say("empty needle", string_count("", "aé"))
    )"));
    g.expected = {
        // -2^63 truncates to the smallest 64-bit integer, which converts back exactly: "%lld".
        "-2^63 -9223372036854775808",
        // 2^63 and the real below -2^63 lie outside the 64-bit integers: two decimals.
        "2^63 9223372036854775808.00",
        "below -2^63 -9223372036854777856.00",
        "2^62 4611686018427387904",
        // Every occurrence counts, whatever its characters' sizes.
        "three-byte needle 4",
        "two-byte needle 3",
        "two characters 2",
        // An ASCII needle's matches overlap ("aaa" holds two), and an empty needle counts once
        // per byte of the text: "a" and the two bytes of "é".
        "ASCII overlapping 3",
        "empty needle 3",
    };
    return g;
}

}  // namespace games
