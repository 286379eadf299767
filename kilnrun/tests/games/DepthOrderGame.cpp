// The room's instance order as scripts read it through instance_id, while instances are made
// between depth changes of few and of many: a new instance goes before the first instance whose
// depth is greater (after every instance of its depth or below). The orders below are worked out
// by hand from that rule; the orderer (depth -1000, always first) leaves itself out.
//
// Step 1 makes a to l (obj_dot, depth 0) and gives them the depths 5 3 8 1 9 2 7 4 6 0 11 10:
// every instance but the orderer is re-sorted at the end of the step. Step 2 reads that order,
// makes m and n (obj_mid, depth 6), o (obj_low, -5), p (obj_high, 100) and q (obj_dot, 0), reads
// again, and moves b to 6.5 and q to -5 (a re-sort of few). Step 3 makes r (obj_mid). Step 4
// makes forty x (obj_mid), one after another at the same place. Step 5 turns every depth round
// (d to -d) in a with over all, which visits the instances last first, so that they are
// re-sorted in that order and the instances of one depth come out reversed; step 6 makes z
// (obj_dot).
#include <string>

#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame DepthOrderGame() {
    SampleGame g("depth order");
    GameBuilder& b = g.game;
    b.Script("say_order", Ksc("var s = \"\"\n"
                              "for (var i = 0; i < instance_count; i += 1) {\n"
                              "    var o = instance_id[i]\n"
                              "    if o != id s += o.label + \" \"\n"
                              "}\n"
                              "show_debug_message(\"@ \" + s)"));
    kwdata::GameObject orderer;
    orderer.name = "obj_orderer";
    orderer.depth = -1000;
    const int32_t orderIndex = b.Object(orderer);
    auto object = [&](const std::string& name, int32_t depth) {
        kwdata::GameObject o;
        o.name = name;
        o.depth = depth;
        return b.Object(o);
    };
    object("obj_dot", 0);
    object("obj_mid", 6);
    object("obj_low", -5);
    object("obj_high", 100);
    b.Event(orderIndex, 0, 0, Ksc("steps = 0"));
    std::string first;
    const char* labels = "abcdefghijkl";
    const int depths[] = {5, 3, 8, 1, 9, 2, 7, 4, 6, 0, 11, 10};
    for (int k = 0; k < 12; ++k) {
        const std::string l(1, labels[k]);
        first += "    " + l + " = instance_create(0, 0, obj_dot)\n    " + l + ".label = \"" + l + "\"\n    " + l +
                 ".depth = " + std::to_string(depths[k]) + "\n";
    }
    auto make = [](const std::string& label, const std::string& object) {
        return "    " + label + " = instance_create(0, 0, " + object + ")\n    " + label + ".label = \"" + label + "\"\n";
    };
    b.Event(orderIndex, 3, 0,
            Ksc("steps += 1\n"
                "if steps == 1 {\n" + first + "}\n"
                "if steps == 2 {\n    say_order()\n" + make("m", "obj_mid") + make("n", "obj_mid") + make("o", "obj_low") +
                make("p", "obj_high") + make("q", "obj_dot") +
                "    say_order()\n    b.depth = 6.5\n    q.depth = -5\n}\n"
                "if steps == 3 {\n" + make("r", "obj_mid") + "    say_order()\n}\n"
                "if steps == 4 {\n    repeat 40 {\n" + make("x", "obj_mid") + "    }\n    say_order()\n}\n"
                "if steps == 5 with (all) if id != other.id depth = -depth\n"
                "if steps == 6 {\n" + make("z", "obj_dot") + "    say_order()\n    game_end()\n}\n"));
    b.Room("rm_order", {{0, 0, orderIndex}});
    std::string forty;
    for (int k = 0; k < 40; ++k) forty += "x ";
    g.expected = {"j d f b h a i g c e l k ",
                  "o j q d f b h a i m n g c e l k p ",
                  "o q j d f h a i m n r b g c e l k p ",
                  "o q j d f h a i m n r " + forty + "b g c e l k p ",
                  "p k l e c g b " + forty + "r n m i a h f d j z q o "};
    return g;
}

}  // namespace games
