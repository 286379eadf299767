// Scripts called with arguments: argument_count, the argument array, recursion, and an
// exception thrown two calls down and caught by the caller's try.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame ScriptCallsGame() {
    SampleGame g("script calls");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Script("scr_count", Get("argument_count") + "    ret.v\n");
    // The sum of argument[0] ... argument[argument_count - 1].
    b.Script("scr_sum", Set("total", Num(0), -7) + Set("i", Num(0), -7) + R"(
loop:
    push.v $i$ [-7]
    push.v $argument_count$ [-1]
    set.v.v [0x100]
    bf done
    push.v $total$ [-7]
    push.v $i$ [-7]
    conv.v.i
    push.v $argument[]$ [-1]
    add.v.v
    pop.v.v $total$ [-7]
)" + Set("i", Op(Get("i", -7), "add.v.v", Num(1)), -7) + R"(
    b loop
done:
    push.v $total$ [-7]
    ret.v
)", {"total", "i"});
    b.Script("scr_factorial", R"(
    push.v $argument0$ [-1]
    push.e 1
    conv.i.v
    set.v.v [0x200]
    bf deeper
    push.e 1
    conv.i.v
    ret.v
deeper:
    push.v $argument0$ [-1]
)" + Call("scr_factorial", {Op(Get("argument0"), "sub.v.v", Num(1))}) + R"(
    mul.v.v
    ret.v
)");
    b.Script("scr_thrower", SayText("thrower throws") + Do("@@throw@@", {Get("argument0")}) + SayText("thrower goes on"));
    b.Script("scr_middle", SayText("middle calls") + Do("scr_thrower", {Get("argument0")}) + SayText("middle goes on"));
    const int32_t caller = b.Object("obj_caller");
    b.Event(caller, 0, 0,
            Say(Call("scr_count")) + Say(Call("scr_count", {Str("one")})) +
                Say(Call("scr_count", {Num(1), Num(2), Num(3)})) +
                Say(Call("scr_sum", {Num(1), Num(2), Num(3), Num(4.5)})) + Say(Call("scr_factorial", {Num(10)})) +
                TryCatch(Do("scr_middle", {Str("deep")}) + SayText("the try goes on"), "e",
                         Say(Op(Str("caught "), "add.v.v", Get("e", -7)))) +
                SayText("after the try"),
            {"e"});
    b.Room("rm_calls", {{0, 0, caller}}, SayText("room code"));
    g.expected = {"0", "1", "3", "10.50", "3628800", "middle calls", "thrower throws", "caught deep", "after the try", "room code"};
    return g;
}

}  // namespace games
