// with-blocks whose bodies change the instances they run over, from the room's creation code.
// The instances are collected once, before the body first runs:
// - three obj_b (x 1, 2 and 3): an outer with over obj_b whose body destroys every obj_b in an
//   inner with. The outer block still visits all three, reading the x of instances already
//   destroyed; the inner one finds three the first time and none after; three destroy events.
// - two obj_c (x 10 and 20): a with over obj_c whose body makes another obj_c visits the two it
//   found, not the two it made.
// Counts and sums are logged, not the order of the visits.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame UpheavalGame() {
    SampleGame g("upheaval");
    g.headless = true;
    GameBuilder& b = g.game;
    const int32_t bee = b.Object("obj_b");
    const int32_t cee = b.Object("obj_c");
    const int32_t setup = b.Object("obj_setup");
    b.Event(setup, 0, 0, Set("made", Num(0), -5) + Set("destroyed", Num(0), -5));
    b.Event(bee, 1, 0, Increment("destroyed", -5));
    b.Event(cee, 0, 0, Increment("made", -5));
    const std::string code =
        Set("outer", Num(0), -5) + Set("sum", Num(0), -5) + Set("inner", Str(""), -5) +
        With("outer", bee,
             Increment("outer", -5) + Set("sum", Op(Get("sum", -5), "add.v.v", Get("x")), -5) +
                 Set("found", Num(0), -5) + With("inner", bee, Increment("found", -5) + Do("instance_destroy")) +
                 Set("inner", Op(Get("inner", -5), "add.v.v", Text({Str(" "), Get("found", -5)})), -5)) +
        Say(Text({Str("outer "), Get("outer", -5), Str(" sum "), Get("sum", -5), Str(" inner"), Get("inner", -5),
                  Str(" destroy events "), Get("destroyed", -5), Str(" left "), Call("instance_number", {Num(bee)})})) +
        Set("made", Num(0), -5) + Set("visits", Num(0), -5) +
        With("maker", cee,
             Increment("visits", -5) + Do("instance_create", {Op(Get("x"), "add.v.v", Num(1)), Num(0), Num(cee)})) +
        Say(Text({Str("visits "), Get("visits", -5), Str(" made "), Get("made", -5), Str(" now "),
                  Call("instance_number", {Num(cee)})}));
    b.Room("rm_upheaval", {{0, 0, setup}, {1, 0, bee}, {2, 0, bee}, {3, 0, bee}, {10, 0, cee}, {20, 0, cee}}, code);
    // the room's own two obj_c were made before the code, so "made" counts only the new ones
    g.expected = {"outer 3 sum 6 inner 3 0 0 destroy events 3 left 0", "visits 2 made 2 now 4"};
    return g;
}

}  // namespace games
