// Argument helpers shared by the maths, string and type built-ins.
#pragma once
#include <cstring>

#include "core/DynValue.h"

// A handler that reads n arguments sees the missing ones as undefined (which the typed getters
// refuse with their run-time error) instead of reading past the caller's array.
template <int N>
struct MathArgs {
    DynValue padded[N];
    DynValue* Get(DynValue* args, int argc) {
        if (argc >= N) return args;
        for (int i = 0; i < N; ++i) {
            if (i < argc && args) {
                std::memcpy(&padded[i], &args[i], sizeof(DynValue));
            } else {
                DynValue_SetUndefinedRaw(&padded[i]);
            }
        }
        return padded;
    }
};
