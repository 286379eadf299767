// The games the compiled test games start from: headless, with the script "say", which logs
// "@ <what> <value>" lines for a test to read from the game's log.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame GameWithSay(const std::string& name) {
    games::SampleGame g(name);
    g.headless = true;
    g.game.Script("say", games::Ksc(R"(show_debug_message("@ " + argument0 + " " + string(argument1)))"));
    return g;
}

games::SampleGame ModelGameWithSay(const std::string& name) {
    games::SampleGame g(name, true);
    g.headless = true;
    g.game.Script("say", games::Ksc(R"(show_debug_message("@ " + argument0 + " " + argument1))"));
    return g;
}

}  // namespace kscgames
