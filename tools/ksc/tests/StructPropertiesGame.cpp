// Reads and stores of a struct's properties through `this` in a method, through a struct held in
// a local and through one held in an instance variable, at sites that meet the same struct again
// as it gains, loses and changes properties, other structs of other shapes, a frozen struct, a
// struct made read-only and frozen after the sites met it, and a method replaced by another.
// The answers follow the object model's get and put: a text minus a number is their numbers'
// difference, a deleted property reads undefined (a number plus undefined is NaN, which equals
// nothing), a frozen struct keeps its values.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame StructPropertiesGame() {
    using games::Ksc;
    games::SampleGame g = ModelGameWithSay("ksc struct properties");
    games::GameBuilder& b = g.game;
    b.Script("bump", Ksc("this.hp -= argument0; if (this.hp < 0) this.hp = 100; this.x += this.vx; return this.hp"));
    b.Script("bump_more", Ksc("this.hp += 1000; return this.hp"));
    // Deletes this.vx.
    b.Script("drop_vx", "    call.i @@This@@ [0]\n    pop.v.8 $vx$ [-9]\n    ret.v\n");
    const int32_t probe = b.Object("obj_probe");
    b.Event(probe, 0, 0, Ksc(R"(
        var p = {hp: 10, x: 0, vx: 2}
        p.hit = scriptref(bump)
        var log = ""
        log += p.hit(3) + ":" + p.x + " "
        log += p.hit(10) + ":" + p.x + " "
        p.extra = 1
        log += p.hit(1) + ":" + p.x + " "
        p.hp = "50"
        log += p.hit(5) + ":" + p.x + " "
        p.vx = 0.5
        log += p.hit(1) + ":" + p.x + " "
        p.drop = scriptref(drop_vx)
        p.drop()
        log += p.hit(1) + ":" + (p.x == p.x) + " "
        p.hit = scriptref(bump_more)
        log += p.hit(0) + " "
        say("struct stores", log + "end")

        var a = {hp: 10, x: 0, vx: 1, hit: scriptref(bump)}
        var c = {vx: 5, x: 0, hp: 20, hit: scriptref(bump)}
        var k = 0
        repeat (8) {
            var s = a
            if (k % 2 == 1) s = c
            s.hit(1)
            k += 1
        }
        say("two shapes", a.hp + ":" + a.x + " " + c.hp + ":" + c.x)

        var q = {hp: 5, x: 1, vx: 1, hit: scriptref(bump)}
        Object.freeze(q)
        say("frozen", q.hit(2) + ":" + q.x)

        var w = {hp: 10, x: 0, vx: 1, hit: scriptref(bump)}
        w.hit(1)
        Object.defineProperty(w, "x", {writable: false})
        w.hit(1)
        var before = w.hp + ":" + w.x
        Object.freeze(w)
        say("frozen after", before + " " + w.hit(1) + ":" + w.x)

        holder = {hp: 3, x: 0, vx: 1, hit: scriptref(bump)}
        holder.hit(1)
        holder.hp += 10
        holder.x = 7
        holder.x *= 2
        say("instance variable", holder.hp + ":" + holder.x)

        var l = {a: 1}
        l.a += 1
        l.a = l.a * 10
        l.b = 3
        l.a += l.b
        l.b = true
        l.a -= l.b
        say("local", l.a + " " + l.b)

        var arr = [1, 2, 3]
        arr.n = 1
        arr.n += 2
        arr.length = 1
        arr.length += 1
        say("array", arr.n + " " + arr.length + " " + typeof arr[1] + " " + arr[0])

        var r = {hp: 1000, x: 0, vx: 1, hit: scriptref(bump)}
        var sum = 0
        repeat (1000) sum += r.hit(1)
        say("many", sum + " " + r.x)
    )"));
    b.Room("rm_properties", {{0, 0, probe}}, Ksc(R"(say("done", 1))"));
    g.expected = {
        // 10 - 3 = 7 with x 0 + 2; 7 - 10 < 0 gives 100 (x 4); with a property gained 99 (x 6);
        // "50" - 5 = 45 (x 8); with vx 0.5: 44 (x 8.5); with vx deleted x + undefined is NaN;
        // the method replaced: 43 + 1000
        "struct stores 7:2 100:4 99:6 45:8 44:8.5 43:false 1043 end",
        // four hits each: 10 - 4 with x 4 * 1; 20 - 4 with x 4 * 5
        "two shapes 6:4 16:20",
        // frozen: no store takes, hp stays 5 and x 1
        "frozen 5:1",
        // 10 - 1 with x 1; x made read-only: 9 - 1, x stays 1; then frozen: hp stays 8 too
        "frozen after 8:1 8:1",
        // 3 - 1 = 2, then + 10; x 7 * 2
        "instance variable 12:14",
        // (1 + 1) * 10 + 3 = 23, then minus true (1)
        "local 22 true",
        // an array's own number property; its length cut to 1 drops the elements past it, then
        // grown to 2 (the new element undefined)
        "array 3 2 undefined 1",
        // 999 + 998 + ... + 0, x 1000 * 1
        "many 499500 1000",
        "done 1",
    };
    return g;
}

}  // namespace kscgames
