// An array and every data structure: what each keeps and answers, and the text forms that
// write them out.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

std::string Keep(const std::string& name, const std::string& value) { return Set(name, value); }

}  // namespace KW_LOCAL
}  // namespace

SampleGame DataStructuresGame() {
    using namespace KW_LOCAL;
    SampleGame g("data structures");
    g.headless = true;
    GameBuilder& b = g.game;
    const std::string s = Get("s"), q = Get("q"), l = Get("l"), m = Get("m"), p = Get("p"), grid = Get("grid");
    const std::string code =
        // arr[0] = 1; arr[1] = "z"; arr[2] = 2.5
        Num(1) + "    push.e 0\n    pop.v.v $arr[]$ [-1]\n" + Str("z") + "    push.e 1\n    pop.v.v $arr[]$ [-1]\n" +
        Num(2.5) + "    push.e 2\n    pop.v.v $arr[]$ [-1]\n" + Say(Call("array_length_1d", {Get("arr")})) +
        Say(Get("arr")) +
        // stack
        Keep("s", Call("ds_stack_create")) + Do("ds_stack_push", {s, Num(1)}) + Do("ds_stack_push", {s, Num(2)}) +
        Say(Call("ds_stack_pop", {s})) + Say(Call("ds_stack_top", {s})) + Say(Call("ds_stack_write", {s})) +
        // queue
        Keep("q", Call("ds_queue_create")) + Do("ds_queue_enqueue", {q, Str("a")}) +
        Do("ds_queue_enqueue", {q, Str("b")}) + Say(Call("ds_queue_dequeue", {q})) + Say(Call("ds_queue_size", {q})) +
        // list
        Keep("l", Call("ds_list_create")) + Do("ds_list_add", {l, Num(3)}) + Do("ds_list_add", {l, Num(1)}) +
        Do("ds_list_add", {l, Num(2)}) + Say(Call("ds_list_find_index", {l, Num(2)})) +
        Do("ds_list_sort", {l, Num(1)}) + Say(Call("ds_list_find_value", {l, Num(0)})) +
        Say(Call("ds_list_find_value", {l, Num(2)})) + Do("ds_list_clear", {l}) + Do("ds_list_add", {l, Num(2)}) +
        Do("ds_list_add", {l, Str("ab")}) + Say(Call("ds_list_write", {l})) +
        // map
        Keep("m", Call("ds_map_create")) + Do("ds_map_add", {m, Str("k"), Num(1)}) +
        Say(Call("ds_map_find_value", {m, Str("k")})) + Say(Call("ds_map_exists", {m, Str("z")})) +
        Say(Call("ds_map_size", {m})) + Say(Call("ds_map_write", {m})) +
        // a text that holds the key "a" twice ("a" 1, "b" 2, "a" 3) reads as one entry for "a"
        // with the later value, and a walk from the first key ends after two
        Do("ds_map_read", {m, Str("1:61:3FF0,1:62:40,1:61:4008")}) + Say(Call("ds_map_size", {m})) +
        Say(Call("ds_map_find_value", {m, Str("a")})) +
        Say(Call("is_undefined",
                 {Call("ds_map_find_next", {m, Call("ds_map_find_next", {m, Call("ds_map_find_first", {m})})})})) +
        // priority queue
        Keep("p", Call("ds_priority_create")) + Do("ds_priority_add", {p, Str("low"), Num(1)}) +
        Do("ds_priority_add", {p, Str("high"), Num(9)}) + Do("ds_priority_add", {p, Str("mid"), Num(5)}) +
        Say(Call("ds_priority_find_max", {p})) + Say(Call("ds_priority_delete_min", {p})) +
        Say(Call("ds_priority_size", {p})) +
        // grid
        Keep("grid", Call("ds_grid_create", {Num(3), Num(2)})) + Do("ds_grid_clear", {grid, Num(0)}) +
        Do("ds_grid_set", {grid, Num(2), Num(1), Num(7)}) + Say(Call("ds_grid_get", {grid, Num(2), Num(1)})) +
        Say(Call("ds_grid_get_sum", {grid, Num(0), Num(0), Num(2), Num(1)})) + Say(Call("ds_grid_width", {grid}));
    const int32_t keeper = b.Object("obj_keeper");
    b.Event(keeper, 0, 0, code);
    b.Room("rm_structures", {{0, 0, keeper}}, SayText("room code"));
    g.expected = {"3",
                  "{ { 1,z,2.50 },  }",
                  "2",
                  "1",
                  // version 101, count 1, the real 1
                  "65000000" "01000000" "00000000" "000000000000F03F",
                  "a",
                  "1",
                  "2",
                  "1",
                  "3",
                  // version 301, count 2, the real 2, the string "ab"
                  "2D010000" "02000000" "00000000" "0000000000000040" "01000000" "02000000" "6162",
                  "1",
                  "0",
                  "1",
                  // a string key "k", the real 1
                  "1:6B:3FF0",
                  "2",
                  "3",
                  "1",
                  "high",
                  "low",
                  "2",
                  "7",
                  "7",
                  "3", "room code"};
    return g;
}

}  // namespace games
