// Control flow as a compiler lays it out, loaded through the loader's check of the bytecode and
// run: if/else with return, exit or break in a branch (and the "b endif" a compiler leaves after
// a return), loops with break and continue at every nesting (while, for, repeat with its count on
// the stack, do-until), a switch whose case holds a try (the switch value beneath it), a try in a
// repeat and in a with block, a finally block that passes the throw on to an outer catch, a catch
// that returns (the unhook and finish calls left after the return), code after an unconditional
// branch, and throws from the middle of an expression.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += "    " + line + "\n";
    return text;
}
std::string Label(const std::string& name) { return name + ":\n"; }
// Branches to `target` when the value is false.
std::string Unless(const std::string& value, const std::string& target) { return value + Lines({"bf " + target}); }
std::string Equal(const std::string& left, const std::string& right) { return Op(left, "set.v.v [0x300]", right); }
std::string Less(const std::string& left, const std::string& right) { return Op(left, "set.v.v [0x100]", right); }
std::string Greater(const std::string& left, const std::string& right) { return Op(left, "set.v.v [0x600]", right); }
std::string Plus(const std::string& left, const std::string& right) { return Op(left, "add.v.v", right); }
std::string AddTo(const std::string& local, double n) { return Set(local, Plus(Get(local, -7), Num(n)), -7); }
const std::string kUnhook = Do("@@try_unhook@@");
const std::string kFinishCatch = Do("@@finish_catch@@");

// if (argument0 > 0) { return "positive" } else { q = "not positive" } return q
const std::string kSign = Unless(Greater(Get("argument0"), Num(0)), "else") + Str("positive") +
                          Lines({"ret.v", "b endif"}) + Label("else") + Set("q", Str("not positive"), -7) +
                          Label("endif") + Get("q", -7) + Lines({"ret.v"});

// if (argument0 > 0) { "then" } else { "else exits"; exit } "after the if"
const std::string kExitInElse = Unless(Greater(Get("argument0"), Num(0)), "else") + SayText("then") +
                                Lines({"b endif"}) + Label("else") + SayText("else exits") + Lines({"exit.i"}) +
                                Label("endif") + SayText("after the if");

// i = 0; while (i < 10) { if (i == 3) { break } else { i += 1 } } say(i)
const std::string kWhile = Set("i", Num(0), -7) + Label("w_loop") + Unless(Less(Get("i", -7), Num(10)), "w_end") +
                           Unless(Equal(Get("i", -7), Num(3)), "w_else") + Lines({"b w_end", "b w_endif"}) +
                           Label("w_else") + AddTo("i", 1) + Label("w_endif") + Lines({"b w_loop"}) +
                           Label("w_end") + Say(Get("i", -7));

// for (i = 0; i < 3; i += 1) {
//     for (j = 0; j < 3; j += 1) { if (j == 1) continue; if (i == 2) break; say(i * 10 + j) }
//     if (i == 0) continue; say("outer " + string(i)) }
const std::string kFor =
    Set("i", Num(0), -7) + Label("fo_loop") + Unless(Less(Get("i", -7), Num(3)), "fo_end") + Set("j", Num(0), -7) +
    Label("fi_loop") + Unless(Less(Get("j", -7), Num(3)), "fi_end") + Unless(Equal(Get("j", -7), Num(1)), "fi_a") +
    Lines({"b fi_next"}) + Label("fi_a") + Unless(Equal(Get("i", -7), Num(2)), "fi_b") + Lines({"b fi_end"}) +
    Label("fi_b") + Say(Plus(Op(Get("i", -7), "mul.v.v", Num(10)), Get("j", -7))) + Label("fi_next") +
    AddTo("j", 1) + Lines({"b fi_loop"}) + Label("fi_end") + Unless(Equal(Get("i", -7), Num(0)), "fo_a") +
    Lines({"b fo_next"}) + Label("fo_a") + Say(Text({Str("outer "), Get("i", -7)})) + Label("fo_next") +
    AddTo("i", 1) + Lines({"b fo_loop"}) + Label("fo_end");

