// What the ds handlers share: reading a handle argument and reporting a bad one, and
// storing results.
#pragma once
#include <cstring>
#include "core/Builtins.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSValue.h"

// The result is undefined: the answer for a bad handle, a missing entry or an empty
// structure. The call that brought the result may have cleared it to the real 0 (a bytecode
// game's call does), so every such answer is stored, never left.
inline void DS_ResultUndefined(DynValue* result) {
    if (result) DynValue_SetUndefined(result);
}

// The structure a handle names, or null after reporting the bad handle; the result (when
// given) is then undefined. Handlers that store 0 before checking pass no result.
[[gnu::noinline, gnu::cold]] inline void DS_ReportNoStructure(DynValue* result) {
    DS_ReportError(DS_ERROR_NO_STRUCTURE);
    DS_ResultUndefined(result);
}

template <typename T>
[[gnu::always_inline]] inline T* DS_CheckHandle(DSKind kind, int32_t handle, DynValue* result) {
    T* object = static_cast<T*>(DS_Get(kind, handle));
    if (!object) [[unlikely]] DS_ReportNoStructure(result);
    return object;
}

// Argument p read as a 32-bit integer (Arg_GetInt32), a real inside the range read here.
inline int32_t DS_ArgInt32(DynValue* args, int p) {
    if (const DynValue& v = args[p]; v.Kind() == VALUE_REAL && v.real > -2147483649.0 && v.real < 2147483648.0)
        return static_cast<int32_t>(v.real);
    return Arg_GetInt32(args, p);
}

// The structure named by argument p (read as a 32-bit integer), or null after the report.
template <typename T>
[[gnu::always_inline]] inline T* DS_ArgStructure(DSKind kind, DynValue* args, int p, DynValue* result) {
    return DS_CheckHandle<T>(kind, DS_ArgInt32(args, p), result);
}

// Destroys the structure argument 0 names; a handle naming none is reported (the result
// undefined).
inline void DS_DestroyReported(DynValue* result, DSKind kind, DynValue* args) {
    if (DS_DestroyHandle(kind, Arg_GetInt32(args, 0))) return;
    DS_ReportError(DS_ERROR_NO_STRUCTURE);
    DS_ResultUndefined(result);
}

// The same for the kinds whose empty slot inside the table is destroyed silently (lists and
// maps): only a handle outside the table is reported.
inline void DS_DestroyQuietWhenEmpty(DynValue* result, DSKind kind, DynValue* args) {
    const int32_t handle = Arg_GetInt32(args, 0);
    if (!DS_InTable(kind, handle)) {
        DS_ReportError(DS_ERROR_NO_STRUCTURE);
        DS_ResultUndefined(result);
        return;
    }
    DS_DestroyHandle(kind, handle);
}

// The result takes a copy of a stored value with its kind word unchanged; no value (an empty
// structure, a missing entry) makes it undefined.
inline void DS_ResultCopy(DynValue* result, const DynValue* value) {
    if (value) {
        DS_Copy(result, value);
    } else {
        DS_ResultUndefined(result);
    }
}

// The result takes a copy of a stored value with the marks (top byte of the kind word)
// cleared, so a nested handle comes back as a plain number; no value makes it undefined.
inline void DS_ResultUnmarked(DynValue* result, const DynValue* value) {
    if (!value) {
        DS_ResultUndefined(result);
        return;
    }
    // A plain real over a result that holds nothing to free, as most are: its 16 bytes.
    if (value->kind == VALUE_REAL && (result->kind & KIND_MASK) - 1u >= 3u) [[likely]] {
        *result = *value;
        return;
    }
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
