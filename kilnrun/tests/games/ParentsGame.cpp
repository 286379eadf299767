// Events found through parents: obj_child's parent is obj_base, obj_grand's is obj_child. The
// create event lives in obj_base alone; obj_child's step event calls the inherited one first;
// obj_grand has no event of its own. A user event is performed by name of its number, and the
// counts and with-blocks over obj_base take in the children.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame ParentsGame() {
    SampleGame g("parents");
    GameBuilder& b = g.game;
    const int32_t base = b.Object("obj_base");
    const int32_t child = b.Object("obj_child", -1, base);
    const int32_t grand = b.Object("obj_grand", -1, child);
    const std::string name = Call("object_get_name", {Get("object_index")});
    b.Event(base, 0, 0, Say(Text({Str("base create for "), name})));
    b.Event(base, 3, 0, Say(Text({Str("base step for "), name})));
    b.Event(child, 3, 0,
            Do("event_inherited") + Say(Text({Str("child step for "), name})) +
                IfEqual(Get("object_index"), Num(grand), Do("event_user", {Num(2)}) + Do("game_end")));
    b.Event(base, 7, 12, Say(Text({Str("user event 2 for "), name})));
    b.Room("rm_parents", {{0, 0, child}, {0, 0, grand}},
           Say(Text({Str("bases "), Call("instance_number", {Num(base)}), Str(", children "),
                     Call("instance_number", {Num(child)}), Str(", grandchildren "),
                     Call("instance_number", {Num(grand)}), Str(", ancestor "),
                     Call("object_is_ancestor", {Num(grand), Num(base)})})));
    g.expected = {"base create for obj_child", "base create for obj_grand",
                  "bases 2, children 2, grandchildren 1, ancestor 1",
                  "base step for obj_child", "child step for obj_child",
                  "base step for obj_grand", "child step for obj_grand", "user event 2 for obj_grand"};
    return g;
}

}  // namespace games