// k = 0; repeat (4) { k += 1; if (k == 2) continue; if (k == 4) break; say("repeat " + string(k)) }
// The count stays on the stack while the body runs.
const std::string kRepeat =
    Set("k", Num(0), -7) + Num(4) + Label("r_top") + Lines({"dup.v 0"}) + Num(0) +
    Lines({"set.v.v [0x600]", "bf r_end"}) +
    AddTo("k", 1) + Unless(Equal(Get("k", -7), Num(2)), "r_a") + Lines({"b r_next"}) + Label("r_a") +
    Unless(Equal(Get("k", -7), Num(4)), "r_b") + Lines({"b r_end"}) + Label("r_b") +
    Say(Text({Str("repeat "), Get("k", -7)})) + Label("r_next") + Num(1) + Lines({"sub.v.v", "b r_top"}) +
    Label("r_end") + Lines({"popz.v"});

// m = 0; do { m += 1; if (m == 2) break } until (m > 5); say(m)
const std::string kDoUntil = Set("m", Num(0), -7) + Label("d_top") + AddTo("m", 1) +
                             Unless(Equal(Get("m", -7), Num(2)), "d_a") + Lines({"b d_end"}) + Label("d_a") +
                             Unless(Greater(Get("m", -7), Num(5)), "d_top") + Label("d_end") + Say(Get("m", -7));

// say("not " + @@throw@@(argument0)): the throw comes in the middle of two expressions.
const std::string kThrower = Say(Plus(Str("not "), Call("@@throw@@", {Get("argument0")})));

// switch (argument0) { case 1: try { scr_thrower("in case 1") } catch (e) { say("caught " + e) } break;
//                      case 2: say("two") default: say("default") } return "switch done"
const std::string kSwitch =
    Get("argument0") + Lines({"dup.v 0"}) + Num(1) + Lines({"set.v.v [0x300]", "bt case1", "dup.v 0"}) + Num(2) +
    Lines({"set.v.v [0x300]", "bt case2", "b default"}) + Label("case1") +
    TryCatch(Do("scr_thrower", {Str("in case 1")}), "e", Say(Plus(Str("caught "), Get("e", -7)))) +
    Lines({"b endswitch"}) + Label("case2") + SayText("two") + Label("default") + SayText("default") +
    Label("endswitch") + Lines({"popz.v"}) + Str("switch done") + Lines({"ret.v"});

// n = 0; repeat (3) { n += 1; try { if (n == 2) throw "r" + string(n); say("no throw " + string(n)) }
//                     catch (e) { say("caught " + e) } }
const std::string kTryInRepeat =
    Set("n", Num(0), -7) + Num(3) + Label("t_top") + Lines({"dup.v 0"}) + Num(0) +
    Lines({"set.v.v [0x600]", "bf t_end"}) + AddTo("n", 1) +
    TryCatch(Unless(Equal(Get("n", -7), Num(2)), "t_go") + Do("@@throw@@", {Text({Str("r"), Get("n", -7)})}) +
                 Label("t_go") + Say(Text({Str("no throw "), Get("n", -7)})),
             "e", Say(Plus(Str("caught "), Get("e", -7)))) +
    Num(1) + Lines({"sub.v.v", "b t_top"}) + Label("t_end") + Lines({"popz.v"});

// try { try { scr_thrower("inner") } finally { say("finally runs") } say("not reached") }
// catch (e) { say("outer caught " + e) }: a throw enters the finally block at the thrown value's
// "popz"; falling through enters past it.
const std::string kNestedFinally = TryCatch(
    Lines({"push.i inner_finally", "conv.i.v", "push.e -1", "conv.i.v", "call.i @@try_hook@@ [2]", "popz.v"}) +
        Do("scr_thrower", {Str("inner")}) + kUnhook + Lines({"b inner_fell"}) + Label("inner_finally") +
        Lines({"popz.v"}) + kUnhook + Label("inner_fell") + SayText("finally runs") + Do("@@finish_finally@@") +
        SayText("not reached"),
    "e", Say(Plus(Str("outer caught "), Get("e", -7))));

