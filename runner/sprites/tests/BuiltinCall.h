// Calls a registered built-in as compiled scripts do, through its index.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/tests/support/BuiltinCall.h"

// The built-in's result as a real (NaN for any other kind). The values are freed afterwards.
inline double CallBuiltinWith(const char* name, CInstance* self, std::vector<DynValue> values) {
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<DynValue*> argv;
    for (DynValue& v : values) argv.push_back(&v);
    DynValue result = DynValue_Undefined();
    kwtest::CallBuiltinByIndex(self, self, &result, static_cast<int>(argv.size()), index, argv.data());
    const double r = result.Kind() == VALUE_REAL ? result.real : std::nan("");
    DynValue_Free(&result);
    for (DynValue& v : values) DynValue_Free(&v);
    return r;
}

// Whether the built-in set no result (it is as the call started it). The values are freed.
inline bool CallLeavesResult(const char* name, CInstance* self, std::initializer_list<double> numbers) {
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<DynValue> values;
    for (double n : numbers) values.push_back(DynValue_Real(n));
    std::vector<DynValue*> argv;
    for (DynValue& v : values) argv.push_back(&v);
    DynValue result = DynValue_Undefined();
    kwtest::CallBuiltinByIndex(self, self, &result, static_cast<int>(argv.size()), index, argv.data());
    const bool left = kwtest::IsStartingResult(result);
    DynValue_Free(&result);
    return left;
}

inline double CallBuiltin(const char* name, CInstance* self, std::initializer_list<double> numbers) {
    std::vector<DynValue> values;
    for (double n : numbers) values.push_back(DynValue_Real(n));
    return CallBuiltinWith(name, self, std::move(values));
}
