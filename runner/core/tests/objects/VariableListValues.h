// The variable-list tests' way of putting a real number under an id and reading it back.
#pragma once
#include <gtest/gtest.h>

#include "core/VariableList.h"

class VariableListValues : public ::testing::Test {
protected:
    static void Set(CVariableList& list, int32_t id, double v) {
        DynValue value = DynValue_Real(v);
        list.SetById(id, ARRAY_INDEX_NONE, &value);
    }
    // The value under the id as a real; fails the test when the list has none.
    static double Get(const CVariableList& list, int32_t id) {
        DynValue out = DynValue_Real(-1.0);
        EXPECT_TRUE(list.GetById(id, ARRAY_INDEX_NONE, &out));
        double d = DynValue_ToReal(&out);
        DynValue_Free(&out);
        return d;
    }
};
