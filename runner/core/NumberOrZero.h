// A value read as a number by built-ins that report nothing about their arguments.
#pragma once
#include "core/DynValue.h"

// The number a real, a bool or a 32- or 64-bit integer holds; any other kind (a string, a
// pointer, an array, undefined) gives 0, so that no pointer's bits ever become a number.
inline double DynValue_NumberOrZero(const DynValue* v) {
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return v->real;
        case VALUE_INT32: return v->i32;
        case VALUE_INT64: return static_cast<double>(v->i64);
        default: return 0.0;
    }
}
