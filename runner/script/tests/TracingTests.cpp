// Script tracing: with the -trace setting every run and every script call logs the code's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/tests/support/TestExit.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/tests/InterpreterFixture.h"
#include "tools/bytecode/Assembler.h"

namespace {
namespace KW_LOCAL {

// Assembles with an empty name table, so the texts here give their call target as a number.
std::vector<uint32_t> Words(const std::string& text) {
    std::vector<uint32_t> words;
    std::string error;
    EXPECT_TRUE(kwasm::Assemble(text, kwasm::AssemblerNames{}, &words, &error)) << error;
    return words;
}

TEST_F(InterpreterTest, TracingLogsRunsAndScriptCalls) {
    // The record lambda captures nothing, so it reaches the callee through a static variable.
    static TestCode* callee = nullptr;
    const std::vector<uint32_t> calleeWords = Words("push.i.e 3\nret.i\n");
    TestCode calleeCode(calleeWords.data(), calleeWords.size());
    calleeCode.code.m_pName = "gml_Script_callee";
    callee = &calleeCode;
    const JSScriptTableHooks saved = g_JSScriptTableHooks;
    g_JSScriptTableHooks.record = [](int32_t index) -> void* { return index == 0 ? callee : nullptr; };
    g_JSScriptTableHooks.code = [](void* record) { return &static_cast<TestCode*>(record)->code; };
    // Function id 100000 arrives at the record hook as script index 0, and the callee's 3 is
    // passed on as the caller's own result.
    const std::vector<uint32_t> caller = Words("call.i 100000 [0]\nret.v\n");

    for (const bool trace : {false, true}) {
        g_VMTraceScripts = trace;
        TestExitGuard guard;
        EXPECT_EQ(Run(caller).real, 3);
        const std::string log = guard.MainText();
        // Neither search text occurs within the other, so a run and a call are told apart; the
        // newline makes the name end its line.
        EXPECT_EQ(log.find("script = gml_Script_test\n") != std::string::npos, trace) << log;
        EXPECT_EQ(log.find("script call = gml_Script_callee\n") != std::string::npos, trace) << log;
    }
    g_VMTraceScripts = false;
    // The record hook hands out a pointer to this test's local code, so the saved hooks must be
    // back before that goes out of scope.
    g_JSScriptTableHooks = saved;
}

}  // namespace KW_LOCAL
}  // namespace
