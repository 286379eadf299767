// How tests call built-ins: as a game calls them. A bytecode game's call instruction hands the
// handler a cleared result, the real 0; compiled code's call (Function_CallByIndex) hands it an
// undefined one. A handler that answers nothing leaves what it was given, so a test that called
// from one start only would not see what a game on the other path sees. Every test program that
// calls built-ins therefore runs twice (kw_builtin_test_modes): from the cleared real 0, and
// with KW_BUILTIN_RESULT_START=undefined from undefined.
#pragma once
#include "core/Builtins.h"
#include "core/DynValue.h"

namespace kwtest {

enum class ResultStart { ClearedReal, Undefined };

// The start of this run (read once from KW_BUILTIN_RESULT_START).
ResultStart BuiltinResultStart();

// Frees the result and gives it this run's starting value.
void PresetBuiltinResult(DynValue* result);

// The value a built-in that answers nothing leaves: this run's starting value.
DynValue StartingResult();
// Whether the value is exactly this run's starting value (what a built-in that answers nothing
// leaves).
bool IsStartingResult(const DynValue& value);

// Calls the registered built-in at the index as a game does from this run's start: the entry
// becomes the current function, the arguments (pointers, as Function_CallByIndex takes them)
// are handed over as one borrowed array, and the result starts cleared or undefined. Answers the
// result.
DynValue* CallBuiltinByIndex(CInstance* self, CInstance* other, DynValue* result, int argc, int index,
                             DynValue** args);

// Calls a handler directly with a contiguous argument array, its result started as above.
void CallHandler(BuiltinHandler handler, DynValue* result, CInstance* self, CInstance* other, int argc,
                 DynValue* args);

}  // namespace kwtest
