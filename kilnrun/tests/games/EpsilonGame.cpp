// The comparison epsilon: a number from 0 up to (not including) 1 becomes it; 1, a negative
// number, NaN and the infinities leave it as it was, and comparisons go on using it.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame EpsilonGame() {
    SampleGame g("epsilon");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Script("say", Ksc(R"(show_debug_message("@ " + argument0 + " " + string(argument1)))"));
    b.Room("rm_epsilon", {}, Ksc(R"(
        var near = real("1.2")
        math_set_epsilon(0.25)
        say("set", math_get_epsilon())
        math_set_epsilon(ln(-1))
        say("after NaN", math_get_epsilon())
        say("1 = 1.2 after NaN", 1 == near)
        math_set_epsilon(power(10, 400))
        say("after infinity", math_get_epsilon())
        math_set_epsilon(-power(10, 400))
        say("after minus infinity", math_get_epsilon())
        math_set_epsilon(1)
        say("after 1", math_get_epsilon())
        math_set_epsilon(-0.5)
        say("after -0.5", math_get_epsilon())
        say("1 = 1.2 still", 1 == near)
        math_set_epsilon(0)
        say("after 0", math_get_epsilon())
        say("1 = 1.2 exactly", 1 == near)
    )"));
    g.expected = {"set 0.25",           "after NaN 0.25", "1 = 1.2 after NaN 1", "after infinity 0.25",
                  "after minus infinity 0.25", "after 1 0.25",   "after -0.5 0.25",     "1 = 1.2 still 1",
                  "after 0 0",          "1 = 1.2 exactly 0"};
    return g;
}

}  // namespace games
