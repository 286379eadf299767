// Code blocks assembled by hand for interpreter tests: instruction words, a code entry over
// them, and a fixture that runs them with a locals object and checks the errors they report.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Code.h"
#include "core/tests/support/TestExit.h"
#include "script/Bytecode.h"
#include "script/Interpreter.h"
#include "script/tests/ScriptObjectFixture.h"

inline uint32_t Word(uint8_t opcode, uint8_t first, uint8_t second = 0, uint16_t low = 0) {
    return static_cast<uint32_t>(opcode) << 24 | static_cast<uint32_t>(second & 0x0F) << 20 |
           static_cast<uint32_t>(first & 0x0F) << 16 | low;
}

// push.l of local slot n.
inline std::vector<uint32_t> PushLocal(int32_t slot) {
    return {Word(VM_OP_PUSH_L, VM_TYPE_VARIABLE) | VM_EXTRA_OPERAND_BIT, static_cast<uint32_t>(100000 + slot)};
}

// A code entry over words the test owns (the entry deletes its buffer when it goes).
struct TestCode {
    CCode code{0, false};
    TestCode(const uint32_t* words, size_t count) {
        auto* buffer = new VMBuffer();
        buffer->m_pData = reinterpret_cast<const uint8_t*>(words);
        buffer->m_Length = static_cast<int32_t>(count * 4);
        code.m_pName = "gml_Script_test";
        code.m_pBytecode = buffer;
    }
};

inline std::vector<uint32_t> PushI(int16_t v) { return {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, static_cast<uint16_t>(v))}; }

struct ErrorCase {
    std::vector<uint32_t> words;
    int exitCode;
    const char* text;
};

class InterpreterTest : public ScriptObjectTest {
protected:
    void TearDown() override {
        g_pVMCurrentFrame = nullptr;
        ScriptObjectTest::TearDown();
    }

    // Runs the words with a locals object whose slots 0 and 1 hold 7 and 8.
    DynValue Run(const std::vector<uint32_t>& words, ZUObjectBase* locals = nullptr, int32_t argc = 0,
                 DynValue* args = nullptr) {
        m_Words = words;
        TestCode code(m_Words.data(), m_Words.size());
        if (!locals) locals = Locals();
        DynValue result = DynValue_Real(-1);
        VM_ExecScript(&code.code, nullptr, nullptr, &result, locals, argc, args, 0, nullptr);
        return result;
    }

    ZUObjectBase* Locals() {
        if (!m_Locals) {
            m_Locals = ZUObjectBase_NewEmpty(4);
            m_Locals->m_pSlots[0] = DynValue_Real(7);
            m_Locals->m_pSlots[1] = DynValue_Real(8);
        }
        return m_Locals;
    }

    static std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> parts) {
        std::vector<uint32_t> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    // Each block ends the process with the exit code after reporting the text.
    template <size_t N>
    void ExpectErrors(const ErrorCase (&cases)[N]) {
        for (const auto& c : cases) {
            TestExitGuard guard;
            EXPECT_EQ(CatchExit([&] { Run(c.words); }), c.exitCode) << c.text;
            EXPECT_NE(guard.MainText().find(c.text), std::string::npos) << guard.MainText();
            g_pVMCurrentFrame = nullptr;
        }
    }

    std::vector<uint32_t> m_Words;
    ZUObjectBase* m_Locals = nullptr;
};

constexpr uint32_t kNoIndex = 1u << 31;
constexpr uint32_t kScopeInWord = 1u << 29;

// push/pop of a variable: scope in the immediate, the reference's bits and slot.
inline std::vector<uint32_t> VarOp(uint8_t opcode, uint8_t first, uint8_t second, int16_t scope, uint32_t bits, int32_t slot) {
    return {Word(opcode, first, second, static_cast<uint16_t>(scope)) | VM_EXTRA_OPERAND_BIT,
            bits | static_cast<uint32_t>(100000 + slot)};
}


