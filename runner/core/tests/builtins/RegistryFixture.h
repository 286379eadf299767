// Shared set-up of the registry tests: an empty table and no lookups installed before and after
// each test, and small helpers that make argument values.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/RuntimeError.h"

inline void ResetRegistry() {
    Function_FreeAll();
    g_pCurrentFunction = nullptr;
    g_CurrentFunctionName = "";
    g_FunctionLookupHooks = FunctionLookupHooks{};
    g_CodeIsCompiled = false;
    Value_SetObjectToNumberHook(nullptr);
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRegistry(); }
    void TearDown() override {
        ResetRegistry();
        g_GameExitPathSet = false;
        RoomChangeCode = -1;
    }
};

// A value that frees what it holds when it goes out of scope.
struct HeldValue {
    DynValue v;
    HeldValue() { DynValue_SetUndefinedRaw(&v); }
    ~HeldValue() { DynValue_Free(&v); }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;
};

inline DynValue MakeKind(uint32_t kind, uint64_t bits) {
    DynValue v;
    v.bits = bits;
    v.flags = 0;
    v.kind = kind;
    return v;
}
inline DynValue RealValue(double d) { return DynValue_Real(d); }
inline DynValue BoolValue(double d) {
    DynValue v = DynValue_Real(d);
    v.kind = VALUE_BOOL;
    return v;
}
inline DynValue Int32Value(int32_t i) {
    DynValue v = MakeKind(VALUE_INT32, 0);
    v.i32 = i;
    return v;
}
inline DynValue Int64Value(int64_t i) {
    DynValue v = MakeKind(VALUE_INT64, 0);
    v.i64 = i;
    return v;
}
inline DynValue PointerValue(void* p) {
    DynValue v = MakeKind(VALUE_PTR, 0);
    v.ptr = p;
    return v;
}
