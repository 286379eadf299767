// The argument checks the platform services share; each reports its non-fatal error.
#pragma once
#include "core/DynValue.h"
#include "core/RuntimeError.h"

// True when exactly `count` arguments came; else "Illegal argument count".
inline bool Args_CountIs(int argc, int count) {
    if (argc == count) return true;
    ReportRuntimeError("Illegal argument count", false);
    return false;
}

// True when every argument is a real; else "Illegal argument type".
inline bool Args_AllReal(int argc, const DynValue* args) {
    for (int i = 0; i < argc; ++i) {
        if (args[i].Kind() != VALUE_REAL) {
            ReportRuntimeError("Illegal argument type", false);
            return false;
        }
    }
    return true;
}
