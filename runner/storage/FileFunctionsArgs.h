// Argument and result helpers shared by the file family's handlers. An argument the caller did
// not pass reads as absent (null text, 0) rather than past the end of the argument array.
#pragma once
#include <cstdint>

#include "core/Builtins.h"
#include "core/DynValue.h"

inline const char* FileArg_String(int argc, DynValue* args, int i) {
    return i < argc ? Arg_GetString(args, i) : nullptr;
}
inline int32_t FileArg_Int(int argc, DynValue* args, int i) { return i < argc ? Arg_GetInt32(args, i) : 0; }
inline double FileArg_Real(int argc, DynValue* args, int i) { return i < argc ? Arg_GetReal(args, i) : 0.0; }

inline void FileResult_Real(DynValue* result, double d) {
    if (result) DynValue_SetReal(result, d);
}
inline void FileResult_Text(DynValue* result, const char* text) {
    if (result) DynValue_SetString(result, text != nullptr ? text : "");
}