// try { scr_thrower("c") } catch (e) { return "returned " + e } return "not returned"
const std::string kCatchReturns =
    Lines({"push.e -1", "conv.i.v", "push.i caught", "conv.i.v", "call.i @@try_hook@@ [2]", "popz.v"}) +
    Do("scr_thrower", {Str("c")}) + kUnhook + Lines({"b tried"}) + Label("caught") + Set("e", "", -7) +
    Plus(Str("returned "), Get("e", -7)) + Lines({"ret.v"}) + kUnhook + kFinishCatch + Label("tried") +
    Str("not returned") + Lines({"ret.v"});

// "before"; goto after; "dead"; after: "after"
const std::string kAfterBranch =
    SayText("before") + Lines({"b skip"}) + SayText("dead") + Label("skip") + SayText("after");

}  // namespace

SampleGame ControlFlowGame() {
    SampleGame g("control flow");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Script("scr_sign", kSign, {"q"}, 1);
    b.Script("scr_exit_in_else", kExitInElse, {}, 1);
    b.Script("scr_loops", kWhile + kFor + kRepeat + kDoUntil, {"i", "j", "k", "m"});
    b.Script("scr_thrower", kThrower, {}, 1);
    b.Script("scr_switch", kSwitch, {"e"}, 1);
    b.Script("scr_try_in_repeat", kTryInRepeat, {"n", "e"});
    const int32_t item = b.Object("obj_item");
    // with (obj_item) { try { throw label } catch (e) { say("caught " + e + " in " + label) } }
    b.Script("scr_try_in_with",
             With("tw", item,
                  TryCatch(Do("@@throw@@", {Get("label")}), "e",
                           Say(Text({Str("caught "), Get("e", -7), Str(" in "), Get("label")})))),
             {"e"});
    // with (obj_item) { say("exit at " + label); exit }: leaving the block early first.
    b.Script("scr_exit_in_with", With("we", item, Say(Text({Str("exit at "), Get("label")})) + Lines({"popenv", "exit.i"})));
    b.Script("scr_nested_finally", kNestedFinally, {"e"});
    b.Script("scr_catch_returns", kCatchReturns, {"e"});
    b.Script("scr_after_branch", kAfterBranch);
    auto labelled = [&](const std::string& label) {
        kwdata::RoomInstance instance;
        instance.object = item;
        instance.creationCode = b.Code("ksc_Instance_" + label, Set("label", Str(label)));
        return instance;
    };
    b.Room("rm_flow", {labelled("i1"), labelled("i2")},
           Say(Call("scr_sign", {Num(3)})) + Say(Call("scr_sign", {Num(-1)})) + Do("scr_exit_in_else", {Num(1)}) +
               Do("scr_exit_in_else", {Num(0)}) + Do("scr_loops") + Say(Call("scr_switch", {Num(1)})) +
               Do("scr_switch", {Num(2)}) + Do("scr_switch", {Num(3)}) + Do("scr_try_in_repeat") +
               Do("scr_try_in_with") + Do("scr_exit_in_with") + Do("scr_nested_finally") + Do("scr_after_branch") +
               Say(Call("scr_catch_returns")) + SayText("done"));
    g.expected = {"positive", "not positive", "then", "after the if", "else exits",
                  // while with break, nested for loops, repeat, do-until
                  "3", "0", "2", "10", "12", "outer 1", "outer 2", "repeat 1", "repeat 3", "2",
                  "caught in case 1", "switch done", "two", "default", "default",
                  "no throw 1", "caught r2", "no throw 3", "caught i1 in i1", "caught i2 in i2", "exit at i1",
                  "finally runs", "outer caught inner", "before", "after", "returned c", "done"};
    return g;
}

}  // namespace games
