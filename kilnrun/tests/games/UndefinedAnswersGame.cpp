// What a game gets from the data-structure lookups that find nothing: undefined, which
// is_undefined tells from every number (a bytecode game's call hands each built-in a result
// that starts as the real 0). A map walked from its first key to the undefined after its last
// visits each key once; the walk gives up after ten keys, so a lookup that answered a number
// instead would show as ten.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {

std::string Undefined(const std::string& label, const std::string& value) {
    return SayAs(label + " ", Call("is_undefined", {value}));
}

// k = ds_map_find_first(m); while (!is_undefined(k) && visits < 10) { visits += 1; k = ds_map_find_next(m, k) }
std::string WalkMap(const std::string& map) {
    return Set("visits", Num(0)) + Set("k", Call("ds_map_find_first", {map})) + "walk_top:\n" +
           Call("is_undefined", {Get("k")}) + "    conv.v.b\n    bt walk_done\n" +
           Op(Get("visits"), "set.v.v [0x500]", Num(10)) + "    bt walk_done\n" + Increment("visits") +
           Set("k", Call("ds_map_find_next", {map, Get("k")})) + "    b walk_top\nwalk_done:\n";
}

}  // namespace

SampleGame UndefinedAnswersGame() {
    SampleGame g("undefined answers");
    g.headless = true;
    const std::string m = Get("m"), l = Get("l"), s = Get("s"), q = Get("q"), p = Get("p");
    const std::string code =
        Set("m", Call("ds_map_create")) + Undefined("map missing key", Call("ds_map_find_value", {m, Str("none")})) +
        Undefined("map first of empty", Call("ds_map_find_first", {m})) +
        Undefined("map last of empty", Call("ds_map_find_last", {m})) +
        Do("ds_map_add", {m, Str("a"), Num(1)}) + Do("ds_map_add", {m, Str("b"), Num(2)}) +
        Do("ds_map_add", {m, Str("c"), Num(3)}) +
        Undefined("map next after last", Call("ds_map_find_next", {m, Call("ds_map_find_last", {m})})) +
        Undefined("map previous before first", Call("ds_map_find_previous", {m, Call("ds_map_find_first", {m})})) +
        Undefined("map next of missing key", Call("ds_map_find_next", {m, Str("none")})) +
        Undefined("map value found", Call("ds_map_find_value", {m, Str("b")})) + WalkMap(m) +
        SayAs("map walk visits ", Get("visits")) +
        Set("l", Call("ds_list_create")) + Do("ds_list_add", {l, Num(5)}) +
        Undefined("list at -1", Call("ds_list_find_value", {l, Num(-1)})) +
        Undefined("list at size", Call("ds_list_find_value", {l, Num(1)})) +
        Undefined("list at 0", Call("ds_list_find_value", {l, Num(0)})) +
        Set("s", Call("ds_stack_create")) + Undefined("stack pop empty", Call("ds_stack_pop", {s})) +
        Undefined("stack top empty", Call("ds_stack_top", {s})) +
        Set("q", Call("ds_queue_create")) + Undefined("queue dequeue empty", Call("ds_queue_dequeue", {q})) +
        Undefined("queue head empty", Call("ds_queue_head", {q})) +
        Undefined("queue tail empty", Call("ds_queue_tail", {q})) +
        Set("p", Call("ds_priority_create")) + Undefined("priority find min empty", Call("ds_priority_find_min", {p})) +
        SayAs("priority delete min empty ", Call("ds_priority_delete_min", {p})) +
        // A handle naming no list: the non-fatal report, and undefined.
        Undefined("list of no list", Call("ds_list_find_value", {Num(7), Num(0)}));
    GameBuilder& b = g.game;
    const int32_t looker = b.Object("obj_looker");
    b.Event(looker, 0, 0, code);
    b.Room("rm_lookups", {{0, 0, looker}}, SayText("room code"));
    g.expected = {"map missing key 1",
                  "map first of empty 1",
                  "map last of empty 1",
                  "map next after last 1",
                  "map previous before first 1",
                  "map next of missing key 1",
                  "map value found 0",
                  "map walk visits 3",
                  "list at -1 1",
                  "list at size 1",
                  "list at 0 0",
                  "stack pop empty 1",
                  "stack top empty 1",
                  "queue dequeue empty 1",
                  "queue head empty 1",
                  "queue tail empty 1",
                  "priority find min empty 1",
                  "priority delete min empty 0",
                  "list of no list 1",
                  "room code"};
    g.logged = {"Data structure with index does not exist."};
    return g;
}

}  // namespace games
