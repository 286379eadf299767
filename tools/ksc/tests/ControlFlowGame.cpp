// The statements that steer: each result is worked out by following the statement by hand.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

// Builds a game whose room code runs each steering statement and logs what came of it through the
// script "say". The small scripts defined first hold the forms that need a call of their own, such
// as return and exit; the room code calls them and also runs loops directly. The expected lines
// stand in the order of the say calls, so a call added, moved or removed needs the same change in
// that list.
games::SampleGame ControlFlowGame() {
    using games::Ksc;
    games::SampleGame g = GameWithSay("ksc control flow");
    games::GameBuilder& b = g.game;
    b.Script("sign_of", Ksc(R"(
        if argument0 > 0 { return "positive" } else { if argument0 < 0 return "negative" else return "zero" }
    )"));
    // exit leaves only this script, and the caller goes on. The call with 1 adds "a" and skips the
    // last line, the call with 0 adds "b" and then "c", which together give "abc".
    b.Script("exit_in_branch", Ksc(R"(
        if argument0 { global.trace += "a"; exit } else { global.trace += "b" }
        global.trace += "c"
    )"));
    // The default stands before case 9 on purpose: it is taken only when no case matches, so 9
    // gives "nine;" alone, while 5 enters at the default and falls through to "other,nine;". "a"
    // falls through all three.
    b.Script("kind_of", Ksc(R"(
        var r = ""
        switch (argument0) {
            case 1: r += "one,"
            case 2: r += "two,"; break
            case "a": r += "letter,"
            default: r += "other,"
            case 9: r += "nine;"
        }
        return r
    )"));
    // The case label is an argument, not a constant, and the return leaves a switch inside a loop.
    // find(4) returns 40 on the fifth pass; find(20) matches nothing and reaches -1.
    b.Script("find", Ksc(R"(
        for (var i = 0; i < 10; i++) { switch (i) { case argument0: return i * 10 } }
        return -1
    )"));
    // The message begins with "@ " like those of say, so if it ever ran it would show up as an
    // extra line in the comparison.
    b.Script("dead_code", Ksc(R"(
        return 1; show_debug_message("@ never"); exit
    )"));
    // The semicolon ends the return without a value; the 5 belongs to a second return that is not
    // reached.
    b.Script("nothing", Ksc(R"(
        if true return; return 5
    )"));
    // In the do loop continue still goes to the until test, so the odd numbers 1 + 3 + 5 + 7 give
    // 16. The first repeat skips 2 and stops at 4, leaving s at 1 + 3; counts of 0 and -3 run no
    // pass, or s would turn negative. The else continue loop adds 1 three times and 10 for i = 3
    // and 5, and the begin/end check further down depends on that 23. The final exit keeps the
    // last say from logging.
    b.Room("rm_control", {}, Ksc(R"(
        say("sign", sign_of(5) + " " + sign_of(-2) + " " + sign_of(0))
        global.trace = ""
        exit_in_branch(1)
        exit_in_branch(0)
        say("exit", global.trace)

        var i = 0
        while (i < 10) { if (i == 3) { break } else { i += 1 } }
        say("while", i)
        var s = 0
        i = 0
        do { i += 1; if i mod 2 == 0 continue; s += i } until i >= 7
        say("do until", s)
        var t = ""
        for (i = 0; i < 10; i++) { if i == 2 continue; if i == 6 break; t += string(i) }
        say("for", t)
        var n = 0
        s = 0
        repeat (5) { n += 1; if n == 2 continue; if n == 4 break; s += n }
        repeat (0) { s = -1 }
        repeat (-3) { s = -2 }
        say("repeat", string(n) + " " + string(s))

        t = ""
        for (i = 0; i < 3; i++) {
            var j = 0
            while (true) {
                j += 1
                if j > 3 break
                repeat (2) { if j == 2 break; t += "r" }
                switch (j) { case 1: continue; case 3: t += "3"; break }
                t += "w"
            }
            if i == 1 continue
            t += "|"
        }
        say("nested", t)

        say("switch", kind_of(1) + kind_of(2) + kind_of("a") + kind_of(5) + kind_of(9))
        say("find", string(find(4)) + " " + string(find(20)))
        say("dead", dead_code())
        say("return nothing", nothing())
        s = 0
        for (i = 0; i < 6; i++) { if i < 3 { s += 1 } else { if i == 4 { continue } else { s += 10 } } }
        say("else continue", s)
        t = ""
        for (i = 0; i < 6; i++) {
            if i < 4 { t += string(i) } else { break; t += "never" }
            if i == 1 { continue } else { t += "," }
        }
        say("else break", t)
        if s == 23 begin t = "begin" end else t = "else"
        say("begin end", t)
        say("done", 1)
        exit
        say("after exit", 0)
    )"));
    // The switch line joins five calls without a separator: "one,two," for 1, "two," for 2, then
    // the results for "a", 5 and 9.
    g.expected = {"sign positive negative zero",
                  "exit abc",
                  "while 3",
                  "do until 16",
                  "for 01345",
                  "repeat 4 4",
                  // per pass of the for loop: j = 1 "rr" then continue, j = 2 breaks the repeat
                  // and takes no case ("w"), j = 3 "rr3w"; the pass with i = 1 skips its "|"
                  "nested rrwrr3w|rrwrr3wrrwrr3w|",
                  "switch one,two,two,letter,other,nine;other,nine;nine;",
                  "find 40 -1",
                  "dead 1",
                  // a script left without a value gives the real 0
                  "return nothing 0",
                  "else continue 23",
                  // the code after break is never reached; i = 1 skips its ","
                  "else break 0,12,3,",
                  "begin end begin",
                  "done 1"};
    return g;
}

}  // namespace kscgames
