// Shared pieces of the global built-in variables' source files: the registration record, the
// result helpers and the registration of each group (called in the fixed order).
#pragma once
#include <cstdint>

#include "core/DynValue.h"
#include "core/Variables.h"

namespace builtin_globals {

struct GlobalRegistration {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
};

bool Real(DynValue* result, double d);
bool Text(DynValue* result, const char* text);
// A text as a string value (null reads as a string without text).
bool TextOrNone(DynValue* result, const char* text);
// A copy of the assigned string's text replaces the target (a memory-manager text); a value
// that is not a string is a run-time error and changes nothing.
bool TakeText(const char* variable, const DynValue* value, char** target);

// room_width ... view_surface_id
void RegisterRoomVariables();
// mouse_x ... keyboard_string
void RegisterInputVariables();
// fps ... browser_height
void RegisterSystemVariables();

}  // namespace builtin_globals
