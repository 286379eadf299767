// Interpreter runs over code blocks assembled by hand: the stack instructions, the result of a
// run, growth of the value stack, the frame chain and the errors of unbuilt instructions.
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

namespace {

uint32_t Word(uint8_t opcode, uint8_t first, uint8_t second = 0, uint16_t low = 0) {
    return static_cast<uint32_t>(opcode) << 24 | static_cast<uint32_t>(second & 0x0F) << 20 |
           static_cast<uint32_t>(first & 0x0F) << 16 | low;
}

// push.l of local slot n.
std::vector<uint32_t> PushLocal(int32_t slot) {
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

    std::vector<uint32_t> m_Words;
    ZUObjectBase* m_Locals = nullptr;
};

const uint32_t kPopzValue = Word(VM_OP_POPZ, VM_TYPE_VARIABLE);

TEST_F(InterpreterTest, StackInstructionsLeaveTheExpectedResult) {
    const uint32_t two = 0, half = 0x3FF40000;  // the real 1.25, low word first
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        double result;
    } cases[] = {
        {"empty code leaves the result alone", {}, -1},
        {"only a 4-byte entry left leaves it alone", {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 5)}, -1},
        {"push.l", PushLocal(0), 7},
        {"popz.v drops the top value", Join({PushLocal(0), PushLocal(1), {kPopzValue}}), 7},
        {"push.i then popz.i", Join({PushLocal(1), {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 0xFFFF),
                                                     Word(VM_OP_POPZ, VM_TYPE_INT)}}), 8},
        {"push.d then popz.d", Join({PushLocal(1), {Word(VM_OP_PUSH, VM_TYPE_DOUBLE) | VM_EXTRA_OPERAND_BIT, two,
                                                     half, Word(VM_OP_POPZ, VM_TYPE_DOUBLE)}}), 8},
        {"pop.e.v swaps the top two values", Join({PushLocal(0), PushLocal(1),
                                                   {Word(VM_OP_POP, VM_TYPE_IMMEDIATE, VM_TYPE_VARIABLE, 0x0004)}}), 7},
        {"pop.e.i with a stack move drops the entries", Join({PushLocal(0), {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 3),
                                                  Word(VM_OP_POP, VM_TYPE_IMMEDIATE, VM_TYPE_INT, 0x0100)}}), 7},
        {"dup.v 0 copies the top", Join({PushLocal(1), {Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0), kPopzValue}}), 8},
        {"dup.v 1 copies two in order", Join({PushLocal(0), PushLocal(1), {Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 1),
                                                                            kPopzValue}}), 7},
        {"dup.v with bit 15 copies one entry down",
         Join({PushLocal(0), PushLocal(1), {Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0x8001)}}), 7},
        {"dup.i copies 4-byte entries", Join({PushLocal(1), {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1),
                                                              Word(VM_OP_DUP, VM_TYPE_INT, 0, 0), Word(VM_OP_POPZ, VM_TYPE_INT),
                                                              Word(VM_OP_POPZ, VM_TYPE_INT)}}), 8},
        {"the swap form moves the top beneath the next",
         Join({PushLocal(0), PushLocal(1), {Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0x0111)}}), 7},
    };
    for (auto& c : cases) {
        const DynValue result = Run(c.words);
        EXPECT_EQ(result.Kind(), VALUE_REAL) << c.name;
        EXPECT_EQ(result.real, c.result) << c.name;
    }
    EXPECT_EQ(g_pVMCurrentFrame, nullptr);
}

TEST_F(InterpreterTest, ValuesOnTheStackHoldTheirOwnReferences) {
    ZUObjectBase* locals = Locals();
    DynValue_SetUndefinedRaw(&locals->m_pSlots[2]);
    DynValue_SetString(&locals->m_pSlots[2], "text");
    SharedText* record = locals->m_pSlots[2].str;
    // Copies made and dropped return their references; the one left is the result's.
    const uint32_t dup = Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0);
    DynValue result = Run(Join({PushLocal(2), {dup, dup, kPopzValue, kPopzValue}}));
    ASSERT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_EQ(result.str, record);
    EXPECT_EQ(record->refCount, 2);  // the local and the result
    DynValue_Free(&result);
}

TEST_F(InterpreterTest, TheStackGrowsForDeepPushesAndManyArguments) {
    std::vector<uint32_t> words;
    for (int i = 0; i < 10000; ++i) {
        words.push_back(Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1));
        words.push_back(Word(VM_OP_PUSH, VM_TYPE_IMMEDIATE, 0, 2));
        words.push_back(Word(VM_OP_DUP, VM_TYPE_INT, 0, 0));
    }
    const std::vector<uint32_t> last = PushLocal(0);
    words.insert(words.end(), last.begin(), last.end());
    EXPECT_EQ(Run(words).real, 7);

    std::vector<DynValue> args(2000, DynValue_Real(3));
    EXPECT_EQ(Run(PushLocal(1), nullptr, static_cast<int32_t>(args.size()), args.data()).real, 8);
}

TEST_F(InterpreterTest, ARunMakesAndReleasesItsOwnLocals) {
    const uint32_t word = Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1);
    TestCode code(&word, 1);
    ZUObjectBase* self = Ordinary();
    g_ScopeChainHead = nullptr;
    VM_ExecScript(&code.code, self, self, nullptr, nullptr, 0, nullptr, 1, nullptr);
    // Self was on the scope chain for the run only, and its link goes with it.
    EXPECT_EQ(g_ScopeChainHead, nullptr);
    EXPECT_EQ(self->m_pLink, nullptr);
    EXPECT_EQ(g_pVMCurrentFrame, nullptr);
}

TEST_F(InterpreterTest, ErrorsNameTheirInstruction) {
    struct Case {
        std::vector<uint32_t> words;
        int exitCode;
        const char* text;
    } cases[] = {
        {{Word(VM_OP_ADD, VM_TYPE_INT, VM_TYPE_INT)}, 1, "DoAdd: not available in this build"},
        {{Word(VM_OP_B, 0)}, 1, "DoBranch: not available in this build"},
        {Join({PushLocal(3)}), -1, "local variable"},
        {{Word(VM_OP_POP, VM_TYPE_DOUBLE)}, -1, "Pop :: Execution Error - Instruction malformed"},
        {{Word(VM_OP_BREAK, VM_TYPE_IMMEDIATE)}, 1, "DoBreak: not available in this build"},
    };
    for (auto& c : cases) {
        TestExitGuard guard;
        EXPECT_EQ(CatchExit([&] { Run(c.words); }), c.exitCode) << c.text;
        EXPECT_NE(guard.MainText().find(c.text), std::string::npos) << guard.MainText();
        g_pVMCurrentFrame = nullptr;
    }
}

}  // namespace
