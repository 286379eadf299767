// The object model's forms of the language, in a game of header flag 0x8000, from the create
// event of one probe. Each value is worked out from the object model's rules: `+` joins texts
// (numbers in their shortest form), comparisons give booleans, and a value a line shows goes
// through ToString.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame ObjectModelGame() {
    using games::Ksc;
    games::SampleGame g("ksc object model", true);
    g.headless = true;
    games::GameBuilder& b = g.game;
    b.Script("say", Ksc(R"(show_debug_message("@ " + argument0 + " " + argument1))"));
    b.Script("twice", Ksc("return argument0 * 2"));
    b.Script("count_this", Ksc("return this.n + argument0"));
    b.Script("point", Ksc("this.x0 = argument0; this.y0 = argument1"));
    b.Script("first_key", Ksc(R"(for (var k in argument0) { return k } return "none")"));
    const int32_t probe = b.Object("obj_probe");
    b.Event(probe, 0, 0, Ksc(R"(
        var o = {a: 1, "b c": "two", 3: [4, 5]}
        say("literal", o.a + " " + o["b c"] + " " + o[3].length + " " + o[3][1])
        o.a += 10
        o["b c"] = "x"
        o.n = 5
        o.n *= 2
        o["k"] = 1
        o["k"] += 1
        say("stores", o.a + " " + o["b c"] + " " + o.n + " " + o.k + " " + typeof o.nothing)
        var parts = "a,b,c".split(",")
        say("method", parts.length + " " + parts.join("-") + " " + "Sky".toUpperCase().charAt(1))
        say("globals", parseInt("42px") + parseFloat("2.5e1x") + " " + Math.max(3, 7, 5) + " " + Math.pow(2, 10))
        var d = new Date(0)
        var e = new TypeError("bad")
        say("new", d.toISOString() + " " + e.name + ": " + e.message + " " + (e instanceof TypeError) + " "
            + (e instanceof RangeError))
        say("typeof", typeof 1 + " " + typeof "s" + " " + typeof true + " " + typeof o + " " + typeof parseInt + " "
            + typeof undefined + " " + typeof null)
        say("equality", (1 === 1) + " " + ("1" === 1) + " " + ("1" == 1) + " " + (null == undefined) + " "
            + (null === undefined) + " " + ("a" !== "a") + " " + (2 != "2"))
        say("relational", ("ab" < "abc") + " " + (2 < "10") + " " + ("2" < "10") + " " + (1 <= NaN) + " "
            + (3 >= 3) + " " + (4 > 3))
        say("in", ("a" in o) + " " + ("zz" in o) + " " + (1 in [5, 6]) + " " + ("toString" in o))
        var s = "a;\"b\"\n\tc\u00e9\ud83d\ude00"
        say("escapes", s.length + " " + s.charCodeAt(7) + " " + s.charCodeAt(8) + " " + s.charCodeAt(9) + " "
            + s.indexOf("\n") + " " + 'say "hi";')
        say("booleans", true + " " + !0 + " " + (true + true) + " " + (false || 0 > -1))
        say("unary", (1 / -0) + " " + -"3" + " " + +"4" + " " + ~5)
        say("numbers", 1e21 + " " + 1.5e-7 + " " + 0.1 * 3 + " " + 5e-324 + " " + 7 % -4 + " " + 7 div 2)
        say("shifts", (-1 >>> 28) + " " + (-16 >> 2) + " " + (1 << 31) + " " + (6 & 3 | 8 ^ 1))
        var k = ""
        switch ("1") { case 1: k = "number"; break; case "1": k = "string"; break; default: k = "none" }
        say("switch", k)
        var names = ""
        for (var i in [7, 8, 9]) { if i == "1" continue; names += i }
        var first = ""
        for (i in ["x", "y"]) { first = i; break }
        var none = 0
        for (i in null) none += 1
        for (i in undefined) none += 1
        var base = {inherited: 1}
        var child = Object.create(base)
        child.own = 2
        var walked = ""
        for (i in child) walked += i
        say("for-in", names + " " + first + " " + none + " " + walked + " " + first_key([4]) + " " + first_key([]))
        say("callback", [1, 2].map(scriptref(twice), {}).join(","))
        var counter = {n: 10, add: scriptref(count_this)}
        var P = scriptref(point)
        var p = new P(3, 4)
        var fs = [scriptref(twice)]
        say("calls", counter.add(5) + " " + p.x0 + " " + p.y0 + " " + (p instanceof P) + " " + fs[0](21))
        say("values", (5).toFixed(2) + " " + (-1).toString() + " " + Object.prototype.toString.call([]) + " "
            + (P.prototype === Object.getPrototypeOf(p)))
        var arr = [1, 2]
        arr[1] += 5
        arr[2] = 9
        say("elements", arr.join() + " " + arr.length + " " + JSON.stringify({q: "x"}))
        var caught = ""
        try { var z = null.x } catch (err) { caught = err.name + ": " + err.message }
        say("thrown", caught)
    )"));
    b.Room("rm_model", {{7, 9, probe}}, Ksc(R"(say("done", 1))"));
    g.expected = {
        "literal 1 two 2 5",
        "stores 11 x 10 2 undefined",
        "method 3 a-b-c K",
        "globals 67 7 1024",
        "new 1970-01-01T00:00:00.000Z TypeError: bad true false",
        "typeof number string boolean object function undefined object",
        "equality true false true true false false false",
        // "2" < "10" compares texts: '2' is after '1'
        "relational true true false false true true",
        "in true false true true",
        // a ; " b " \n \t c é and a surrogate pair: eleven units, 'c' at 7
        "escapes 11 99 233 55357 5 say \"hi\";",
        "booleans true true 2 true",
        "unary -Infinity -3 4 -6",
        // the shortest forms; % keeps the dividend's sign; div divides whole numbers
        "numbers 1e+21 1.5e-7 0.30000000000000004 5e-324 3 3",
        "shifts 15 -4 -2147483648 11",
        // a switch's cases match by ===
        "switch string",
        // the literal's elements are enumerable; the object's own name before its prototype's
        "for-in 02 0 0 owninherited 0 none",
        "callback 2,4",
        "calls 15 3 4 true 42",
        // a number written before "." is a value; a function's prototype is its slot 0
        "values 5.00 -1 [object Array] true",
        "elements 1,7,9 3 { \"q\": \"x\" }",
        "thrown TypeError: unable to convert to object",
        "done 1",
    };
    return g;
}

}  // namespace kscgames
