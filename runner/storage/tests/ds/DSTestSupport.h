// Shared fixture of the data-structure tests: fresh handle tables, captured consoles and a
// recording error report, and small helpers to build values and call handlers.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/tests/support/TestExit.h"

struct ReportedError {
    std::string message;
    bool fatal;
};

class DSTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Values made here are released when the test ends.
    DynValue R(double d);
    DynValue S(const char* text);
    DynValue I64(int64_t v);
    DynValue Bool(bool b);
    DynValue Undef();

    // Calls a handler with the arguments (copied); the result is released at the end.
    DynValue Call(BuiltinHandler handler, std::initializer_list<DynValue> args);

    std::vector<ReportedError>& Errors();
    int ErrorCount(const std::string& message);
    std::string Output() const { return m_Guard->OutputText(); }

    std::unique_ptr<TestExitGuard> m_Guard;
    std::vector<DynValue> m_Owned;
};

std::string TextOf(const DynValue& v);
