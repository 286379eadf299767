// with blocks and try/catch/finally, each inside the other blocks, from the create event of a
// probe at x 7 placed after three obj_b (x 1, 2 and 3; three or more instances are visited from
// the last made) and no obj_none.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame WithAndTryGame() {
    using games::Ksc;
    games::SampleGame g = GameWithSay("ksc with and try");
    games::GameBuilder& b = g.game;
    b.Script("first_x", Ksc("with (obj_b) { return x } return -1"));
    // exit must end the script and not just the current pass, giving 1. Acting as a break it would
    // give 101, and as a continue 103.
    b.Script("with_exit", Ksc("with (obj_b) { global.visits += 1; exit } global.visits += 100"));
    // Called in the middle of a caller's concatenation, so the throw abandons a half-evaluated
    // expression and r never receives the "@" text.
    b.Script("thrower", Ksc("throw argument0"));
    // The catch's 5 * 2 has to survive the finally block that runs before the script returns; -1
    // would mean the return was lost.
    b.Script("catch_return", Ksc(R"(
        try { throw 5 } catch (e) { return e * 2 } finally { global.fin += 1 }
        return -1
    )"));
    b.Script("try_return", Ksc(R"(try { return "r" } finally { global.fin += 10 })"));
    b.Script("try_exit", Ksc(R"(try { exit } finally { global.fin += 100 })"));
    const int32_t bee = b.Object("obj_b");
    // Never placed in the room, so a with over it must skip its body; a single pass would add 100
    // to n.
    b.Object("obj_none");
    b.Object("obj_c");
    const int32_t probe = b.Object("obj_probe");
    // sum is assigned without var so that it belongs to the probe, where other.sum can reach it
    // from inside the with; n and t are locals and stay reachable there by name.
    b.Event(probe, 0, 0, Ksc(R"(
        var n = 0
        with (obj_none) n += 100
        with (obj_b) n += x
        say("with", n)
        n = 0
        with (obj_b) { if x == 2 continue; n += x }
        say("with continue", n)
        n = 0
        with (obj_b) { n += 1; break }
        say("with break", n)
        n = 0
        with (obj_b) { with (obj_b) { if x == 2 break; n += 1 } n += 10 }
        say("with break inner", n)
        n = 0
        with (obj_b) { switch (x) { case 2: continue; default: n += x } }
        say("with switch", n)
        var made = instance_create(50, 0, obj_c)
        with (made) x += 1
        with (self) n = x
        say("with id", string(made.x) + " " + string(n))
        say("with return", first_x())
        global.visits = 0
        with_exit()
        say("with exit", string(global.visits) + " " + string(x))

        var t = ""
        try { throw "boom" } catch (e) { t = e }
        say("catch", t)
        t = ""
        for (var k = 1; k <= 3; k++) {
            switch (k) { case 2: try { throw "two" } catch (e) { t += e } break; default: t += string(k) }
        }
        say("try in switch", t)
        n = 0
        var caught = 0
        repeat (3) { try { if n == 1 throw n; } catch (e) { caught += 10 } n += 1 }
        say("try in repeat", string(n) + " " + string(caught))
        t = 0
        for (k = 0; k < 4; k++) { try { throw k } catch (e) { t += e } }
        say("try in for", t)
        sum = 0
        with (obj_b) { try { throw x * 2 } catch (e) { other.sum += e } }
        say("try in with", sum)
        t = ""
        try { with (obj_b) { throw x } } catch (e) { t = e }
        say("throw out of with", string(t) + " " + string(x))
        t = ""
        try { try { t += "a"; throw "x"; t += "never" } finally { t += "f" } } catch (e) { t += "c" + e }
        say("nested finally", t)
        t = ""
        try { try { throw "one" } catch (e) { t += "c1"; throw "two" } finally { t += "f" } } catch (e) { t += "o" + e }
        say("throw in catch", t)
        t = ""
        try { t += "b" } finally { t += "f" }
        say("finally", t)
        t = ""
        for (k = 0; k < 5; k++) { try { if k == 2 break; t += string(k) } finally { t += "f" } }
        say("break through finally", t)
        t = ""
        for (k = 0; k < 3; k++) {
            try { throw k } catch (e) { if e == 1 continue; t += string(e) } finally { t += "f" }
        }
        say("continue from catch", t)
        global.fin = 0
        say("catch returns", string(catch_return()) + " " + string(global.fin))
        say("return through finally", try_return() + " " + string(global.fin))
        try_exit()
        say("exit through finally", global.fin)
        var r = ""
        try { r = "@" + thrower("mid") } catch (e) { r = "caught " + e }
        say("throw in expression", r)
        n = 0
        repeat (100) { try { r = "@" + thrower(1) } catch (e) { n += e } }
        say("caught in a loop", n)
    )"));
    // The probe comes last because its create event already walks the three obj_b.
    b.Room("rm_with_try", {{1, 0, bee}, {2, 0, bee}, {3, 0, bee}, {7, 0, probe}}, Ksc(R"(say("done", 1))"));
    // One entry per say, in call order. "with continue" skips x 2, so 3 + 1 = 4; "with break
    // inner" is 3 * (1 + 10) = 33; "try in with" is 6 + 4 + 2 = 12. In "continue from catch", k 1
    // adds only its "f", giving 0f, f, 2f.
    g.expected = {"with 6",
                  "with continue 4",
                  "with break 1",
                  // the inner block meets x 3 (or 1) before x 2 whichever way it walks
                  "with break inner 33",
                  "with switch 4",
                  "with id 51 7",
                  // the last made is visited first
                  "with return 3",
                  "with exit 1 7",
                  "catch boom",
                  "try in switch 1two3",
                  "try in repeat 3 10",
                  "try in for 6",
                  "try in with 12",
                  // the first instance visited throws; the catch runs with the probe as self again
                  "throw out of with 3 7",
                  "nested finally afcx",
                  // the finally block runs before the second throw reaches the outer catch
                  "throw in catch c1fotwo",
                  "finally bf",
                  // break leaves through a copy of the finally block
                  "break through finally 0f1ff",
                  "continue from catch 0ff2f",
                  "catch returns 10 1",
                  "return through finally r 11",
                  "exit through finally 111",
                  "throw in expression caught mid",
                  "caught in a loop 100",
                  "done 1"};
    return g;
}

}  // namespace kscgames
