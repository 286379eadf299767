// What a game gets from the data-structure lookups that find nothing: undefined, which
// is_undefined tells from every number (a bytecode game's call hands each built-in a result
// that starts as the real 0). A map walked from its first key to the undefined after its last
// visits each key once; the walk gives up after ten keys, so a lookup that answered a number
// instead would show as ten.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame UndefinedAnswersGame() {
    SampleGame g("undefined answers");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Script("undefined", Ksc(R"(show_debug_message("@ " + argument0 + " " + string(is_undefined(argument1))))"));
    const int32_t looker = b.Object("obj_looker");
    b.Event(looker, 0, 0, Ksc(R"(
        var m = ds_map_create()
        undefined("map missing key", ds_map_find_value(m, "none"))
        undefined("map first of empty", ds_map_find_first(m))
        undefined("map last of empty", ds_map_find_last(m))
        ds_map_add(m, "a", 1)
        ds_map_add(m, "b", 2)
        ds_map_add(m, "c", 3)
        undefined("map next after last", ds_map_find_next(m, ds_map_find_last(m)))
        undefined("map previous before first", ds_map_find_previous(m, ds_map_find_first(m)))
        undefined("map next of missing key", ds_map_find_next(m, "none"))
        undefined("map value found", ds_map_find_value(m, "b"))
        var visits = 0
        var k = ds_map_find_first(m)
        while (!is_undefined(k) && visits < 10) {
            visits += 1
            k = ds_map_find_next(m, k)
        }
        show_debug_message("@ map walk visits " + string(visits))

        var l = ds_list_create()
        ds_list_add(l, 5)
        undefined("list at -1", ds_list_find_value(l, -1))
        undefined("list at size", ds_list_find_value(l, 1))
        undefined("list at 0", ds_list_find_value(l, 0))
        var s = ds_stack_create()
        undefined("stack pop empty", ds_stack_pop(s))
        undefined("stack top empty", ds_stack_top(s))
        var q = ds_queue_create()
        undefined("queue dequeue empty", ds_queue_dequeue(q))
        undefined("queue head empty", ds_queue_head(q))
        undefined("queue tail empty", ds_queue_tail(q))
        var p = ds_priority_create()
        undefined("priority find min empty", ds_priority_find_min(p))
        show_debug_message("@ priority delete min empty " + string(ds_priority_delete_min(p)))
        // A handle naming no list: the non-fatal report, and undefined.
        undefined("list of no list", ds_list_find_value(7, 0))
    )"));
    b.Room("rm_lookups", {{0, 0, looker}}, Ksc(R"(show_debug_message("@ room code"))"));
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
