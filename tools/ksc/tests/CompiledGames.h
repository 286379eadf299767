// Sample games written in KSC and compiled by tools/ksc, each form of the language with the
// answers the interpreter's rules give.
#pragma once
#include "kilnrun/tests/games/SampleGame.h"

namespace kscgames {

// if/else, the loops, switch, break, continue, return and exit at every nesting.
games::SampleGame ControlFlowGame();
// Operators, constants and every kind of variable: locals, self, global, other, object and
// instance scopes, arrays, compound assignments, arguments.
games::SampleGame ExpressionsGame();
// with blocks and try/catch/finally, each inside the other blocks.
games::SampleGame WithAndTryGame();
// The object model's forms: literals, properties and elements, methods, new, typeof, the
// comparisons, escapes, for-in and scripts as function values, in a game of header flag 0x8000.
games::SampleGame ObjectModelGame();

// A headless game with the script "say", which logs "@ <argument0> <argument1 as text>".
games::SampleGame GameWithSay(const std::string& name);

}  // namespace kscgames
