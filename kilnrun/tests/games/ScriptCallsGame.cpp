// Scripts called with arguments: argument_count, the argument array, recursion, and an
// exception thrown two calls down and caught by the caller's try.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

// Builds a one-room game whose single object runs every check in its create event, each script
// printing or returning a value that ends up as a line of debug output. The expected list holds
// those lines in order, without their "@ " prefix.
SampleGame ScriptCallsGame() {
    SampleGame g("script calls");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Script("scr_count", Ksc("return argument_count"));
    // The sum of argument[0] ... argument[argument_count - 1].
    b.Script("scr_sum", Ksc(R"(
        var total = 0, i = 0
        while (i < argument_count) {
            total += argument[i]
            i += 1
        }
        return total
    )"));
    // Each call needs its own argument0, since the multiplication uses it along with the inner
    // call's result: 3 gives 3 * (2 * 1) = 6.
    b.Script("scr_factorial", Ksc(R"(
        if argument0 <= 1 return 1
        return argument0 * scr_factorial(argument0 - 1)
    )"));
    b.Script("scr_thrower", Ksc(R"(
        show_debug_message("@ thrower throws")
        throw argument0
        show_debug_message("@ thrower goes on")
    )"));
    // With no try here, the exception must leave this script too, skipping its last message.
    b.Script("scr_middle", Ksc(R"(
        show_debug_message("@ middle calls")
        scr_thrower(argument0)
        show_debug_message("@ middle goes on")
    )"));
    const int32_t caller = b.Object("obj_caller");
    b.Event(caller, 0, 0, Ksc(R"(
        show_debug_message("@ " + string(scr_count()))
        show_debug_message("@ " + string(scr_count("one")))
        show_debug_message("@ " + string(scr_count(1, 2, 3)))
        show_debug_message("@ " + string(scr_sum(1, 2, 3, 4.5)))
        show_debug_message("@ " + string(scr_factorial(10)))
        try {
            scr_middle("deep")
            show_debug_message("@ the try goes on")
        } catch (e) {
            show_debug_message("@ caught " + e)
        }
        show_debug_message("@ after the try")
    )"));
    b.Room("rm_calls", {{0, 0, caller}}, Ksc(R"(show_debug_message("@ room code"))"));
    // 1 + 2 + 3 + 4.5 prints with two decimals. The three "goes on" lines are absent because the
    // throw skips them, and the room's code runs after the create event.
    g.expected = {"0", "1", "3", "10.50", "3628800", "middle calls", "thrower throws", "caught deep", "after the try", "room code"};
    return g;
}

}  // namespace games
