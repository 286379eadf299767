// A test process with the application linked in as the runner links it: the maths built-ins
// registered (with any built-ins a test installs in their place first), the link record taken
// and every module's references bound by name, a global object and one instance to run
// scripts on, and the run-time errors captured instead of reported.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/CompiledCode.h"
#include "core/tests/support/TestExit.h"

class LinkedApp : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Built-ins the test stands in for (registered before the references are bound).
    virtual void InstallBuiltins() {}
    // Registers a handler unless a built-in of that name is registered already.
    static void AddBuiltin(const char* name, BuiltinHandler handler, int argc = -1);

    // Runs a script on the instance with numeric arguments; the result is left in `result`. A
    // run-time error stops the script, as it ends a real run.
    void Run(CompiledScriptFunction script, std::initializer_list<double> args, DynValue* result = nullptr);
    // The same with value arguments.
    void RunValues(CompiledScriptFunction script, const std::vector<DynValue>& args, DynValue* result = nullptr);
    // Runs a script whose result is a one-row array of numbers.
    std::vector<double> RunArray(CompiledScriptFunction script, std::initializer_list<double> args);

    // The messages of the run-time errors raised since SetUp (or the last TakeErrors).
    std::vector<std::string> TakeErrors();

    CInstance* m_Self = nullptr;

private:
    std::unique_ptr<TestExitGuard> m_Guard;
    ZUObjectBase* m_SavedGlobal = nullptr;
    int32_t m_SavedVariableCount = 0;
    RuntimeErrorReporter m_SavedReporter = nullptr;
};

// The numbers of a one-row array value (empty when it is none).
std::vector<double> ArrayNumbers(const DynValue* value);
