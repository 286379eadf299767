// The script object model: an object literal and its own keys, closures that keep the locals
// of the call that made them, Date built from parts, from a time value and from text, JSON
// read and written, parseInt and parseFloat, and the errors the model throws.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

// Logs "<name>: <message>" of the error held by the local e.
std::string SayError() {
    const std::string e = Get("e", -7);
    return Say(Op(Property(e, "name"), "add.v.v", Op(Str(": "), "add.v.v", Property(e, "message"))));
}

std::string ParseJson(const std::string& text) { return Method(Global("JSON"), "parse", {Str(text)}); }

}  // namespace KW_LOCAL
}  // namespace

SampleGame ScriptObjectsGame() {
    using namespace KW_LOCAL;
    SampleGame g("script objects", true);
    g.headless = true;
    GameBuilder& b = g.game;
    // scr_make_counter makes a counter over its own local "count"; scr_tick, the counter's
    // code, reaches that local from its own call.
    const int32_t tick = b.Script("scr_tick",
                                  Increment("count", -12) + Get("count", -12) +
                                      "    ret.v\n",
                                  {"arguments", "count"});
    b.Script("scr_make_counter",
             Set("count", Num(0), -7) + Call("@@script_ref@@", {Num(100000 + tick)}) + "    ret.v\n",
             {"arguments", "count"});

    const std::string o = Get("o", -7), r = Get("r", -7), first = Get("first", -7), second = Get("second", -7), date = Global("Date");
    const int32_t keeper = b.Object("obj_keeper");
    b.Event(keeper, 0, 0,
            // o = {name: "kiln", size: 3}; o.extra = "x". The code's property names are
            // variable names, so a literal keeps their values in slots, in the order the names
            // were first used; a store into a property the object does not have adds it to the
            // object's own list, which is walked after the slots.
            Set("o", Call("@@NewObject@@", {Str("name"), Str("kiln"), Str("size"), Num(3)}), -7) +
                Say(Property(o, "name")) + Say(Property(o, "size")) + Str("x") + o + "    pop.v.v $extra$ [-9]\n" +
                Say(Property(o, "extra")) +
                Say(Method(Method(Global("Object"), "keys", {o}), "join", {Str(",")})) +
                // Two counters, each with its own count.
                Set("first", Call("scr_make_counter"), -7) + Say(CallValue(first)) + Say(CallValue(first)) +
                Say(CallValue(first)) + Set("second", Call("scr_make_counter"), -7) + Say(CallValue(second)) +
                Say(CallValue(first)) +
                // Dates: all in UTC; two or more parts are read as Date.UTC reads them.
                Say(Method(New(date, {Method(date, "UTC", {Num(2000), Num(1), Num(29), Num(12), Num(30)})}),
                           "toISOString")) +
                Say(Method(New(date, {Num(99), Num(0)}), "toISOString")) +
                Say(Method(New(date, {Num(2020), Num(12), Num(1)}), "toISOString")) +
                Say(Method(New(date, {Str("2020-01-02T03:04:05.006+01:00")}), "toISOString")) +
                // A throw in the middle of an expression leaves what the expression had pushed
                // beneath the caught value, and the stack keeps no types to release it by; the
                // calls that throw here are statements of their own.
                TryCatch(Set("r", Method(New(date, {Num(0)}), "getTime"), -7) + Say(r), "e", SayError()) +
                // JSON: arrays and nulls inside a parsed object read as 0.
                Set("o", ParseJson(R"({"a":1,"b":{"c":"x"},"l":[1,2],"n":null})"), -7) + Say(Property(o, "a")) +
                Say(Property(Property(o, "b"), "c")) + Say(Property(o, "l")) + Say(Property(o, "n")) +
                Say(Method(Global("JSON"), "stringify", {Property(o, "b")})) +
                TryCatch(Set("r", ParseJson("{"), -7) + Say(r), "e", SayError()) +
                TryCatch(Set("r", ParseJson(R"({"a":1}x)"), -7) + Say(r), "e", SayError()) +
                Say(CallValue(Global("parseInt"), {Str("  42px")})) +
                Say(CallValue(Global("parseInt"), {Str("-0x1A")})) +
                Say(CallValue(Global("parseFloat"), {Str("3.5e2xyz")})),
            {"arguments", "o", "first", "second", "e", "r"});
    b.Room("rm_objects", {{0, 0, keeper}}, SayText("room code"));
    g.expected = {"kiln",
                  "3",
                  "x",
                  "name,size,extra",
                  "1",
                  "2",
                  "3",
                  "1",
                  "4",
                  "2000-02-29T12:30:00.000Z",
                  "1999-01-01T00:00:00.000Z",
                  "2021-01-01T00:00:00.000Z",
                  "2020-01-02T02:04:05.006Z",
                  "ReferenceError: unimplemented function",
                  "1",
                  "x",
                  "0",
                  "0",
                  R"({ "c": "x" })",
                  "SyntaxError: JSON.parse - error parsing input data",
                  "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 7 of input",
                  "42",
                  "-26",
                  "350",
                  "room code"};
    return g;
}

}  // namespace games
