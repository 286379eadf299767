// What the ds handlers share: reading a handle argument and reporting a bad one, and
// storing results.
#pragma once
#include <cstring>
#include "core/Builtins.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSValue.h"

// The structure a handle names, or null after reporting the bad handle.
template <typename T>
T* DS_CheckHandle(DSKind kind, int32_t handle) {
    T* object = static_cast<T*>(DS_Get(kind, handle));
    if (!object) DS_ReportError(DS_ERROR_NO_STRUCTURE);
    return object;
}

// The structure named by argument p (read as a 32-bit integer), or null after the report.
template <typename T>
T* DS_ArgStructure(DSKind kind, DynValue* args, int p) {
    return DS_CheckHandle<T>(kind, Arg_GetInt32(args, p));
}

// The result takes a copy of a stored value with its kind word unchanged.
inline void DS_ResultCopy(DynValue* result, const DynValue* value) {
    if (value) DS_Copy(result, value);
}

// The result takes a copy of a stored value with the marks (top byte of the kind word)
// cleared, so a nested handle comes back as a plain number.
inline void DS_ResultUnmarked(DynValue* result, const DynValue* value) {
    if (!value) return;
    DS_Copy(result, value);
    if (result->kind & ~KIND_MASK) {
        result->kind &= KIND_MASK;
        if (result->kind == VALUE_REAL) result->flags = 0;
    }
}

// The result becomes a string that takes over a text block made by a writer.
inline void DS_ResultTakeText(DynValue* result, char* text) {
    if (!text) return;
    DynValue_SetStringTakeBuffer(result, text, 1, static_cast<int32_t>(std::strlen(text)));
}

// The legacy flag of the _read built-ins: only with exactly three arguments, on when the
// third, read as a 32-bit integer, is above 0.
inline bool DS_ReadLegacyFlag(int argc, DynValue* args) { return argc == 3 && Arg_GetInt32(args, 2) > 0; }
