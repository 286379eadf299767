// Property stores keep the rules of the object model's assignment whichever way a game writes
// them (o.p = v, o["p"] = v, o.p += v) and wherever the property lives: a frozen object's,
// a property defined without the writable attribute, the constants and methods of Number and
// Math (attributes 0), a property inherited read-only, an accessor's setter, a sealed object
// that takes no new property. A writable property keeps its attributes through stores; an error
// takes a new name and message, and one named "" prints its message alone. An instance variable
// written by a plain store takes stores through the object's form too.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame PropertyStoresGame() {
    using games::Ksc;
    games::SampleGame g = ModelGameWithSay("ksc property stores");
    games::GameBuilder& b = g.game;
    b.Script("keep_value", Ksc("this.seen = argument0"));
    const int32_t probe = b.Object("obj_probe");
    b.Event(probe, 0, 0, Ksc(R"(
        var o = {p: 1}
        Object.freeze(o)
        o.p = 2
        o["p"] = 3
        o.p += 5
        say("frozen", o.p + " " + Object.isFrozen(o))
        var d = {}
        Object.defineProperty(d, "p", {value: 1})
        d.p = 2
        d["p"] *= 3
        say("defined", d.p + " " + Object.getOwnPropertyDescriptor(d, "p").writable)
        Number.MAX_VALUE = 1
        Math.PI = 3
        Math.abs = 3
        Math["max"] = 4
        say("constants", Number.MAX_VALUE + " " + Math.PI + " " + Math.abs(-2) + " " + Math.max(1, 2))
        var w = {p: 1}
        w.p = 2
        w.p += 1
        var desc = Object.getOwnPropertyDescriptor(w, "p")
        say("writable", w.p + " " + desc.writable + " " + desc.enumerable + " " + desc.configurable + " "
            + Object.keys(w).join())
        var s = {p: 1}
        Object.seal(s)
        s.p = 9
        s.q = 1
        s["r"] = 1
        say("sealed", s.p + " " + typeof s.q + " " + typeof s.r)
        var base = {}
        Object.defineProperty(base, "r", {value: 1})
        var c = Object.create(base)
        c.r = 2
        say("inherited", c.r + " " + c.hasOwnProperty("r"))
        var a = {}
        Object.defineProperty(a, "v", {set: scriptref(keep_value), configurable: true})
        a.v = 5
        say("setter", a.seen + " " + typeof a.v)
        var e = new Error("m")
        e.name = ""
        var t = new TypeError("x")
        t.message = "y"
        say("errors", e.toString() + " " + t.toString())
        foo = 1
        this.foo = 2
        this.foo += 3
        say("instance", foo)
    )"));
    b.Room("rm_stores", {{0, 0, probe}}, Ksc(R"(say("done", 1))"));
    g.expected = {
        // freeze clears every own property's writable bit: no form of store takes
        "frozen 1 true",
        // defined without "writable": the attribute stays clear
        "defined 1 false",
        // Number's constants and Math's members have attributes 0
        "constants 1.7976931348623157e+308 3.141592653589793 2 2",
        // a store changes the value, never the attributes
        "writable 3 true true true p",
        // seal keeps the writable bit but takes no new property
        "sealed 9 undefined undefined",
        // an inherited read-only property refuses the store and none is added
        "inherited 1 false",
        // the setter runs with the object as this; there is no getter
        "setter 5 undefined",
        // name and message are writable; an empty name prints the message alone
        "errors m TypeError: y",
        // an instance variable a plain store made is writable through the object's form too
        "instance 5",
        "done 1",
    };
    return g;
}

}  // namespace kscgames
