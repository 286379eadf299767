// Games compiled by tools/ksc played through both of the interpreter's loops: the plain loop,
// and the debugging loop (a debugger's server open, nobody attached), which runs every
// instruction by its handler. Each answer is worked out from the language's rules.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/tests/FreePort.h"
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {
namespace {
namespace KW_LOCAL {

struct Loop {
    const char* name;
    bool debugging;
};
constexpr Loop kLoops[] = {{"the plain loop", false}, {"the debugging loop", true}};

// How many games play at once.
constexpr size_t kAtOnce = 6;

// Plays each game through the loop, a few at a time: their runs in the same order.
std::vector<games::Played> PlayAll(const std::vector<games::SampleGame>& played, const Loop& loop) {
    std::vector<games::Played> runs;
    for (size_t first = 0; first < played.size(); first += kAtOnce) {
        const size_t end = std::min(played.size(), first + kAtOnce);
        std::vector<std::unique_ptr<games::GameFolder>> folders;
        std::vector<pid_t> pids;
        for (size_t k = first; k < end; ++k) {
            folders.push_back(std::make_unique<games::GameFolder>());
            // A game is written once: each run writes a copy.
            games::SampleGame written = played[k];
            std::string error;
            EXPECT_TRUE(folders.back()->Write(written, "game.win", &error)) << error;
            std::vector<std::string> arguments;
            if (loop.debugging) arguments = {"-debugger", std::to_string(net_test::FreePort(SOCK_STREAM))};
            pids.push_back(folders.back()->Start("game.win", played[k].headless, {}, arguments));
        }
        for (size_t k = 0; k < pids.size(); ++k) {
            runs.push_back(folders[k]->Finish(pids[k], "game.win"));
            // The debugging loop runs only while the debugger's server is open.
            if (loop.debugging) {
                EXPECT_NE(runs.back().log.find("Debugger: listening on port"), std::string::npos) << runs.back().log;
            }
        }
    }
    return runs;
}

// --- array indexes outside the range -------------------------------------------------------

// A game whose probe's create event runs the code, then the room's creation code says "end".
games::SampleGame ProbeGame(const std::string& code) {
    games::SampleGame g = GameWithSay("ksc indexes");
    games::GameBuilder& b = g.game;
    const int32_t probe = b.Object("obj_probe");
    b.Event(probe, 0, 0, games::Ksc(code));
    b.Room("rm_indexes", {{0, 0, probe}}, games::Ksc(R"(say("end", 0))"));
    return g;
}

// The same in a game of the object model.
games::SampleGame ModelProbeGame(const std::string& name, const std::string& code) {
    games::SampleGame g = ModelGameWithSay(name);
    const int32_t probe = g.game.Object("obj_probe");
    g.game.Event(probe, 0, 0, games::Ksc(code));
    g.game.Room("rm_model", {{0, 0, probe}}, games::Ksc(R"(say("end", 0))"));
    return g;
}

// Where the array lives: its making, and how an element at index K is named.
struct ArrayPlace {
    const char* name;
    const char* make;
    const char* element;  // K stands for the index
};
const ArrayPlace kArrayPlaces[] = {
    {"a local", "var a; a[0] = 10; a[1] = 20", "a[K]"},
    {"an instance variable", "sa[0] = 10; sa[1] = 20", "sa[K]"},
    {"a 2-D array's column", "var a; a[0, 0] = 10; a[0, 1] = 20", "a[0, K]"},
};

std::string Replaced(std::string text, const std::string& index) {
    return text.replace(text.find('K'), 1, index);
}

// Indexes that are negative or outside the 32-bit range, computed every way the code can: int32
// constants, reals converted, and an int64.
const char* const kRefusedIndexes[] = {"-1", "-2147483648", "2147483648", "1e10", "10000000000 * 1000", "z - 1"};

TEST(KscBothLoops, AnIndexNegativeOrOutsideThe32BitRangeIsRefusedAsOutOfRange) {
    struct Case {
        std::string what;
        games::SampleGame game;
        const char* report;
    };
    std::vector<Case> cases;
    const auto add = [&](const std::string& what, const std::string& code, const char* report) {
        cases.push_back({what, ProbeGame("var z = 0\n" + code), report});
    };
    for (const ArrayPlace& place : kArrayPlaces) {
        for (const char* index : kRefusedIndexes) {
            const std::string element = Replaced(place.element, index);
            add(std::string(place.name) + " read at " + index,
                std::string(place.make) + "\nsay(\"read\", " + element + ")", "Push :: Execution Error - Variable Index [");
            add(std::string(place.name) + " store at " + index,
                std::string(place.make) + "\n" + element + " = 99\nsay(\"stored\", 0)",
                "Pop :: Execution Error - Variable Index [");
        }
    }
    // Rows: one before the first, the one whose packed index is the word for "no index"
    // (67108 * 32000 + 27648 = 2^31), and the row whose packed index passes 2^32 and would wrap in
    // 32 bits onto a real element (134218 * 32000 = 2^32 + 8704, where a[0, 8704] lives).
    for (const char* element : {"a[-1, 0]", "a[67108, 27648]", "a[row, column]", "a[0, far]", "a[0, past]",
                                "a[134218, 0]", "a[wrap, 0]", "a[wrap, wrapColumn]"}) {
        // Through locals too: the row and column packed to 2^31, and columns of 1e10 and 2^31.
        const std::string make =
            "var a; a[0, 0] = 10; a[0, 8704] = 30\nvar row = 67108, column = 27648, far = 1e10, past = 2147483648\n"
            "var wrap = 134218, wrapColumn = 0\n";
        add(std::string("a 2-D read at ") + element, make + "say(\"read\", " + element + ")",
            "Push :: Execution Error - Variable Index [");
        add(std::string("a 2-D store at ") + element, make + element + " = 99\nsay(\"stored\", 0)",
            "Pop :: Execution Error - Variable Index [");
    }
    // An int64 index on the stack, 2^32 (its low 32 bits 0) and 2^31, read and stored through
    // self's array.
    for (const char* big : {"4294967296", "2147483648"}) {
        games::SampleGame g = ProbeGame("sa[0] = 10; sa[1] = 20\nsay(\"read\", int64_read())");
        g.game.Script("int64_read", "    push.3 " + std::string(big) + "\n    conv.l.i\n    push.v $sa[]$ [-1]\n    ret.v\n");
        cases.push_back({std::string("an int64 read at ") + big, g, "Push :: Execution Error - Variable Index ["});
        games::SampleGame s = ProbeGame("sa[0] = 10; sa[1] = 20\nint64_store()\nsay(\"stored\", 0)");
        s.game.Script("int64_store",
                      "    push.i.e 99\n    conv.i.v\n    push.3 " + std::string(big) + "\n    conv.l.i\n    pop.v.v $sa[]$ [-1]\n");
        cases.push_back({std::string("an int64 store at ") + big, s, "Pop :: Execution Error - Variable Index ["});
    }
    std::vector<games::SampleGame> played;
    for (const Case& c : cases) played.push_back(c.game);
    for (const Loop& loop : kLoops) {
        const std::vector<games::Played> runs = PlayAll(played, loop);
        for (size_t k = 0; k < cases.size(); ++k) {
            SCOPED_TRACE(cases[k].what + " in " + loop.name);
            EXPECT_NE(runs[k].exitCode, 0);
            EXPECT_TRUE(games::GameLines(runs[k].log).empty()) << runs[k].log;
            EXPECT_NE(runs[k].log.find(cases[k].report), std::string::npos) << runs[k].log;
            EXPECT_NE(runs[k].log.find("out of range ["), std::string::npos) << runs[k].log;
        }
    }
}

// NaN and the infinities convert to the index 0: read gives element 0, a store replaces it.
TEST(KscBothLoops, NaNAndTheInfinitiesIndexElementZero) {
    std::vector<games::SampleGame> played;
    std::vector<std::vector<std::string>> expected;
    for (const ArrayPlace& place : kArrayPlaces) {
        std::string code = std::string(place.make) + "\nvar z = 0\n";
        std::vector<std::string> lines;
        for (const char* index : {"z / z", "1 / z", "-1 / z"}) {
            const std::string element = Replaced(place.element, index);
            code += "say(\"read\", " + element + ")\n" + element + " = 99\n" + "say(\"stored\", " +
                    Replaced(place.element, "0") + " + " + Replaced(place.element, "1") + " * 1000)\n" +
                    Replaced(place.element, "0") + " = 10\n";
            lines.insert(lines.end(), {"read 10", "stored 20099"});
        }
        played.push_back(ProbeGame(code));
        lines.push_back("end 0");
        expected.push_back(lines);
    }
    for (const Loop& loop : kLoops) {
        const std::vector<games::Played> runs = PlayAll(played, loop);
        for (size_t k = 0; k < played.size(); ++k) {
            SCOPED_TRACE(std::string(kArrayPlaces[k].name) + " in " + loop.name);
            EXPECT_EQ(runs[k].exitCode, 0) << runs[k].log;
            EXPECT_EQ(games::GameLines(runs[k].log), expected[k]) << runs[k].log;
        }
    }
}

// --- texts appended to -----------------------------------------------------------------------

// Plays each game through both loops and checks its lines.
void ExpectLines(const std::vector<games::SampleGame>& played) {
    for (const Loop& loop : kLoops) {
        const std::vector<games::Played> runs = PlayAll(played, loop);
        for (size_t k = 0; k < played.size(); ++k) {
            SCOPED_TRACE(std::string(loop.name));
            EXPECT_EQ(runs[k].exitCode, 0) << runs[k].log;
            EXPECT_EQ(games::GameLines(runs[k].log), played[k].expected) << runs[k].log;
        }
    }
}

// A text appended to (s += t) while another variable, an array, a list, a map (as a value and
// as a key), an instance variable or a struct holds the same text: each holder keeps the text
// it had. A text only its variable holds, built a character at a time, has every character.
TEST(KscBothLoops, ATextAppendedToLeavesWhatElseHoldsItAsItWas) {
    games::SampleGame plain = ProbeGame(R"(
        var s = "ab"
        var t = s
        s += "c"
        say("variable", t + " " + s)
        var arr
        arr[0] = s
        s += "d"
        say("array", arr[0] + " " + s)
        var l = ds_list_create()
        ds_list_add(l, s)
        s += "e"
        say("list", ds_list_find_value(l, 0) + " " + s)
        var m = ds_map_create()
        ds_map_add(m, "k", s)
        ds_map_add(m, s, 1)
        s += "f"
        say("map", ds_map_find_value(m, "k") + " " + string(ds_map_find_value(m, "abcde")) + " "
            + string(ds_map_exists(m, s)) + " " + s)
        sv = s
        s += "g"
        say("instance", sv + " " + s)
        var u = sv
        sv += "h"
        say("self", u + " " + sv)
        sv += "i"
        say("self alone", sv)
        s += s
        say("itself", s)
        var b = "", half = ""
        for (var i = 0; i < 1000; i++) { b += chr(65 + i mod 26); if (i == 499) half = b }
        say("built", string(string_length(half)) + " " + string(string_length(b)) + " " + string_copy(half, 498, 3)
            + " " + string_copy(b, 1, 3) + string_copy(b, 998, 3))
    )");
    plain.expected = {"variable ab abc",
                      "array abc abcd",
                      "list abcd abcde",
                      "map abcde 1 0 abcdef",
                      "instance abcdef abcdefg",
                      "self abcdef abcdefh",
                      "self alone abcdefhi",
                      "itself abcdefgabcdefg",
                      // characters 498 to 500 are i = 497 to 499: 497 mod 26 = 3, "D"; 997 mod 26 = 9, "J"
                      "built 500 1000 DEF ABCJKL",
                      "end 0"};
    // The object model's "+".
    games::SampleGame model = ModelProbeGame("ksc model appends", R"(
        var s = "ab"
        var st = {v: s}
        s += "c"
        say("struct", st.v + " " + s)
        var t = s
        s += "d"
        say("variable", t + " " + s)
        var arr = [s]
        s += "e"
        say("array", arr[0] + " " + s)
        st.v += "z"
        say("property", st.v + " " + s)
    )");
    model.expected = {"struct ab abc", "variable abc abcd", "array abcd abcde", "property abz abcde", "end 0"};
    ExpectLines({plain, model});
}

// --- numbers as texts, texts joined ------------------------------------------------------------

// string() of numbers of every kind, joined to texts as games write them: a whole real, an
// int32 or an int64 as its digits (-0 as 0), a real with a fraction with two decimals (a tie to
// the even digit), NaN as "NaN", the infinities as "inf", a real past the 64-bit integers with
// two decimals. A join of texts of which one was only just made (a constant, a built-in's
// result, an earlier join) leaves every other holder of the other text as it was.
TEST(KscBothLoops, NumbersTurnedIntoTextsJoinToTexts) {
    games::SampleGame plain = ProbeGame(R"(
        say("whole", string(3) + "|" + string(-7) + "|" + string(0) + "|" + string(-0.5 * 0) + "|" + string(2.5 * 2))
        say("fractions", string(1.5) + "|" + string(-0.004) + "|" + string(0.125) + "|" + string(2.675) + "|"
            + string(1e15 + 0.5))
        var z = 0
        say("special", string(z / z) + "|" + string(1 / z) + "|" + string(-1 / z))
        say("large", string(power(2, 53)) + "|" + string(-power(2, 63)) + "|" + string(power(2, 63)) + "|"
            + string(1e20))
        say("kinds", string(int64(-5)) + "|" + string(int64(123456789012)) + "|" + string(true) + "|"
            + string(false) + "|" + string("txt"))
        var s = "x"
        var t = s + string(1)
        var u = string(2) + s
        var arr
        arr[0] = t
        var v = arr[0] + string(3)
        var w = "p" + "q" + string(4) + ":" + string(5.5) + ""
        var e = "" + string(6)
        var f = string(7) + ""
        say("joins", s + " " + t + " " + u + " " + arr[0] + " " + v + " " + w + " " + e + f)
        var h = string(8)
        var j = h + "!"
        var q = "?" + h
        say("held", h + " " + j + " " + q)
        var m = ds_map_create(), k = "", first = ""
        for (var n = 0; n < 1000; n++) {
            k = "c" + string(n mod 10)
            if (n == 0) first = k
            if (ds_map_exists(m, k)) ds_map_set(m, k, ds_map_find_value(m, k) + 1) else ds_map_set(m, k, 1)
        }
        say("keys", first + " " + k + " " + string(ds_map_find_value(m, "c" + "7")) + " " + string(ds_map_size(m)))
        var total = 0, last = ""
        for (var i = 0; i < 300; i++) {
            last = "Item" + string(i) + ":" + string(i mod 7)
            total += string_length(last)
        }
        say("items", last + " " + string(total))
    )");
    plain.expected = {"whole 3|-7|0|0|5",
                      "fractions 1.50|-0.00|0.12|2.67|1000000000000000.50",
                      "special NaN|inf|-inf",
                      "large 9007199254740992|-9223372036854775808|9223372036854775808.00|100000000000000000000.00",
                      "kinds -5|123456789012|1|0|txt",
                      "joins x x1 2x x1 x13 pq4:5.50 67",
                      "held 8 8! ?8",
                      // ten keys, each counted 100 times; the last key made is n = 999's
                      "keys c0 c9 100 10",
                      // 300 texts of "Item", ":" and one digit, and the digits of 0 to 299: 10 of
                      // one digit, 90 of two, 200 of three
                      "items Item299:5 2590",
                      "end 0"};
    // The object model's "+" gives a number joined to a text the object model's text of it, the
    // shortest that reads back as the number.
    games::SampleGame model = ModelProbeGame("ksc model joins", R"(
        var s = "x"
        var t = s + string(1)
        var u = string(2) + s
        var st = {v: t}
        var w = st.v + string(3) + ":" + 2.5 + ":" + 4 + ":" + (-0.004)
        say("joins", s + " " + t + " " + u + " " + st.v + " " + w)
    )");
    model.expected = {"joins x x1 2x x1 x13:2.5:4:-0.004", "end 0"};
    ExpectLines({plain, model});
}

// A text read from a local, an element of a local's or self's array, or an instance variable,
// and stored into a local, is a copy: each keeps its text when the other changes, and a local's
// text it replaces goes without touching what else holds it.
TEST(KscBothLoops, TextsReadFromVariablesAndElementsAreCopies) {
    games::SampleGame g = ProbeGame(R"(
        var arr
        arr[0] = "a" + "b"
        arr[1] = "c" + "d"
        var k = arr[0]
        arr[0] = "x"
        say("element", k + " " + arr[0])
        k = arr[1]
        say("again", k + " " + arr[1])
        sa[0] = "e" + "f"
        var j = sa[0]
        sa[0] = 1
        say("self element", j + " " + string(sa[0]))
        sv = "g" + "h"
        var v = sv
        sv = "i"
        say("instance", v + sv)
        var w = v
        v = "z"
        say("local", w + v)
        var n = 0, last = ""
        for (var i = 0; i < 1000; i++) { last = arr[i mod 2]; n += string_length(last) }
        say("loop", last + " " + string(n) + " " + arr[0] + arr[1])
    )");
    // The loop reads "x" (1 character) and "cd" (2) 500 times each and ends on arr[1].
    g.expected = {"element ab x", "again cd cd", "self element ef 1", "instance ghi", "local ghz", "loop cd 1500 xcd",
                  "end 0"};
    ExpectLines({g});
}

// --- map keys ------------------------------------------------------------------------------

// Text keys of a map: equal texts made apart find one entry; a key's variable changed after it
// was stored leaves the map's key as it was; a text grown in place finds by its new text; keys
// removed and added again; a few keys and hundreds (past the buckets the map lists, into its
// pages), some removed.
TEST(KscBothLoops, MapTextKeysFindTheirEntriesByTheirText) {
    games::SampleGame g = ProbeGame(R"(
        var m = ds_map_create()
        var a = "ke" + "y"
        var b = string_copy("akey", 2, 3)
        ds_map_add(m, a, 1)
        say("apart", string(ds_map_find_value(m, b)) + " " + string(ds_map_exists(m, "key")) + " " + string(ds_map_size(m)))
        ds_map_replace(m, b, 2)
        say("replaced", string(ds_map_find_value(m, a)) + " " + string(ds_map_size(m)))
        var k = "ab"
        ds_map_add(m, k, 3)
        k += "c"
        say("changed", string(ds_map_exists(m, "ab")) + " " + string(ds_map_exists(m, k)) + " " + string(ds_map_find_value(m, "ab")))
        ds_map_add(m, k, 4)
        var t = ""
        t += "ab"
        say("grown", string(ds_map_find_value(m, t)))
        t += "c"
        say("grown", string(ds_map_find_value(m, t)))
        ds_map_delete(m, a)
        say("removed", string(ds_map_exists(m, b)) + " " + string(ds_map_size(m)))
        ds_map_add(m, b, 5)
        say("added again", string(ds_map_find_value(m, "key")) + " " + string(ds_map_size(m)))
        var small = ds_map_create()
        ds_map_add(small, "x", 1)
        ds_map_add(small, "y", 2)
        ds_map_add(small, "z", 3)
        ds_map_delete(small, "y")
        say("small", string(ds_map_find_value(small, "x")) + string(ds_map_exists(small, "y"))
            + string(ds_map_find_value(small, "z")) + " " + string(ds_map_size(small)))
        ds_map_add(small, "y", 4)
        say("small again", string(ds_map_find_value(small, "y")) + " " + string(ds_map_size(small)))
        var keys
        for (var i = 0; i < 300; i++) { keys[i] = "k" + string(i); ds_map_add(m, keys[i], i) }
        var sum = 0
        for (var i = 0; i < 300; i++) sum += ds_map_find_value(m, "k" + string(i))
        say("many", string(sum) + " " + string(ds_map_size(m)))
        for (var i = 0; i < 300; i += 2) ds_map_delete(m, keys[i])
        var found = 0
        sum = 0
        for (var i = 0; i < 300; i++) if (ds_map_exists(m, "k" + string(i))) { found += 1; sum += ds_map_find_value(m, keys[i]) }
        say("halved", string(found) + " " + string(sum) + " " + string(ds_map_size(m)))
    )");
    g.expected = {"apart 1 1 1", "replaced 2 1", "changed 1 0 3", "grown 3", "grown 4", "removed 0 2", "added again 5 3",
                  "small 103 2", "small again 4 3",
                  // 0 + 1 + ... + 299; the odd ones, 1 + 3 + ... + 299 = 150 * 150
                  "many 44850 303", "halved 150 22500 153", "end 0"};
    ExpectLines({g});
}

// A text key looked up again and again by the very text the map keeps: while a local, an array
// and the map hold it, and after the local and the element let it go; removed and added again
// each time round; replaced in the map by an equal text made apart, the first let go, and new
// texts made after it; in a map destroyed, whose index the next map takes; cleared and copied.
TEST(KscBothLoops, MapTextKeysFoundAgainByTheSameTextStayExact) {
    games::SampleGame g = ProbeGame(R"(
        var m = ds_map_create()
        var key = "k" + string(7)
        var keys
        keys[0] = key
        ds_map_add(m, key, 1)
        var s = 0
        for (var i = 0; i < 5; i++) { ds_map_replace(m, key, ds_map_find_value(m, key) + 1); s += ds_map_find_value(m, keys[0]) }
        say("held", string(s) + " " + string(ds_map_find_value(m, "k7")))
        key += "x"
        keys[0] = "other"
        say("let go", string(ds_map_exists(m, "k7")) + " " + string(ds_map_exists(m, key)) + " " + string(ds_map_find_value(m, "k7")))
        var r = "r" + "1"
        var t = 0
        for (var i = 0; i < 4; i++) { ds_map_add(m, r, i * 10); t += ds_map_find_value(m, r); ds_map_delete(m, r); t += ds_map_exists(m, r) }
        say("again", string(t) + " " + string(ds_map_size(m)))
        var p = "p" + "q"
        ds_map_add(m, p, 1)
        s = ds_map_find_value(m, p)
        ds_map_set(m, string_copy("xpq", 2, 2), 2)
        p = 0
        var absent = 0
        for (var i = 0; i < 50; i++) absent += ds_map_exists(m, "z" + string(i))
        say("set", string(s) + " " + string(ds_map_find_value(m, "pq")) + " " + string(absent) + " " + string(ds_map_size(m)))
        var d = ds_map_create()
        var dk = "d" + "k"
        ds_map_add(d, dk, 5)
        var before = ds_map_find_value(d, dk)
        ds_map_destroy(d)
        var e = ds_map_create()
        say("reused", string(before) + " " + string(e - d) + " " + string(ds_map_exists(e, dk)) + " " + string(ds_map_size(e)))
        ds_map_add(e, dk, 6)
        say("reused", string(ds_map_find_value(e, dk)))
        var c = "c" + "1"
        ds_map_add(m, c, 3)
        var f = ds_map_find_value(m, c)
        ds_map_clear(m)
        var f2 = ds_map_exists(m, c)
        ds_map_add(m, c, 4)
        var m2 = ds_map_create()
        ds_map_copy(m2, m)
        ds_map_clear(m)
        say("cleared", string(f) + string(f2) + string(ds_map_find_value(m2, c)) + string(ds_map_exists(m, c)))
    )");
    // held: the value goes 2, 3, 4, 5, 6 and each is added: 20. again: 0 + 10 + 20 + 30, each
    // gone after its removal; "k7" alone is left. set: "pq" holds 2 under the new text; none
    // of the z texts is a key; "k7" and "pq".
    g.expected = {"held 20 6",  "let go 1 0 6",  "again 60 1", "set 1 2 0 2",
                  "reused 5 0 0 0", "reused 6", "cleared 3040", "end 0"};
    ExpectLines({g});
}

// --- an element added to in place ----------------------------------------------------------

// `a[i] = a[i] + c` and `g[i, j] = g[i, j] - c` on arrays locals hold, the indexes locals: reals,
// fractions, truth values and NaN as indexes; elements holding a bool and an int64; an array
// another local shares (its owner writes in place, which the other sees; the other takes a copy
// of its own first); and a store into another array, which grows.
TEST(KscBothLoops, AnElementAddedToInPlaceGivesWhatItsInstructionsGive) {
    games::SampleGame g = ProbeGame(R"(
        var a, i, j
        for (i = 0; i < 4; i++) a[i] = i
        for (i = 0; i < 4; i++) a[i] = a[i] + 10
        for (i = 1; i < 4; i += 2) a[i] = a[i] - 0.25
        say("row", string(a[0]) + " " + string(a[1]) + " " + string(a[2]) + " " + string(a[3]))
        var g
        for (i = 0; i < 3; i++) for (j = 0; j < 2; j++) g[i, j] = i * 10 + j
        var t = 1 > 0, f = 1.9
        g[t, f] = g[t, f] + 100
        for (i = 0; i < 3; i++) for (j = 0; j < 2; j++) g[i, j] = g[i, j] - 1
        say("grid", string(g[0, 0]) + " " + string(g[0, 1]) + " " + string(g[1, 0]) + " " + string(g[1, 1]) + " "
            + string(g[2, 0]) + " " + string(g[2, 1]))
        var k = 0, m = 1
        var b = a
        a[k] = a[k] + 1
        b[m] = b[m] + 1
        a[m] = a[m] + 2
        say("shared", string(a[0]) + " " + string(b[0]) + " " + string(a[1]) + " " + string(b[1]))
        var e
        e[0] = true
        e[1] = int64(5)
        e[k] = e[k] + 1
        e[m] = e[m] - 1
        var z = 0
        var nan = z / z
        e[nan] = e[nan] + 5
        g[t, nan] = g[t, nan] + 1000
        say("kinds", string(e[0]) + " " + string(e[1]) + " " + string(g[1, 0]))
        var h
        for (i = 0; i < 2; i++) for (j = 0; j < 2; j++) h[i, j] = g[i, j] + 1
        say("other", string(h[1, 1]) + " " + string(g[1, 1]) + " " + string(array_height_2d(h)))
    )");
    g.expected = {"row 10 10.75 12 12.75",
                  // 10 i + j, [1, 1] 100 more, then each one less
                  "grid -1 0 9 110 19 20",
                  // a owns the array b shares: b sees a's first write; b's write takes a copy first
                  "shared 11 11 12.75 11.75",
                  // true + 1, int64 5 - 1, then element 0 (NaN) 5 more; g[1, 0] 1000 more
                  "kinds 7 4 1009",
                  "other 111 110 2",
                  "end 0"};
    ExpectLines({g});
}

// The same updates where the element's read fails: the report of the read, and no store.
TEST(KscBothLoops, AnElementAddedToOutsideTheArrayReportsItsRead) {
    struct Case {
        const char* what;
        const char* code;
        bool outOfRange;  // else not an array
    };
    const Case kCases[] = {
        {"a negative index", "var a; a[0] = 1; var i = -1; a[i] = a[i] + 1", true},
        {"an index past the end", "var a; a[0] = 1; var i = 1; a[i] = a[i] + 1", true},
        {"an index past 2^31", "var a; a[0] = 1; var i = 2147483648; a[i] = a[i] + 1", true},
        {"a negative row", "var g; g[0, 0] = 1; var i = -1, j = 0; g[i, j] = g[i, j] + 1", true},
        {"a negative column", "var g; g[0, 0] = 1; var i = 0, j = -1; g[i, j] = g[i, j] + 1", true},
        {"a row past the last", "var g; g[0, 0] = 1; var i = 1, j = 0; g[i, j] = g[i, j] + 1", true},
        {"a column past the row", "var g; g[0, 0] = 1; var i = 0, j = 1; g[i, j] = g[i, j] + 1", true},
        // 67108 * 32000 + 27648 = 2^31; 134218 * 32000 = 2^32 + 8704, where g[0, 8704] lives
        {"the packed word for no index", "var g; g[0, 0] = 1; var i = 67108, j = 27648; g[i, j] = g[i, j] + 1",
         true},
        {"a packed index past 2^32", "var g; g[0, 8704] = 1; var i = 134218, j = 0; g[i, j] = g[i, j] + 1",
         true},
        {"a real", "var a = 5; var i = 0; a[i] = a[i] + 1", false},
        {"a text", "var g = \"ab\"; var i = 0, j = 0; g[i, j] = g[i, j] + 1", false},
    };
    std::vector<games::SampleGame> played;
    for (const Case& c : kCases) played.push_back(ProbeGame(std::string(c.code) + "\nsay(\"stored\", 0)"));
    for (const Loop& loop : kLoops) {
        const std::vector<games::Played> runs = PlayAll(played, loop);
        for (size_t k = 0; k < played.size(); ++k) {
            SCOPED_TRACE(std::string(kCases[k].what) + " in " + loop.name);
            EXPECT_NE(runs[k].exitCode, 0);
            EXPECT_TRUE(games::GameLines(runs[k].log).empty()) << runs[k].log;
            if (kCases[k].outOfRange) {
                EXPECT_NE(runs[k].log.find("Push :: Execution Error - Variable Index ["), std::string::npos) << runs[k].log;
                EXPECT_NE(runs[k].log.find("out of range ["), std::string::npos) << runs[k].log;
            } else {
                EXPECT_NE(runs[k].log.find("trying to index a variable which is not an array"), std::string::npos)
                    << runs[k].log;
            }
        }
    }
}

// --- instance variables through ids ----------------------------------------------------------

// Plays each game through both loops: each stops with an error before it says anything, its
// log holding the report given for it (`what` names the case).
struct StoppingCase {
    std::string what;
    games::SampleGame game;
    std::string report;
};
void ExpectStopsWithReport(const std::vector<StoppingCase>& cases) {
    std::vector<games::SampleGame> played;
    for (const StoppingCase& c : cases) played.push_back(c.game);
    for (const Loop& loop : kLoops) {
        const std::vector<games::Played> runs = PlayAll(played, loop);
        for (size_t k = 0; k < played.size(); ++k) {
            SCOPED_TRACE(cases[k].what + " in " + loop.name);
            EXPECT_NE(runs[k].exitCode, 0);
            EXPECT_TRUE(games::GameLines(runs[k].log).empty()) << runs[k].log;
            EXPECT_NE(runs[k].log.find(cases[k].report), std::string::npos) << runs[k].log;
        }
    }
}

// A game whose probe's create event runs the code, with obj_enemy, whose create event sets hp to
// 100; the room's creation code says "end".
games::SampleGame EnemiesGame(const std::string& code) {
    games::SampleGame g = ProbeGame(code);
    games::GameBuilder& b = g.game;
    b.Event(b.Object("obj_enemy"), 0, 0, games::Ksc("hp = 100"));
    return g;
}

// `e.hp = e.hp - c` and `e.hp -= c` (and "+") with e a local holding an instance's id: ids of
// instances made in turn, an id with a fraction and one held as an int64; a deactivated
// instance; an instance destroyed inside the loop and its place in the array taken by a new
// one; 700 instances; and an id that is an object, whose first instance is read and every
// instance stored to.
TEST(KscBothLoops, InstanceVariablesThroughIdsGiveWhatTheirInstructionsGive) {
    games::SampleGame g = EnemiesGame(R"(
        var ids, i, n, e, s
        for (i = 0; i < 5; i++) ids[i] = instance_create(0, 0, obj_enemy)
        for (n = 0; n < 50; n++) { e = ids[n mod 5]; e.hp = e.hp - 1 }
        for (n = 0; n < 20; n++) { e = ids[n mod 5]; e.hp -= 2; e.hp += 0.5 }
        e = ids[1] + 0.75
        e.hp = e.hp - 4
        e = int64(ids[2])
        e.hp = e.hp + 10
        e.hp -= 1
        s = ""
        for (i = 0; i < 5; i++) { e = ids[i]; s += string(e.hp) + " " }
        say("ids", s)
        var old = ids[4]
        for (n = 0; n < 10; n++) {
            e = ids[n mod 5]
            e.hp = e.hp - 1
            if (n == 4) { with (e) instance_destroy(); ids[4] = instance_create(0, 0, obj_enemy) }
        }
        s = ""
        for (i = 0; i < 5; i++) { e = ids[i]; s += string(e.hp) + " " }
        say("replaced", s + string(instance_exists(old)))
        var many, total = 0
        for (i = 0; i < 700; i++) many[i] = instance_create(0, 0, obj_enemy)
        for (n = 0; n < 2100; n++) { e = many[n mod 700]; e.hp = e.hp - 1 }
        for (i = 0; i < 700; i++) { e = many[i]; total += e.hp }
        say("many", total)
        hp = 100
        with (all) hp = 50
        e = obj_enemy
        e.hp = e.hp - 1
        e.hp -= 2
        var first = ids[0], last = many[699]
        say("object", string(first.hp) + " " + string(last.hp) + " " + string(hp))
        instance_deactivate_object(obj_enemy)
        e = ids[3]
        e.hp = e.hp - 1
        e.hp -= 1
        var hidden = instance_exists(e), seen = e.hp
        instance_activate_object(obj_enemy)
        say("deactivated", string(hidden) + " " + string(seen))
    )");
    g.expected = {// 10 times 1 less each, then 4 times 1.5 less: 84; ids[1] 4 less, ids[2] 9 more
                  "ids 84 80 93 84 84 ",
                  // each 1 less, ids[4] destroyed after its turn and made anew (100), then 1 less again
                  "replaced 82 78 91 82 99 0",
                  // 700 instances, each 3 less
                  "many 67900",
                  // every enemy from the first one's 50; the probe keeps its own
                  "object 47 47 50",
                  // found by its id while deactivated, though it exists for nothing else
                  "deactivated 0 45",
                  "end 0"};
    ExpectLines({g});
}

// The same updates where the read or the store fails: an unset variable, a destroyed instance's id
// and noone read as unset; a store alone into a destroyed instance finds none; all instances
// (-3) are read from, but a store through them as a scope on the stack names an invalid object.
// Nothing after runs.
TEST(KscBothLoops, InstanceVariablesThroughIdsThatFailStopTheGameWithTheirReport) {
    struct Case {
        const char* what;
        const char* code;
        const char* report;
    };
    const char* const kUnset = "not set before reading it.";
    const Case kCases[] = {
        {"an unset variable", "var e = instance_create(0, 0, obj_enemy)\ne.mana = e.mana - 1", "Variable obj_enemy.mana("},
        {"an unset variable stored to", "var e = instance_create(0, 0, obj_enemy)\ne.mana -= 1", "Variable obj_enemy.mana("},
        {"a destroyed instance",
         "var e = instance_create(0, 0, obj_enemy)\nwith (e) instance_destroy()\ne.hp = e.hp - 1", kUnset},
        {"a destroyed instance stored to",
         "var e = instance_create(0, 0, obj_enemy)\nwith (e) instance_destroy()\ne.hp -= 1", kUnset},
        {"noone", "var e = noone\ne.hp = e.hp - 1", kUnset},
        {"noone stored to", "var e = noone\ne.hp += 1", kUnset},
        {"all", "hp = 1\ninstance_create(0, 0, obj_enemy)\nvar e = all\ne.hp = e.hp - 1",
         "Pop :: Execution Error - Variable references invalid object (-3)"},
        {"all stored to", "hp = 1\ninstance_create(0, 0, obj_enemy)\nvar e = all\ne.hp -= 1",
         "Pop :: Execution Error - Variable references invalid object (-3)"},
        {"a store alone into a destroyed instance",
         "var e = instance_create(0, 0, obj_enemy)\nwith (e) instance_destroy()\ne.hp = 5",
         "Unable to find any instance for object index '"},
    };
    std::vector<StoppingCase> cases;
    for (const Case& c : kCases)
        cases.push_back({c.what, EnemiesGame(std::string(c.code) + "\nsay(\"stored\", 0)"), c.report});
    ExpectStopsWithReport(cases);
}

// "mod": the remainder with the dividend's sign, of locals by constants and by locals; negative
// and fractional operands, operands past 2^31 and 2^53; and divisors that are zero or smaller
// than 1e-10, which are reported.
TEST(KscBothLoops, ModGivesTheRemainderWithTheDividendsSign) {
    games::SampleGame g = ProbeGame(R"(
        var a = -7, b = 3, nb = -3, c = 7.5, nc = -7.5, two = 2, tf = 2.5
        say("negative", string(a mod 3) + " " + string(a mod b) + " " + string(7 mod nb) + " " + string(a mod nb))
        say("fraction", string(c mod 2) + " " + string(nc mod two) + " " + string(7 mod tf) + " " + string(c mod tf))
        var d = 2147483653, nd = -2147483653, least = -2147483648, m = -1, ten = 10, w = 5e9, tw = 3e9
        var above = 2147483647.5, below = -2147483648.5
        say("past 2^31", string(d mod 10) + " " + string(nd mod ten) + " " + string((least mod m) + 5) + " "
            + string(ten mod tw) + " " + string((w mod tw) / 1e9) + " " + string(above mod 2) + " " + string(below mod two))
        var h = 9007199254740994, big = 1e20, nbig = -1e20
        say("past 2^53", string(h mod 10) + " " + string(big mod 7) + " " + string(nbig mod 7) + " " + string(5 mod big))
    )");
    g.expected = {"negative -1 -1 1 -1",
                  // a real not whole is written with two decimals; 7.5 = 3 * 2 + 1.5; 7 = 2 * 2.5 + 2
                  "fraction 1.50 -1.50 2 0",
                  // 2147483653 = 214748365 * 10 + 3; 5e9 = 3e9 + 2e9
                  "past 2^31 3 -3 5 10 2 1.50 -0.50",
                  // 10^20 = 7k + 2, as 10 = 3 (mod 7) and 3^20 = 3^18 * 9 = 2 (mod 7)
                  "past 2^53 4 2 -2 5",
                  "end 0"};
    ExpectLines({g});
    std::vector<StoppingCase> cases;
    for (const char* division : {"a mod z", "a mod 0", "a mod 1e-11", "a mod small", "3e9 mod z"})
        cases.push_back({division,
                         ProbeGame("var a = 7, z = 0, small = -1e-11\nsay(\"remainder\", " + std::string(division) + ")"),
                         "DoMod :: Divide by zero"});
    ExpectStopsWithReport(cases);
}

// --- built-in calls ------------------------------------------------------------------------

// A game whose probe's create event runs the code, with obj_child, whose create event runs
// `childCode`, and the script scr_twice; the room's creation code says "end".
games::SampleGame CallsGame(const std::string& code, const std::string& childCode) {
    games::SampleGame g = GameWithSay("ksc built-in calls");
    games::GameBuilder& b = g.game;
    b.Script("scr_twice", games::Ksc("return argument0 * 2"));
    const int32_t child = b.Object("obj_child");
    b.Event(child, 0, 0, games::Ksc(childCode));
    const int32_t probe = b.Object("obj_probe");
    b.Event(probe, 0, 0, games::Ksc(code));
    b.Room("rm_calls", {{0, 0, probe}}, games::Ksc(R"(say("end", 0))"));
    return g;
}

// Built-ins called with no arguments and with many, with texts made in place or held by locals
// among them; texts they return, each a text of its own; calls in the arguments of calls;
// built-ins that run an event (and the scripts and built-ins in it) or a with block's body; and
// texts thrown (a throw is a built-in's call that raises), made for the throw or held by a
// local, each let go once caught (the sanitizers' leak check sees any that is not).
TEST(KscBothLoops, BuiltInsTakeTheirArgumentsAndGiveTheirResults) {
    games::SampleGame g = CallsGame(R"(
        say("none", string(instance_number(obj_probe)) + string(instance_number(obj_probe) + instance_number(obj_child)))
        say("many", string(max(3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4)) + " "
            + string(min(3, 1, 4, 1, 5, 9, 2, 6, -5, 3)))
        var s = "ab" + "c", t = "d"
        var l = ds_list_create()
        ds_list_add(l, s, t, s + t, "e" + "f", string_upper(s), t, 1, s)
        var all = ""
        for (var i = 0; i < ds_list_size(l); i++) all += string(ds_list_find_value(l, i)) + ","
        say("list", all + " " + s + t)
        var u = string(s), v = string_upper(s), w = string_copy(s, 2, 2)
        s += "x"
        say("returned", u + " " + v + " " + w + " " + s)
        say("nested", string(string_length(string_upper(string_copy("abcdef", 2, 3)))) + " "
            + string_repeat(string_copy("xyz", 2, 1), 3))
        var before = "k" + "l"
        var made = instance_create(5, 0, obj_child)
        say("event", before + " " + global.seen + " " + string(instance_number(obj_child)) + " " + string(made.x))
        with (obj_child) global.w = string_length(string_upper("abcd")) + x
        say("with", string(global.w) + " " + before)
        var held = "h" + "x", thrown = ""
        for (var j = 0; j < 3; j++) { try { throw "t" + string(j) } catch (e) { thrown += e } }
        try { throw held } catch (e) { thrown += " " + e }
        say("thrown", thrown + " " + held)
    )",
                                    R"(global.seen = string_upper("c" + "h") + string(script_execute(scr_twice, 4)))");
    g.expected = {"none 11",
                  "many 9 -5",
                  // s, t, s + t, "ef", "ABC", t, 1, s; then s and t as they were
                  "list abc,d,abcd,ef,ABC,d,1,abc, abcd",
                  "returned abc ABC bc abcx",
                  // "bcd" upper-cased has 3 characters; "y" three times
                  "nested 3 yyy",
                  "event kl CH8 1 5",
                  // 4 characters, and the child's x
                  "with 9 kl",
                  // each text thrown is the one caught; the local keeps its own
                  "thrown t0t1t2 hx hx",
                  "end 0"};
    ExpectLines({g});
}

// A built-in's error inside an event that another built-in runs: the report gives the message
// naming the built-in and its argument, the code it stands in (compiled without line tables),
// and the call stack from the innermost built-in out; nothing after it runs. Before it, texts
// thrown (a throw is a built-in's call that raises) and caught: texts made for the throw, and one
// a local still holds, which keeps its text; the call stack holds none of the throws after.
TEST(KscBothLoops, AnErrorInABuiltInNamesTheBuiltInsOnTheCallStack) {
    games::SampleGame g = CallsGame(R"(var held = "h" + "x", s = ""
for (var i = 0; i < 3; i++) { try { throw "t" + string(i) } catch (e) { s += e } }
try { throw held } catch (e) { s += " " + e }
say("probe", s + " " + held)
instance_create(0, 0, obj_child)
say("after", 0))",
                                    R"(var a
a[0] = 1
say("child", string_length(string_upper("ab")))
say("copy", string_copy("abc", a, 1)))");
    // The array is a value of kind 2.
    const std::string message = "string_copy argument 2 incorrect type (2) expecting a Number (ZUGI32)";
    const std::string stack = std::string(92, '-') + "\ncalled from - string_copy\ncalled from - instance_create\n";
    for (const Loop& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        const games::Played run = PlayAll({g}, loop)[0];
        EXPECT_EQ(run.exitCode, 1) << run.log;
        EXPECT_EQ(games::GameLines(run.log), (std::vector<std::string>{"probe t0t1t2 hx hx", "child 2"})) << run.log;
        EXPECT_NE(run.log.find(message + "\nat ksc_Object_obj_child_Create_0\n"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find(stack), std::string::npos) << run.log;
    }
}

// How many times the text occurs in the log.
size_t Occurrences(const std::string& log, const std::string& text) {
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
    return count;
}

// Map built-ins on handles that name no map: a destroyed map's, a list's past the maps, outside
// the table, and fractions, which ds_map_find_value rounds to the nearest and the others truncate;
// each reports "Data structure with index does not exist." with the built-in alone on the call
// stack, gives undefined (replace its 0) and the game goes on. A destroyed map's handle names
// the map made next in its slot; a list's handle that is also a map's names the map; a text
// that reads as a number is that number. An array as the handle is a wrong kind: its error ends
// the game.
TEST(KscBothLoops, MapBuiltInsOnHandlesNamingNoMapReportAndGoOn) {
    games::SampleGame g = ProbeGame(R"(
        var m = ds_map_create()
        var k = "k" + "1"
        ds_map_add(m, k, 5)
        var r = ds_map_find_value(m, k)
        say("live", string(r) + " " + string(ds_map_replace(m, k, 6)) + " " + string(ds_map_find_value(m, k)))
        ds_map_destroy(m)
        var f = ds_map_find_value(m, k)
        var rp = ds_map_replace(m, k, 7)
        var ex = ds_map_exists(m, k)
        var t = ""
        if (is_undefined(f)) t += "u"
        if (is_undefined(ex)) t += "u"
        say("destroyed", t + " " + string(rp))
        var n = ds_map_create()
        say("reused", string(n - m) + " " + string(ds_map_exists(m, k)) + " " + string(ds_map_size(m)))
        ds_map_add(n, k, 8)
        say("reused", ds_map_find_value(m, k))
        var l0 = ds_list_create(), l1 = ds_list_create(), l2 = ds_list_create()
        t = ""
        if (is_undefined(ds_map_find_value(l2, k))) t += "u"
        say("list", string(l2 - l1) + " " + string(ds_map_find_value(l0, k)) + " " + t)
        say("nearest", string(ds_map_find_value(0.4, k)) + " " + string(ds_map_find_value(-0.4, k)))
        t = ""
        if (is_undefined(ds_map_find_value(0.6, k))) t += "u"
        if (is_undefined(ds_map_find_value(2147483648, k))) t += "u"
        if (is_undefined(ds_map_find_value(-2147483648, k))) t += "u"
        if (is_undefined(ds_map_find_value(1e10, k))) t += "u"
        if (is_undefined(ds_map_find_value(-1, k))) t += "u"
        say("outside", t)
        say("truncated", string(ds_map_replace(0.6, k, 9)) + " " + string(ds_map_find_value(n, k)))
        say("text", string(ds_map_replace("0", k, 10)) + " " + string(ds_map_find_value(n, k)))
        var a
        a[0] = n
        ds_map_replace(a, k, 11)
        say("after", 0)
    )");
    g.expected = {"live 5 1 6", "destroyed uu 0", "reused 0 0 0", "reused 8",
                  // lists 0, 1 and 2: only 0 is also a map's handle
                  "list 1 8 u", "nearest 8 8", "outside uuuuu", "truncated 1 9", "text 1 10"};
    const std::string noMap = "Data structure with index does not exist.";
    const std::string dashes = std::string(92, '-') + "\n";
    // The array is a value of kind 2.
    const std::string message = "ds_map_replace argument 1 incorrect type (2) expecting a Number (ZUGI32)";
    for (const Loop& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        const games::Played run = PlayAll({g}, loop)[0];
        EXPECT_EQ(run.exitCode, 1) << run.log;
        EXPECT_EQ(games::GameLines(run.log), g.expected) << run.log;
        // The destroyed map's three, list 2's, and 0.6's with the four outside the table.
        EXPECT_EQ(Occurrences(run.log, noMap), 9u) << run.log;
        EXPECT_EQ(Occurrences(run.log, dashes + "called from - ds_map_find_value\n"), 7u) << run.log;
        EXPECT_EQ(Occurrences(run.log, dashes + "called from - ds_map_exists\n"), 1u) << run.log;
        EXPECT_EQ(Occurrences(run.log, dashes + "called from - ds_map_replace\n"), 2u) << run.log;
        EXPECT_EQ(Occurrences(run.log, "called from - "), 10u) << run.log;
        EXPECT_NE(run.log.find(message + "\nat ksc_Object_obj_probe_Create_0\n"), std::string::npos) << run.log;
    }
}

// Built-ins whose last arguments are locals (and a constant among them): numbers of each kind,
// texts, an array and nothing else pushed; results discarded, kept and added to; a built-in
// whose result is not a number or a real where one is dropped or added to; texts the locals
// still hold afterwards; elements read into locals, a local's array replaced by its element.
TEST(KscBothLoops, BuiltInsGivenLocalsTakeTheirArgumentsAsTheirPushesWould) {
    games::SampleGame g = ProbeGame(R"(
        var m = ds_map_create()
        var k = "ke" + "y"
        var n = 3, t = 1 > 0, big = int64(5), r = 2.5
        ds_map_add(m, k, 10)
        var v = ds_map_find_value(m, k) + 1
        ds_map_replace(m, k, v)
        var got = ds_map_find_value(m, k)
        say("map", string(got) + " " + k)
        for (var i = 0; i < 1000; i++) ds_map_replace(m, k, ds_map_find_value(m, k) + 1)
        say("loop", string(ds_map_find_value(m, k)) + " " + k + " " + string(string_length(k)))
        var l = ds_list_create()
        ds_list_add(l, k, n, t, big, r)
        say("list", ds_list_find_value(l, 0) + " " + string(ds_list_size(l)) + " "
            + string(ds_list_find_value(l, 1) + ds_list_find_value(l, 2) * 10 + ds_list_find_value(l, 3) * 100
                     + ds_list_find_value(l, 4) * 1000))
        ds_map_add(m, 7, k)
        ds_map_add(m, "i", big)
        ds_map_add(m, "b", t)
        say("constant", ds_map_find_value(m, 7) + " " + string(ds_map_find_value(m, "i") + 1) + " "
            + string(ds_map_find_value(m, "b") + 1))
        var a
        a[0] = 4
        a[1] = 5
        say("array", string(array_length_1d(a)) + " " + string(is_array(a) * 100 + is_array(k) * 10 + is_string(k)))
        var up = ""
        for (var i = 0; i < 100; i++) { string_upper(k); up = string_upper(k); ds_list_add(l, k) }
        say("held", k + " " + up + " " + string(string_length(k)) + " " + ds_list_find_value(l, 104))
        var e = a[1]
        var f = k
        f = a[0]
        var w
        w[0] = "t" + "w"
        w[1] = k
        var x = w[0]
        x = w[1]
        a = a[1]
        say("elements", string(e) + " " + string(f) + " " + string(a) + " " + x + w[0] + w[1])
    )");
    g.expected = {// 10 + 1 replaced, then read into a local
                  "map 11 key",
                  // 1000 more
                  "loop 1011 key 3",
                  // the text, five values, 3 + true * 10 + 5 * 100 + 2.5 * 1000
                  "list key 5 3013",
                  // an int64 and a truth value found, each then added to one by one
                  "constant key 6 2",
                  "array 2 101",
                  // string_upper's text dropped 100 times; the list's 105th value, k
                  "held key KEY 3 key",
                  // a[1]; k replaced by a[0]; a replaced by its own element; x held "tw", then k
                  "elements 5 4 5 keytwkey",
                  "end 0"};
    // A struct given to a built-in is the same struct afterwards.
    games::SampleGame model = ModelProbeGame("ksc model built-in calls", R"(
        var st = {x: 1}
        var l = ds_list_create()
        ds_list_add(l, st)
        say("struct", ds_list_find_value(l, 0).x)
        st.x += 1
        var found = ds_list_find_value(l, 0)
        say("same", found.x)
    )");
    model.expected = {"struct 1", "same 2", "end 0"};
    ExpectLines({g, model});
}

// The map's built-ins given locals, which take their common case without their handlers: a
// text value set, then the local that gave it grown; a key set again; a key replaced that the map
// lacks (added) and added twice; a text found that the map and the local then let go of; a map's
// handle stored as a nested map and found as a plain number; a handle with a fraction (truncated)
// and an int64 found and added to.
TEST(KscBothLoops, MapBuiltInsGivenLocalsGiveWhatTheirHandlersGive) {
    games::SampleGame g = ProbeGame(R"(
        var m = ds_map_create()
        var k = "a" + "b"
        var v = "x" + "y"
        ds_map_set(m, k, v)
        v += "z"
        say("set", ds_map_find_value(m, k) + " " + v)
        ds_map_set(m, k, 5)
        var one = 1
        say("exists", string(ds_map_exists(m, k)) + string(ds_map_exists(m, v)) + " " + string(ds_map_find_value(m, k)))
        var r = ds_map_replace(m, v, one)
        say("replace", string(r) + " " + string(ds_map_find_value(m, v)) + " " + string(ds_map_size(m)))
        var nk = "n" + "ew"
        var ad = ds_map_add(m, k, one)
        var ad2 = ds_map_add(m, nk, one)
        say("add", string(ad) + string(ad2) + " " + string(ds_map_size(m)) + " " + string(ds_map_find_value(m, k)))
        ds_map_set(m, k, v)
        var found = ds_map_find_value(m, k)
        ds_map_set(m, k, 0)
        v = ""
        say("text", found + " " + string(ds_map_find_value(m, k)))
        var inner = ds_map_create()
        ds_map_add_map(m, "inner", inner)
        var key2 = "inner"
        say("nested", string(ds_map_find_value(m, key2) == inner) + " " + string(inner - m))
        var hf = m + 0.4
        say("fraction", string(ds_map_exists(hf, nk)) + string(ds_map_replace(hf, nk, inner)) + string(ds_map_find_value(m, nk)))
        var b = int64(7)
        ds_map_set(m, k, b)
        say("int64", string(ds_map_find_value(m, k) + 1))
    )");
    g.expected = {// the map keeps "xy"; the local grew to "xyz"
                  "set xy xyz",
                  // "ab" holds 5 now; "xyz" is no key
                  "exists 10 5",
                  // "xyz" added with 1: "ab" and "xyz"
                  "replace 0 1 2",
                  // "ab" was there (its 5 kept); "new" added
                  "add 01 3 5",
                  // the found text is the reader's own; "ab" holds 0 after it
                  "text xyz 0",
                  // the first map made and the second
                  "nested 1 1",
                  // the handle truncated to the map: "new" is there, replaced by 1 (inner's handle)
                  "fraction 111",
                  "int64 8", "end 0"};
    ExpectLines({g});
}

// Built-ins given locals that run other code (an instance's create and destroy events, user
// events) or throw (a throw is a built-in's call), caught in the same event, in a loop and from
// the event a built-in runs; the event goes on after each with its locals as they were.
TEST(KscBothLoops, BuiltInsGivenLocalsThatRunOtherCodeOrThrowGoOnAfterIt) {
    games::SampleGame g = GameWithSay("ksc built-ins running code");
    games::GameBuilder& b = g.game;
    const int32_t child = b.Object("obj_child");
    b.Event(child, 0, 0, games::Ksc(R"(say("child", x))"));
    b.Event(child, 1, 0, games::Ksc(R"(say("gone", x))"));
    const int32_t probe = b.Object("obj_probe");
    // User event 0 is the other-event 10.
    b.Event(probe, 7, 10, games::Ksc(R"(say("user", global.u))"));
    b.Event(probe, 7, 11, games::Ksc(R"(
        var x = "de" + "ep"
        var n = 0
        while (n < 3) n += 1
        throw x
        global.never = 1
    )"));
    b.Event(probe, 0, 0, games::Ksc(R"(
        var n = 3, z = 0
        var c = instance_create(n, z, obj_child)
        say("made", instance_number(obj_child))
        with (c) instance_destroy()
        say("destroyed", instance_number(obj_child))
        global.u = "u" + "1"
        var u = 0
        event_user(u)
        var other_event = 7, first_user = 10
        global.u = "u" + "2"
        event_perform(other_event, first_user)
        var msg = "bo" + "om"
        try { throw msg } catch (e) { say("caught", e) }
        var caught = 0
        for (var i = 0; i < 10; i++) { try { throw i } catch (e) { caught += e } }
        say("loop caught", caught)
        var one = 1
        global.never = 0
        try { event_user(one); say("not caught", 0) } catch (e) { say("caught from the event", e + " " + string(global.never)) }
        say("after", msg + " " + string(n))
    )"));
    b.Room("rm_calls", {{0, 0, probe}}, games::Ksc(R"(say("end", 0))"));
    g.expected = {"child 3", "made 1", "gone 3", "destroyed 0", "user u1", "user u2", "caught boom",
                  // 0 + 1 + ... + 9
                  "loop caught 45", "caught from the event deep 0", "after boom 3", "end 0"};
    ExpectLines({g});
}

// A built-in given locals whose push or call fails: an unset local (the push's report), a handle
// that names no map (the built-in's report, which does not stop the game, with the code it
// stands in and the built-in on the call stack, from a call whose result is dropped and one
// whose result is kept), and an element read into a local from outside the array.
TEST(KscBothLoops, BuiltInsGivenLocalsReportWhatTheirPushesAndCallsReport) {
    struct Case {
        const char* what;
        const char* code;
        std::vector<std::string> reports;
        std::vector<std::string> lines;  // none when the report stops the game
    };
    const std::string noMap = "Data structure with index does not exist.\nat ksc_Object_obj_probe_Create_0\n";
    const Case kCases[] = {
        {"an unset local", "var m = ds_map_create()\nvar u\nsay(\"find\", ds_map_find_value(m, u))",
         {"not set before reading it."}, {}},
        {"a handle naming no map", "var m = 99, k = \"k\"\nds_map_replace(m, k, 1)\nvar v = ds_map_find_value(m, k)\nsay(\"after\", k)",
         {noMap, "-\ncalled from - ds_map_replace\n", "-\ncalled from - ds_map_find_value\n"},
         {"after k", "end 0"}},
        {"an element outside the array", "var a\na[0] = 1\nvar i = 3\nvar k = a[i]\nsay(\"read\", k)",
         {"Push :: Execution Error - Variable Index [", "out of range ["}, {}},
    };
    std::vector<games::SampleGame> played;
    for (const Case& c : kCases) played.push_back(ProbeGame(c.code));
    for (const Loop& loop : kLoops) {
        const std::vector<games::Played> runs = PlayAll(played, loop);
        for (size_t k = 0; k < played.size(); ++k) {
            SCOPED_TRACE(std::string(kCases[k].what) + " in " + loop.name);
            EXPECT_EQ(runs[k].exitCode != 0, kCases[k].lines.empty()) << runs[k].log;
            EXPECT_EQ(games::GameLines(runs[k].log), kCases[k].lines) << runs[k].log;
            for (const std::string& report : kCases[k].reports)
                EXPECT_NE(runs[k].log.find(report), std::string::npos) << runs[k].log;
        }
    }
}

// --- calls of scripts ----------------------------------------------------------------------

// A game whose probe's create event runs the code, with the scripts (name, source); the room's
// creation code says "end".
games::SampleGame ScriptsGame(const std::vector<std::pair<const char*, const char*>>& scripts, const std::string& code) {
    games::SampleGame g = GameWithSay("ksc script calls");
    games::GameBuilder& b = g.game;
    for (const auto& [name, source] : scripts) b.Script(name, games::Ksc(source));
    const int32_t probe = b.Object("obj_probe");
    b.Event(probe, 0, 0, games::Ksc(code));
    b.Room("rm_scripts", {{0, 0, probe}}, games::Ksc(R"(say("end", 0))"));
    return g;
}

// Scripts that call themselves, whose first instructions test an argument and return one:
// with no arguments, one, three and eight (a text among them, which the caller still holds as
// it was); a truth value as the argument returned; argument_count and argument[i] read after
// the test; a local array made afresh by every call; exit and a return without a value; and a
// recursion 30,000 calls deep.
TEST(KscBothLoops, ScriptsCallingThemselvesGiveWhatTheirReturnsGive) {
    games::SampleGame g = ScriptsGame(
        {{"scr_fib", "if (argument0 < 2) return argument0\nreturn scr_fib(argument0 - 1) + scr_fib(argument0 - 2)"},
         {"scr_count", "global.count += 1\nif (global.count < 5) scr_count()"},
         {"scr_iter", "if (argument0 < 1) return argument1\nreturn scr_iter(argument0 - 1, argument2, argument1 + argument2)"},
         {"scr_many", "if (argument0 < 1) return argument7\n"
                      "return scr_many(argument0 - 1, argument7, argument1, argument2, argument3, argument4, argument5, "
                      "argument6)"},
         {"scr_argc", "if (argument0 < 1) return argument_count * 100 + argument[argument_count - 1]\n"
                      "return scr_argc(argument0 - 1, 7, 8)"},
         {"scr_local", "if (argument0 < 1) return 0\nvar t\nt[argument0] = argument0\n"
                       "return array_length_1d(t) + scr_local(argument0 - 1) * 100"},
         {"scr_exit", "if (argument0 < 1) exit\nglobal.sum += argument0\nscr_exit(argument0 - 1)"},
         {"scr_return", "if (argument0 < 1) return;\nglobal.sum += argument0 * 10\nscr_return(argument0 - 1)"},
         {"scr_depth", "if (argument0 < 1) return 0\nreturn scr_depth(argument0 - 1) + 1"}},
        R"(
        say("fib", string(scr_fib(15)) + " " + string(scr_fib(1)) + " " + string(scr_fib(0)))
        global.count = 0
        scr_count()
        say("none", global.count)
        say("three", scr_iter(10, 0, 1))
        var s = "t" + "x"
        say("eight", string(scr_many(3, s, 2, 3, 4, 5, 6, 7)) + " " + s)
        say("text", string(scr_many(7, s + "y", 2, 3, 4, 5, 6, 7)) + " " + s)
        say("truth", scr_fib(1 > 0) + 1)
        say("count", string(scr_argc(2)) + " " + string(scr_argc(0)))
        say("locals", string(scr_local(3)) + " " + string(scr_local(1)))
        global.sum = 0
        scr_exit(4)
        scr_return(3)
        say("exit", global.sum)
        say("deep", scr_depth(30000))
    )");
    g.expected = {// fib(15) = 610; the arguments below 2 themselves
                  "fib 610 1 0",
                  "none 5",
                  // (0, 1) stepped to (a, b) -> (b, a + b) ten times: fib(10)
                  "three 55",
                  // each call turns the seven arguments one place: after 3 the 4th is last; after 7
                  // the first ("tx" then "txy") is back in place 1 and the 7th last
                  "eight 4 tx",
                  "text 7 tx",
                  "truth 2",
                  // three arguments, the last 8; one argument, 0
                  "count 308 100",
                  // n + 1 elements at each level: 4 + 100 * (3 + 100 * 2); then 2
                  "locals 20304 2",
                  // 4 + 3 + 2 + 1, then 10 * (3 + 2 + 1)
                  "exit 70",
                  "deep 30000",
                  "end 0"};
    ExpectLines({g});
}

// An error in a script three calls deep, after calls of the same script that returned: the
// message, the level it stopped in and the built-in on the call stack; nothing after it runs.
TEST(KscBothLoops, AnErrorInANestedScriptStopsTheGameWithItsReport) {
    games::SampleGame g = ScriptsGame(
        {{"scr_deep", "if (argument0 < 1) return string_copy(\"abc\", argument1, 1)\n"
                      "if (argument0 < 5) return scr_deep(argument0 - 1, argument1) + 1\nreturn argument0"}},
        R"(say("probe", scr_deep(9, 0) + scr_deep(7, 0))
var a
a[0] = 1
say("deep", scr_deep(3, a))
say("after", 0))");
    // The array is a value of kind 2.
    const std::string message = "string_copy argument 2 incorrect type (2) expecting a Number (ZUGI32)";
    for (const Loop& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        const games::Played run = PlayAll({g}, loop)[0];
        EXPECT_EQ(run.exitCode, 1) << run.log;
        EXPECT_EQ(games::GameLines(run.log), (std::vector<std::string>{"probe 16"})) << run.log;
        EXPECT_NE(run.log.find(message + "\nat ksc_Script_scr_deep\n"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find(std::string(92, '-') + "\ncalled from - string_copy\n"), std::string::npos) << run.log;
    }
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace kscgames
