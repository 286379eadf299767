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

// Stores into properties of every kind (held in variable slots or listed, own or inherited,
// accessors, read-only ones of the built-in objects, of frozen, sealed and fixed objects),
// through both store forms and compound assignments; errors renamed.
games::SampleGame PropertyStoresGame();
// Scripts called back by the Array methods with and without a this-value, reading and writing
// their arguments.
games::SampleGame CallbacksGame();
// Script functions called through struct values: methods, plain functions, arguments,
// argument_count, self and other inside, nesting, return values, constructors, callees that keep
// their arguments object or environment, and errors.
games::SampleGame StructCallsGame();
// Struct properties read and stored through this, a local and an instance variable while the
// struct gains, loses and changes properties and its method changes.
games::SampleGame StructPropertiesGame();
// switch over cases of every kind of constant, with a default, fall-through and break.
games::SampleGame SwitchCasesGame();
// 2-D arrays read and stored by constants, locals and instance variables, growing.
games::SampleGame TwoDimensionalArraysGame();
// Texts made and let go of by the thousand: of every length, map keys built from numbers, texts
// held elsewhere when their variable lets go of them or is appended to.
games::SampleGame ShortTextsGame();
// Dates printed past the standard's range of times, and a time no text can hold.
games::SampleGame FarDatesGame();

// A headless game with the script "say", which logs "@ <argument0> <argument1 as text>".
games::SampleGame GameWithSay(const std::string& name);
// The same in a game of header flag 0x8000; its "say" joins by the object model's +, which
// gives argument1 its text form.
games::SampleGame ModelGameWithSay(const std::string& name);

}  // namespace kscgames
