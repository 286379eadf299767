// Calls a registered built-in as compiled scripts do, for the resource family's tests.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/tests/support/BuiltinCall.h"

// Calls the built-in with the values, which are freed however the call ends (a fatal error
// unwinds through it in these tests); its result is left in `result` (undefined when it set
// none) for the caller to read and free.
inline void CallResourceBuiltin(const char* name, std::vector<DynValue>& values, DynValue* result) {
    struct Release {
        std::vector<DynValue>& values;
        ~Release() {
            for (DynValue& v : values) DynValue_Free(&v);
        }
    } release{values};
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<DynValue*> argv;
    for (DynValue& v : values) argv.push_back(&v);
    kwtest::CallBuiltinByIndex(nullptr, nullptr, result, static_cast<int>(argv.size()), index, argv.data());
}
