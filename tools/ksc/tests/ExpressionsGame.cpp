// Operators and variables, from the create event of a probe at (7, 9) placed after three obj_b
// (x 1, 2 and 3) and one obj_c (x 40). Each value is worked out from the operator instructions'
// rules: reals throughout, whole reals written without decimals and others with two, bools as
// 0 or 1.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame ExpressionsGame() {
    using games::Ksc;
    games::SampleGame g = GameWithSay("ksc expressions");
    games::GameBuilder& b = g.game;
    b.Script("counted", Ksc("global.calls += 1; return 1"));
    b.Script("args", Ksc("return argument_count + argument[1]"));
    b.Script("pair", Ksc("return argument0 + argument1"));
    b.Script("add", Ksc("var sum = argument0 + argument1; return sum"));
    const int32_t bee = b.Object("obj_b");
    const int32_t cee = b.Object("obj_c");
    const int32_t probe = b.Object("obj_probe");
    b.Event(probe, 0, 0, Ksc(R"(
        say("arithmetic", string(7 + 2 * 3) + " " + string((7 + 2) * 3) + " " + string(7 / 2) + " " + string(7 div 2)
            + " " + string(-7 div 2) + " " + string(-7 mod 3) + " " + string(7.5 % 2))
        say("bitwise", string(6 & 3) + " " + string(6 | 3) + " " + string(6 ^ 3) + " " + string(1 << 4) + " "
            + string(-8 >> 1) + " " + string(~5))
        var v = 3
        say("unary", string(-(3)) + " " + string(!0) + " " + string(!5) + " " + string(not true) + " " + string(- -2)
            + " " + string(-v))
        say("compare", string(3 < 4) + string(4 <= 4) + string(0.1 + 0.2 == 0.3) + string("a" == 1) + string("a" != 1)
            + string("abc" < "abd") + string(5 = 5) + string(2 <> 2) + string(5 >= 6) + string(6 > 5))
        say("strings", "sky" + 'line' + " " + 3 * "ab")
        global.calls = 0
        var r = (0 && counted()) || (1 || counted())
        say("short circuit", string(r) + " " + string(global.calls))
        r = 1 && counted()
        say("evaluated", string(r) + " " + string(global.calls))
        say("xor", string(1 ^^ 0) + string(1 xor 1) + string(0 xor 0))
        say("precedence", string(2 | 1 == 3) + " " + string(1 + 2 * 3 - 4 / 2) + " " + string(1 < 2 == 1))
        say("numbers", string(100000 + 1) + " " + string(3000000000) + " " + string($10 + 0x10) + " "
            + string(1.25 * 4) + " " + string(.5 + .25))
        say("constants", string(c_red) + " " + string(vk_left) + " " + string(true + true) + " " + string(pi))
        say("resources", string(obj_probe) + " " + string(say))

        hp = 10
        hp -= 3
        say("self", string(hp) + " " + string(self.hp) + " " + string(x) + " " + string(y))
        global.level = 2
        global.level *= 3
        say("global", global.level)
        obj_c.tag = "set"
        say("object", string(obj_c.x) + " " + obj_c.tag)
        var made = instance_create(10, 20, obj_c)
        made.tag = "made"
        made.x += 5
        made.arr[2] = 7
        made.arr[2] += 1
        say("instance", string(made.x) + " " + made.tag + " " + string(made.arr[2]) + " " + string(made.y))
        made.count = 3
        made.count = made.count * 2 + made.count
        made.count -= 1
        say("instance number", made.count)
        total = 0
        with (obj_b) other.total += x
        say("other", total)

        var a, m, k
        a[0] = 1
        a[1] = 2
        a[2] = a[0] + a[1]
        m[1, 2] = 5
        m[1, 2] += 1
        m[0, 0] = 1
        k = 1
        a[k] *= 10
        global.list[1] = "g"
        say("arrays", string(a[2]) + " " + string(a[1]) + " " + string(m[1, 2]) + " " + string(array_length_1d(a)) + " "
            + string(array_height_2d(m)) + " " + global.list[1])
        v = 10
        v += 5
        v -= 3
        v *= 2
        v /= 8
        v |= 4
        v &= 6
        v ^= 3
        var q
        q := 4
        say("compound", string(v) + " " + string(q))
        var w = "a"
        w += "b"
        n = 1
        n++
        ++n
        n--
        --n
        n++
        a[1]++
        global.level--
        say("steps", w + " " + string(n) + " " + string(a[1]) + " " + string(global.level))
        say("arguments", string(args(1, 20, 300)) + " " + pair("a", "b") + " " + string(add(2, 3)))
    )"));
    b.Room("rm_expressions", {{1, 0, bee}, {2, 0, bee}, {3, 0, bee}, {40, 0, cee}, {7, 9, probe}},
           Ksc(R"(say("done", 1))"));
    g.expected = {"arithmetic 13 27 3.50 3 -3 -1 1.50",
                  // ~5 is the complement of 5 as a 64-bit integer; >> shifts arithmetically
                  "bitwise 2 7 5 16 -4 -6",
                  "unary -3 1 0 0 2 -3",
                  // 0.1 + 0.2 equals 0.3 within the comparison epsilon; a string never equals a
                  // number; strings compare byte by byte
                  "compare 1110111001",
                  // a number times a string repeats the string
                  "strings skyline ababab",
                  // neither right side ran
                  "short circuit 1 0",
                  "evaluated 1 1",
                  "xor 100",
                  // bitwise operators bind tighter than comparisons; comparisons of one level
                  // go left to right
                  "precedence 1 5 1",
                  "numbers 100001 3000000000 32 5 0.75",
                  // pi is the single-precision value
                  "constants 255 37 2 3.14",
                  "resources " + std::to_string(probe) + " 0",
                  "self 7 7 7 9",
                  "global 6",
                  "object 40 set",
                  "instance 15 made 8 20",
                  "instance number 8",
                  "other 6",
                  // a[1] became 20; the 2-D array has rows 0 and 1
                  "arrays 3 20 6 3 2 g",
                  // 10 + 5 - 3 = 12, * 2 = 24, / 8 = 3, | 4 = 7, & 6 = 6, ^ 3 = 5
                  "compound 5 4",
                  "steps ab 2 21 5",
                  // argument_count 3 + argument[1] 20
                  "arguments 23 ab 5",
                  "done 1"};
    return g;
}

}  // namespace kscgames
