// Scripts passed to the Array methods as function values: called without a this-value (a
// comparator, reduce, and the others without an object as their second argument) they read and
// write their arguments, argument[n] and argument_count as any call does; with one, the same.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame CallbacksGame() {
    using games::Ksc;
    games::SampleGame g = ModelGameWithSay("ksc callbacks");
    games::GameBuilder& b = g.game;
    b.Script("twice", Ksc("return argument0 * 2"));
    b.Script("by_value", Ksc("return argument0 - argument1"));
    b.Script("add", Ksc("return argument0 + argument1"));
    b.Script("is_odd", Ksc("return argument0 % 2 == 1"));
    b.Script("index_of_it", Ksc("return argument[1]"));
    b.Script("count_arguments", Ksc("global.counts += \"\" + argument_count"));
    b.Script("add_one", Ksc("argument0 = argument0 + 1; return argument0"));
    const int32_t probe = b.Object("obj_probe");
    b.Event(probe, 0, 0, Ksc(R"(
        say("map", [1, 2].map(scriptref(twice)).join() + " " + [1, 2].map(scriptref(twice), {}).join())
        say("sort", [3, 1, 2].sort(scriptref(by_value)).join())
        say("reduce", [1, 2, 3].reduce(scriptref(add)) + " " + [1, 2, 3].reduce(scriptref(add), 10))
        var odd = scriptref(is_odd)
        say("tests", [1, 2, 3].filter(odd).join() + " " + [2, 3].some(odd) + " " + [1, 2].every(odd))
        say("argument[1]", ["a", "b"].map(scriptref(index_of_it)).join())
        global.counts = ""
        var list = [7, 8]
        list.forEach(scriptref(count_arguments))
        list.reduce(scriptref(count_arguments))
        say("argument_count", global.counts)
        say("written", [1, 2].map(scriptref(add_one)).join())
    )"));
    b.Room("rm_callbacks", {{0, 0, probe}}, Ksc(R"(say("done", 1))"));
    g.expected = {
        "map 2,4 2,4",
        "sort 1,2,3",
        // without an initial value the first element starts the sum
        "reduce 6 16",
        "tests 1,3 true false",
        // the second argument of each call is the element's index
        "argument[1] 0,1",
        // forEach passes the element, its index and the array; reduce the sum before them
        "argument_count 334",
        "written 2,3",
        "done 1",
    };
    return g;
}

}  // namespace kscgames
