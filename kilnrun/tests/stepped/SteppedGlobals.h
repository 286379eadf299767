// What the games stepped in process left in their globals, read as the tests check them.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "core/Variables.h"
#include "script/Interpreter.h"

namespace stepped_test {

// The real (or boolean) value of global.<name>; not a number, with a failure, when it is unset.
inline double Global(const char* name) {
    DynValue value = DynValue_Real(NAN);
    const int32_t id = Code_Variable_FindGlobal(name) + VARIABLE_ID_BASE;
    EXPECT_GE(id, VARIABLE_ID_BASE) << name;
    if (id < VARIABLE_ID_BASE || !Global_GetVariable(id, ARRAY_INDEX_NONE, &value)) ADD_FAILURE() << "global." << name << " unset";
    const double real = value.Kind() == VALUE_REAL || value.Kind() == VALUE_BOOL ? value.real : NAN;
    DynValue_Free(&value);
    return real;
}

}  // namespace stepped_test
