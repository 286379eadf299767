// Script functions called through struct values, `o.m(x)`: methods and plain functions stored in
// structs, with 0 to 3 arguments, nested, constructors, callees that keep their arguments object
// or their environment, and errors. The answers follow the call of a function value: the callee
// runs with the struct as self and the caller's other, argument_count and argument[n] read the
// call's own arguments, a callee that returns nothing answers the real 0, and the arguments
// object (local slot 0) holds copies of the arguments with length the argument count and
// callee the function.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame StructCallsGame() {
    using games::Ksc;
    games::SampleGame g = ModelGameWithSay("ksc struct calls");
    games::GameBuilder& b = g.game;
    b.Script("twice", Ksc("return argument0 * 2"));
    b.Script("add_this", Ksc("return this.n + argument0"));
    b.Script("self_n", Ksc("return n * 100 + self.n"));
    b.Script("other_marker", Ksc("return other.marker"));
    b.Script("count_args", Ksc("return argument_count"));
    b.Script("last_arg", Ksc(R"(if (argument_count == 0) return "none"; return argument[argument_count - 1])"));
    b.Script("no_return", Ksc("this.touched = argument0"));
    b.Script("nested", Ksc("return this.inner.twice(argument0) + twice(argument0)"));
    b.Script("args_after_call", Ksc("return argument0 + this.inner.twice(argument1) * 10 + argument0 * 100"));
    b.Script("deep", Ksc("if (argument0 <= 0) return 0; return argument0 + this.deep(argument0 - 1)"));
    b.Script("fail", Ksc(R"(throw "boom " + string(argument0))"));
    b.Script("point", Ksc("this.x0 = argument0; this.y0 = argument1"));
    b.Script("text_of", Ksc(R"(return "<" + argument0 + ">")"));
    b.Script("struct_of", Ksc("return {v: argument0 + 1}"));
    // Callees with locals of their own: each call's locals start unset, recursion included.
    b.Script("with_locals", Ksc("var a = argument0 * 2\nvar c = a + 1\nreturn a * 10 + c"));
    b.Script("fresh_local", Ksc("if (argument0) { var seen = 1 }\nvar kind = typeof seen\nreturn kind"));
    b.Script("sum_down", Ksc(R"(
        var here = argument0
        if (here <= 0) return 0
        var rest = this.sum_down(here - 1)
        return here + rest
    )"));
    b.Script("double_n", Ksc("return this.n * 2"));
    // The arguments object, read from local slot 0 and handed back; declared with three
    // parameters.
    b.Script("keep_arguments", games::Get("arguments", -7) + "    ret.v\n", {"arguments"}, 3);
    // A counter over a local of the call that made it, reached through the environment it keeps.
    const int32_t tick = b.Script("tick", games::Increment("count", -12) + games::Get("count", -12) + "    ret.v\n",
                                  {"arguments", "count"});
    b.Script("make_counter", games::Set("count", games::Num(0), -7) +
                                 games::Call("@@script_ref@@", {games::Num(100000 + tick)}) + "    ret.v\n",
             {"arguments", "count"});
    // A function that reads argument 1 of the call that made it (one environment out).
    const int32_t reader = b.Script("read_maker_argument", "    push.v 0xA0000101 [-13]\n    ret.v\n", {"arguments"});
    b.Script("make_reader", games::Call("@@script_ref@@", {games::Num(100000 + reader)}) + "    ret.v\n",
             {"arguments"});

    // Deletes this.k and answers whether it went.
    b.Script("drop_k", "    call.i @@This@@ [0]\n    pop.v.8 $k$ [-9]\n    ret.v\n");
    b.Script("name_of", Ksc(R"(return "f" + string(argument0))"));

    const int32_t probe = b.Object("obj_probe");
    b.Event(probe, 0, 0, Ksc(R"(
        marker = "instance"
        var o = {n: 3, add: scriptref(add_this), self_n: scriptref(self_n), other_marker: scriptref(other_marker),
                 count: scriptref(count_args), last: scriptref(last_arg), no_return: scriptref(no_return),
                 nested: scriptref(nested), after: scriptref(args_after_call), deep: scriptref(deep),
                 fail: scriptref(fail), keep: scriptref(keep_arguments), counter: scriptref(make_counter),
                 reader: scriptref(make_reader), text: scriptref(text_of), struct: scriptref(struct_of)}
        o.inner = {twice: scriptref(twice)}
        o.locals = scriptref(with_locals)
        o.fresh = scriptref(fresh_local)
        o.sum_down = scriptref(sum_down)
        say("method", o.add(5) + " " + o.self_n() + " " + o.other_marker())
        say("argument_count", o.count() + " " + o.count(7) + " " + o.count(7, "b") + " " + o.count(7, "b", o))
        say("argument[n]", o.last() + " " + o.last(1) + " " + o.last(1, "two") + " " + o.last(1, 2, 3))
        var r = o.no_return(9)
        say("no return", r + " " + o.touched)
        say("nested", o.nested(4) + " " + o.after(1, 2) + " " + o.deep(10) + " " + o.deep(500) + " " + o.inner.twice(o.inner.twice(3)))
        say("returned", o.text("x") + " " + o.struct(1).v + " " + typeof o.struct(1))
        var f = o.inner.twice
        say("plain function", f(21) + " " + o["count"](1, 2))
        var P = scriptref(point)
        var p = new P(3, 4)
        say("constructor", p.x0 + " " + p.y0 + " " + (p instanceof P))
        var a = o.keep(5, "six")
        var b1 = o.keep(7)
        say("arguments object", a.length + " " + a[0] + " " + a[1] + " " + (a.callee === o.keep) + " " + b1.length
            + " " + b1[0] + " " + typeof b1[1] + " " + typeof b1[2] + " " + (a === b1))
        var c1 = o.counter()
        var c2 = o.counter()
        say("closures", c1() + " " + c1() + " " + c2() + " " + c1())
        var rd = o.reader(5, 6)
        var rd2 = o.reader("p", "q")
        say("enclosing argument", rd() + " " + rd2() + " " + rd())
        var caught = ""
        try { o.fail(7) } catch (err) { caught = err }
        var missing = ""
        try { o.nothing(1) } catch (err) { missing = err.name + ": " + err.message }
        say("errors", caught + " | " + missing + " | " + o.add(1))
        var total = 0
        repeat (1000) total += o.inner.twice(1)
        say("many", total)
        say("locals", o.locals(3) + " " + o.locals(1) + " " + o.fresh(1) + " " + o.fresh(0) + " " + o.sum_down(4))
        var q = {n: 7}
        q.add = o.add
        say("moved method", q.add(1) + " " + o.add(1))
        o.swap = scriptref(twice)
        var s1 = o.swap(5)
        o.swap = scriptref(count_args)
        say("replaced method", s1 + " " + o.swap(5, 6))
        var shape = {k: 1, m: scriptref(add_this), n: 10}
        var shapes = shape.m(1)
        shape.extra = 5
        shapes = shapes + " " + shape.m(2)
        shape.n = "s"
        say("shape changes", shapes + " " + shape.m(3))
        Object.defineProperty(o, "got", {get: scriptref(double_n)})
        say("property reads", typeof o.missing + " " + o.n + " " + typeof o.inner + " " + o.got + " " + o.text("y"))
        var st = "abc"
        say("string method", st.charAt(1) + st.toUpperCase())
        o.acc = 0
        repeat (10) o.acc += o.inner.twice(2)
        var acc1 = o.acc
        o.acc += "x"
        say("compound on members", acc1 + " " + o.acc)
        P.prototype.sum = scriptref(add_this)
        P.prototype.base = 100
        var pc = new P(3, 4)
        pc.n = 20
        var inherited = pc.sum(2) + " " + pc.base
        pc.base = 1
        say("inherited method", inherited + " " + pc.base + " " + P.prototype.base)
        // One read of k, on one struct and then another, as k goes and comes back.
        var ka = {k: 5, drop: scriptref(drop_k)}
        var kb = {j: 0, k: 7}
        var kc = {}
        var kinds = ""
        var ki = 0
        repeat (6) {
            var ko = ka
            if (ki == 3 || ki == 5) ko = kb
            kinds += string(ko.k) + " "
            if (ki == 1 && ka.drop()) {
                kinds += "gone "
                kc.z = 42
            }
            if (ki == 3) { ka.k = 9; kb.j2 = 1 }
            ki += 1
        }
        say("removed property", kinds + "end")
        // A call site meeting a new function value each time, some made where others were freed.
        var made = ""
        var mi = 0
        repeat (40) {
            var mf = {m: scriptref(name_of)}
            if (mi % 2 == 0) mf = {m: scriptref(twice)}
            if (mi >= 36) made += string(mf.m(mi)) + " "
            mi += 1
        }
        say("new function values", made + "end")
        say("model numbers", (true + true) + " " + (7 - true) + " " + (2 * 3.5) + " " + (5 / 2) + " " + (1 / 0))
        // One call site meeting structs that hold their method in different places: a method
        // that needs its arguments object, one inherited from a prototype, and plain ones.
        var Q = scriptref(point)
        Q.prototype.m = scriptref(add_this)
        var qi = new Q(1, 2)
        qi.n = 5
        var held = [{m: scriptref(twice)}, {n: 2, m: scriptref(add_this)}, {m: scriptref(keep_arguments)}, qi,
                    {m: scriptref(count_args)}]
        var seen = ""
        var si = 0
        repeat (10) {
            var e = held[si % 5]
            var r = e.m(si)
            if (typeof r == "object") r = "a" + string(r.length)
            seen += string(r) + " "
            si += 1
        }
        say("one site", seen + "end")
        // One call site whose struct gains a property, changes its number and has its method
        // replaced by another script, by a number and by a script again, as the calls go on.
        var sh = {n: 1, m: scriptref(add_this)}
        var changed = ""
        var hi = 0
        repeat (7) {
            try { changed += string(sh.m(hi)) + " " } catch (err) { changed += err.name + " " }
            if (hi == 0) sh.extra = 1
            if (hi == 1) sh.n = 10
            if (hi == 2) sh.m = scriptref(twice)
            if (hi == 3) sh.m = 3
            if (hi == 4) sh.m = scriptref(count_args)
            hi += 1
        }
        say("one site changing", changed + "end")
        // Calls with no argument and with two, above the repeat's counter, whose results are added.
        var z = {c: scriptref(count_args), t: scriptref(twice)}
        var zs = 0
        repeat (3) zs += z.c() + z.c(1, 2) + z.t(zs)
        say("calls in a sum", zs)
        // One call site meeting a prototype object's own "constructor", replaced by a script, and
        // a struct's, as the prototype gains a property and its constructor is replaced again.
        var P2 = scriptref(point)
        var pr = P2.prototype
        var mh = [pr, {constructor: scriptref(count_args)}]
        var listed = ""
        var mj = 0
        repeat (6) {
            if (mj == 0) pr.constructor = scriptref(twice)
            if (mj == 2) pr.extra = 1
            if (mj == 4) pr.constructor = scriptref(text_of)
            listed += string(mh[mj % 2].constructor(mj)) + " "
            mj += 1
        }
        say("listed methods", listed + "end")
    )"));
    b.Room("rm_calls", {{0, 0, probe}}, Ksc(R"(say("done", 1))"));
    g.expected = {
        // this.n + 5; n * 100 + self.n with the struct as self; other stays the caller's other
        "method 8 303 instance",
        "argument_count 0 1 2 3",
        "argument[n] none 1 two 3",
        // no return value: the real 0; the store went to the struct
        "no return 0 9",
        // 4 * 2 + 4 * 2; 1 + 2 * 2 * 10 + 1 * 100; 10 + 9 + ... + 1; 500 + 499 + ... + 1, whose
        // levels outgrow the value stack's first block; (3 * 2) * 2
        "nested 16 141 55 125250 12",
        "returned <x> 2 object",
        "plain function 42 2",
        "constructor 3 4 true",
        // copies of the arguments; length the argument count, not the three declared
        "arguments object 2 5 six true 1 7 undefined undefined false",
        "closures 1 2 1 3",
        "enclosing argument 6 q 6",
        "errors boom 7 | TypeError: Invalid callv target #2 | 4",
        "many 2000",
        // 6 * 10 + 7 and 2 * 10 + 3; a local set by one call is unset in the next; 4 + 3 + 2 + 1
        "locals 67 23 number undefined 10",
        // the method runs with the struct it was called on as this: 7 + 1, 3 + 1
        "moved method 8 4",
        "replaced method 10 2",
        // this.n + argument0 as the struct gains a property and n becomes a string
        "shape changes 11 12 s3",
        // the getter runs with o as this: 3 * 2
        "property reads undefined 3 object 6 <y>",
        "string method bABC",
        // ten times 2 * 2; a string joined to the number
        "compound on members 40 40x",
        // the prototype's method with the instance as this: 20 + 2; its number until shadowed
        "inherited method 22 100 1 100",
        // 5 from ka twice, then its k deleted and unset (though another struct gains a property
        // at once), 7 from kb, 9 once ka's k is set again
        "removed property 5 5 gone undefined 7 9 7 end",
        // twice answers 2 * argument0, name_of "f" and the argument
        "new function values 72 f37 76 f39 end",
        // bools count as 1; the quotient is a real; 1 / 0 is Infinity
        "model numbers 2 6 7 2.5 Infinity",
        // twice(0); this.n + 1 with n 2; the arguments object of one argument; the prototype's
        // add_this with the instance's n 5: 5 + 3; count_args: 1; then the same for 5 to 9
        "one site 0 3 a1 8 1 10 8 a1 13 1 end",
        // 1 + 0 and 1 + 1 (the struct gained a property between), 10 + 2, twice(3), a number
        // called, then count_args twice
        "one site changing 1 2 12 6 TypeError 1 1 end",
        // zs + 0 + 2 + 2 * zs: 0 + 2 = 2, then 2 + 2 + 4 = 8, then 8 + 2 + 16 = 26
        "calls in a sum 26",
        // twice(0), count_args, twice(2), count_args, text_of(4), count_args
        "listed methods 0 1 4 1 <4> 1 end",
        "done 1",
    };
    return g;
}

}  // namespace kscgames
