// Texts of arguments where any other kind simply means "no text" (no argument error).
#pragma once
#include "core/DynValue.h"

// The text of a string argument; null for a missing argument or one of another kind.
inline const char* Arg_TextOrNull(int argc, DynValue* args, int i) {
    return i < argc && args[i].Kind() == VALUE_STRING ? DynValue_GetText(&args[i]) : nullptr;
}
