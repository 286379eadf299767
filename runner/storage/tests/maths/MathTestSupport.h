// Helpers of the maths and string tests: argument values that free themselves, a direct call
// of a handler, and a fixture that collects the family's non-fatal error reports.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/RuntimeError.h"
#include "core/tests/support/BuiltinCall.h"

inline DynValue RealArg(double d) { return DynValue_Real(d); }
inline DynValue BoolArg(double d) {
    DynValue v = DynValue_Real(d);
    v.kind = VALUE_BOOL;
    return v;
}
inline DynValue Int32Arg(int32_t i) {
    DynValue v = DynValue_Undefined();
    v.bits = 0;
    v.kind = VALUE_INT32;
    v.i32 = i;
    return v;
}
inline DynValue Int64Arg(int64_t i) {
    DynValue v = DynValue_Undefined();
    v.kind = VALUE_INT64;
    v.i64 = i;
    return v;
}
inline DynValue StringArg(const char* text) {
    DynValue v = DynValue_Undefined();
    DynValue_InitString(&v, text);
    return v;
}
// A string value without a text record (reads as a missing text).
inline DynValue NullStringArg() {
    DynValue v = DynValue_Undefined();
    v.kind = VALUE_STRING;
    v.str = nullptr;
    return v;
}
inline DynValue ArrayArg(std::vector<double> values) {
    DynValue v = DynValue_Undefined();
    DynValue_NewRealArray(&v, static_cast<int>(values.size()), values.data());
    return v;
}
// A second reference to an array or string, as the call passes a variable's value.
inline DynValue CopyArg(const DynValue& source) {
    DynValue v = DynValue_Undefined();
    DynValue_Assign(&v, &source);
    return v;
}

// Calls a handler directly with the given arguments (which it then frees) and keeps the result.
class HandlerCall {
public:
    HandlerCall(BuiltinHandler handler, std::vector<DynValue> args) : m_Args(std::move(args)) {
        DynValue_SetUndefinedRaw(&m_Result);
        try {
            kwtest::CallHandler(handler, &m_Result, nullptr, nullptr, static_cast<int>(m_Args.size()),
                               m_Args.empty() ? nullptr : m_Args.data());
        } catch (...) {  // an intercepted process exit: the destructor will not run
            Release();
            throw;
        }
    }
    ~HandlerCall() { Release(); }
    HandlerCall(const HandlerCall&) = delete;
    HandlerCall& operator=(const HandlerCall&) = delete;

    const DynValue& Result() const { return m_Result; }
    // The built-in set no result: it is as the call started it.
    bool LeftAsGiven() const { return kwtest::IsStartingResult(m_Result); }
    uint32_t Kind() const { return m_Result.kind; }
    double Real() const {
        EXPECT_EQ(m_Result.kind, static_cast<uint32_t>(VALUE_REAL));
        return m_Result.real;
    }
    std::string Text() const {
        EXPECT_EQ(m_Result.kind, static_cast<uint32_t>(VALUE_STRING));
        const char* t = DynValue_GetText(&m_Result);
        return t ? std::string(t) : std::string();
    }

private:
    void Release() {
        for (DynValue& a : m_Args) DynValue_Free(&a);
        m_Args.clear();
        DynValue_Free(&m_Result);
        DynValue_SetUndefinedRaw(&m_Result);
    }
    std::vector<DynValue> m_Args;
    DynValue m_Result;
};

// Collects the non-fatal reports of the family while a test runs.
class MathReportTest : public ::testing::Test {
protected:
    static std::vector<std::string>& Reports() {
        static std::vector<std::string> reports;
        return reports;
    }
    void SetUp() override {
        Reports().clear();
        m_Previous = Runtime_SetErrorReporter([](const char* message, bool) { Reports().push_back(message); });
    }
    void TearDown() override { Runtime_SetErrorReporter(m_Previous); }

private:
    RuntimeErrorReporter m_Previous = nullptr;
};

// Readable names for table-driven cases: the row's description, made an identifier.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        std::string name;
        for (const char* p = info.param.what; *p; ++p) {
            const char c = *p;
            const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            name.push_back(keep ? c : '_');
        }
        return name + "_" + std::to_string(info.index);
    }
};

