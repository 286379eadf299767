// Control flow as its authors write it, compiled from KSC and loaded through the loader's check
// of the bytecode: if/else with return, exit or break in either branch (the compiler leaves a
// branch over the else part after a return), loops with break and continue at every nesting
// (while, for, repeat with its count on the stack, do-until, with), a switch whose case holds a
// try (the switch value beneath it), a try in a repeat and in a with block, a finally block that
// passes the throw on to an outer catch, a catch that returns, code after return, break and exit,
// and throws from the middle of an expression, caught in a loop.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame ControlFlowGame() {
    SampleGame g("control flow");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Script("say", Ksc(R"(show_debug_message("@ " + string(argument0)))"));
    b.Script("sign", Ksc(R"(
        if argument0 > 0 { return "positive" } else { var q = "not positive" }
        return q
    )"));
    b.Script("exit_in_else", Ksc(R"(
        if argument0 > 0 { say("then") } else { say("else exits"); exit }
        say("after the if")
    )"));
    b.Script("return_in_else", Ksc(R"(
        if argument0 > 0 say("then goes on") else return "returned in else"
        return "after the if"
    )"));
    b.Script("exit_in_then", Ksc(R"(
        if argument0 > 0 { say("then exits"); exit } else say("else goes on")
        say("after the if")
    )"));
    // break and continue in the else branch, with code after the break.
    b.Script("leave_in_else", Ksc(R"(
        var i = 0
        while (true) { if (i < 4) { i += 1 } else { break; say("after break") } }
        var s = ""
        for (var j = 0; j < 4; j += 1) { if (j mod 2 == 0) { s += string(j) } else { continue } s += "," }
        return string(i) + " " + s
    )"));
    b.Script("loops", Ksc(R"(
        var i = 0
        while (i < 10) { if (i == 3) { break } else { i += 1 } }
        say(i)
        for (i = 0; i < 3; i += 1) {
            for (var j = 0; j < 3; j += 1) {
                if (j == 1) continue
                if (i == 2) { break; say("after break") }
                say(i * 10 + j)
            }
            if (i == 0) { continue } else { say("outer " + string(i)) }
        }
        var k = 0
        repeat (4) {
            k += 1
            if (k == 2) continue
            if (k == 4) break
            repeat (3) { if (k == 3) break; say("inner repeat " + string(k)) }
            say("repeat " + string(k))
        }
        var m = 0
        do { m += 1; if (m == 2) break } until (m > 5)
        say(m)
    )"));
    // say("not " + thrower(...)): the throw comes in the middle of two expressions.
    b.Script("thrower", Ksc(R"(say("not " + throws_it(argument0)))"));
    b.Script("throws_it", Ksc("throw argument0"));
    b.Script("switch_try", Ksc(R"(
        switch (argument0) {
            case 1: try { thrower("in case 1") } catch (e) { say("caught " + e) } break
            case 2: say("two")
            default: say("default")
        }
        return "switch done"
    )"));
    b.Script("try_in_repeat", Ksc(R"(
        var n = 0
        repeat (3) {
            n += 1
            try { if (n == 2) throw "r" + string(n); say("no throw " + string(n)) }
            catch (e) { say("caught " + e) }
        }
    )"));
    const int32_t item = b.Object("obj_item");
    b.Script("try_in_with", Ksc(R"(
        with (obj_item) { try { throw label } catch (e) { say("caught " + e + " in " + label) } }
    )"));
    b.Script("exit_in_with", Ksc(R"(with (obj_item) { say("exit at " + label); exit })"));
    b.Script("nested_finally", Ksc(R"(
        try {
            try { thrower("inner") } finally { say("finally runs") }
            say("not reached")
        } catch (e) { say("outer caught " + e) }
    )"));
    b.Script("catch_returns", Ksc(R"(
        try { thrower("c") } catch (e) { return "returned " + e; say("after return") }
        return "not returned"
    )"));
    b.Script("catches_in_a_loop", Ksc(R"(
        var caught = 0
        for (var i = 0; i < 1000; i += 1) {
            try { show_debug_message("@ " + thrower(i)) } catch (e) { caught += 1 }
        }
        return caught
    )"));
    auto labelled = [&](const std::string& label) {
        kwdata::RoomInstance instance;
        instance.object = item;
        instance.creationCode = b.Code("ksc_Instance_" + label, Ksc("label = \"" + label + "\""));
        return instance;
    };
    b.Room("rm_flow", {labelled("i1"), labelled("i2")}, Ksc(R"(
        say(sign(3)); say(sign(-1))
        exit_in_else(1); exit_in_else(0)
        say(return_in_else(1)); say(return_in_else(0))
        exit_in_then(1); exit_in_then(0)
        say(leave_in_else())
        loops()
        say(switch_try(1)); switch_try(2); switch_try(3)
        try_in_repeat()
        try_in_with()
        exit_in_with()
        nested_finally()
        say(catch_returns())
        say("caught " + string(catches_in_a_loop()))
        say("done")
        exit
        say("after exit")
    )"));
    g.expected = {"positive", "not positive", "then", "after the if", "else exits", "then goes on", "after the if",
                  "returned in else", "then exits", "else goes on", "after the if", "4 0,2,",
                  // while with break, nested for loops, repeat with an inner repeat, do-until
                  "3", "0", "2", "10", "12", "outer 1", "outer 2", "inner repeat 1", "inner repeat 1",
                  "inner repeat 1", "repeat 1", "repeat 3", "2",
                  "caught in case 1", "switch done", "two", "default", "default",
                  "no throw 1", "caught r2", "no throw 3", "caught i1 in i1", "caught i2 in i2", "exit at i1",
                  "finally runs", "outer caught inner", "returned c", "caught 1000", "done"};
    return g;
}

}  // namespace games
