// A switch over cases of every kind of constant: whole numbers, reals, texts, `true` (the number
// 1 in a game without the object model) and a constant equal to an earlier one, with a default in
// the middle, fall-through and break, on values of each kind; and a switch in a loop long enough
// that its tests pass the branch counts at which the window's messages are pumped. A case holds
// when the value equals its constant as "==" compares: numbers within the comparison epsilon
// (1e-10), texts by their characters, a number never equal to a text.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame SwitchCasesGame() {
    using games::Ksc;
    games::SampleGame g = GameWithSay("ksc switch cases");
    games::GameBuilder& b = g.game;
    b.Script("pick", Ksc(R"(
        var r = ""
        switch (argument0) {
            case 1: r += "one"; break
            case true: r += "true"; break
            case 2.5: r += "two and a half"; break
            case "two": r += "text two"; break
            case "1": r += "text one"; break
            case 3: r += "three,"
            case 4: r += "four"; break
            case -7: r += "minus seven"; break
            case 100000: r += "hundred thousand"; break
            case 1e10: r += "ten billion"; break
            default: r += "default,"
            case 5: r += "five"; break
        }
        return r
    )"));
    b.Room("rm_switch", {}, Ksc(R"(
        say("numbers", pick(1) + "|" + pick(1.00000000001) + "|" + pick(true) + "|" + pick(2.5) + "|" + pick(3) + "|"
            + pick(4) + "|" + pick(-7) + "|" + pick(100000) + "|" + pick(1e10) + "|" + pick(5))
        say("texts", pick("two") + "|" + pick("1") + "|" + pick("five") + "|" + pick(""))
        say("defaults", pick(6) + "|" + pick(2.5000001) + "|" + pick(0) + "|" + pick(1e10 + 1))
        say("truth values", pick(3 > 2) + "|" + pick(2 > 3))
        var sum = 0
        for (var i = 0; i < 10000; i++) {
            switch (i mod 7) {
                case 0: sum += 1; break
                case 1: sum += 10; break
                case 2: sum += 100
                case 3: sum += 1000; break
                default: break
            }
        }
        say("loop", sum)
        say("done", 1)
    )"));
    g.expected = {
        // 1.00000000001 lies within the epsilon of 1; true is 1, and case 1 comes first
        "numbers one|one|one|two and a half|three,four|four|minus seven|hundred thousand|ten billion|five",
        // a text matches only a text case; no case matches "five" or ""
        "texts text two|text one|default,five|default,five",
        "defaults default,five|default,five|default,five|default,five",
        // 3 > 2 is 1 and 2 > 3 is 0
        "truth values one|default,five",
        // i mod 7 is 0, 1, 2 and 3 for 1,429 of the i below 10,000 each: 1,429 * (1 + 10 + 1,100 + 1,000)
        "loop 3016619",
        "done 1",
    };
    return g;
}

}  // namespace kscgames
