// The assembler reads back what the interpreter's disassembler writes: whole listing lines give
// the same words, and the text alone (with the immediates the listing does not print) does too.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/Console.h"
#include "core/Variables.h"
#include "script/Bytecode.h"
#include "script/Disassembler.h"
#include "script/StringConstants.h"
#include "script/tests/BytecodeNamesFixture.h"
#include "tools/bytecode/Assembler.h"

namespace {
namespace KW_LOCAL {

using bytecode_test::Word;

uint32_t Branch(uint8_t opcode, int32_t words) { return static_cast<uint32_t>(opcode) << 24 | (words & 0x7FFFFF); }
std::vector<uint32_t> Double(uint8_t opcode, double d) {
    uint32_t halves[2];
    std::memcpy(halves, &d, 8);
    return {Word(opcode, VM_TYPE_DOUBLE) | VM_EXTRA_OPERAND_BIT, halves[0], halves[1]};
}

constexpr uint32_t kNamed = 0xA0000000u;  // scope in the word, no array index

class Assembler : public bytecode_test::BytecodeNamesTest {
protected:
    void SetUp() override {
        BytecodeNamesTest::SetUp();
        Function_Add("asm_test_function", nullptr, 0, 0);
        names_.function = [](const std::string& name) {
            int id = -1;
            return Code_Function_Find(name.c_str(), &id) ? id : -1;
        };
        names_.variable = [](const std::string& name) { return name == "speedy" ? 100001 : -1; };
        names_.string = [](const std::string& text) { return text == "hello" ? 0 : -1; };
    }
    static std::string Listing(const std::vector<uint32_t>& words) {
        VMBuffer code;
        code.m_pData = reinterpret_cast<const uint8_t*>(words.data());
        code.m_Length = static_cast<int32_t>(words.size() * 4);
        TErrStreamConsole console;
        VM_DisassembleCode("code", &code, &console);
        code.m_pData = nullptr;
        return console.Text();
    }
    // A listing line without its offset and bytes.
    static std::string TextOf(const std::string& line) {
        const size_t bytes = line.find(" : ") + 3;
        return line.substr(line.find(' ', bytes));
    }
    std::vector<uint32_t> Assemble(const std::string& text, std::string* error = nullptr) {
        std::vector<uint32_t> words;
        std::string failure;
        if (!kwasm::Assemble(text, names_, &words, &failure)) words.clear();
        if (error) *error = failure;
        return words;
    }

    kwasm::AssemblerNames names_;
};

TEST_F(Assembler, ListingsReadBackToTheirWords) {
    int function = -1;
    ASSERT_TRUE(Code_Function_Find("asm_test_function", &function));
    struct Case {
        std::vector<uint32_t> words;
        // What the text alone needs besides the listing's text: the bracketed immediate, or
        // the whole line where the listing prints the operand in a form no name table reads.
        const char* hidden;
        const char* text = nullptr;
    } cases[] = {
        {{Word(VM_OP_PUSH, VM_TYPE_INT) | VM_EXTRA_OPERAND_BIT, static_cast<uint32_t>(-7)}, ""},
        {Double(VM_OP_PUSH, 2.5), ""},
        {{Word(VM_OP_PUSH, VM_TYPE_LONG) | VM_EXTRA_OPERAND_BIT, static_cast<uint32_t>(-5), 0xFFFFFFFFu}, ""},
        {{Word(VM_OP_PUSH, VM_TYPE_BOOL) | VM_EXTRA_OPERAND_BIT, 1}, ""},
        {{Word(VM_OP_PUSH, VM_TYPE_FLOAT) | VM_EXTRA_OPERAND_BIT, 0x3F000000u}, ""},
        {{Word(VM_OP_PUSH, VM_TYPE_IMMEDIATE, 0, 0xFFFE) | VM_EXTRA_OPERAND_BIT}, ""},
        {{Word(VM_OP_PUSH, VM_TYPE_STRING) | VM_EXTRA_OPERAND_BIT, 0}, ""},
        {{Word(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, 0xFFFF) | VM_EXTRA_OPERAND_BIT, kNamed | 100001}, " [-1]"},
        {{Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 5)}, " [5]"},
        {{Word(VM_OP_PUSH_L, VM_TYPE_VARIABLE) | VM_EXTRA_OPERAND_BIT, 100003}, "", "push.l.v 100003"},
        {{Word(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, 0xFFFF) | VM_EXTRA_OPERAND_BIT, kNamed | 100001}, " [-1]"},
        // A store of the value above its index and scope: the listing prints the reference as
        // a number, the text names the variable.
        {{Word(VM_OP_POP, VM_TYPE_INT, VM_TYPE_VARIABLE, 0xFFFF) | VM_EXTRA_OPERAND_BIT, kNamed | 100001}, "",
         "pop.i.v $speedy$ [-1]"},
        // Delete: the listing prints no suffix for type 8.
        {{Word(VM_OP_POP, VM_TYPE_VARIABLE, 8, 0xFFF7) | VM_EXTRA_OPERAND_BIT, kNamed | 100001}, "",
         "pop.v.8 $speedy$ [-9]"},
        {{Word(VM_OP_POPV, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, 0xFFF6)}, " [-10]"},
        {{Word(VM_OP_CALL, VM_TYPE_INT, 0, 2) | VM_EXTRA_OPERAND_BIT, static_cast<uint32_t>(function)}, " [2]"},
        {{Word(VM_OP_CALL, VM_TYPE_INT, 0, 1) | VM_EXTRA_OPERAND_BIT, 100004}, " [1]"},
        {{Word(VM_OP_CALLV, VM_TYPE_VARIABLE, 0, 3)}, " [3]"},
        {{Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0x8001)}, " [0x8001]"},
        {{Word(VM_OP_SET, VM_TYPE_INT, VM_TYPE_DOUBLE, 0x0300)}, " [0x300]"},
        {{Word(VM_OP_CONV, VM_TYPE_INT, VM_TYPE_VARIABLE)}, ""},
        {{Word(VM_OP_ADD, VM_TYPE_VARIABLE, VM_TYPE_STRING)}, ""},
        {{Word(VM_OP_NEG, VM_TYPE_INT)}, ""},
        {{Word(VM_OP_POPZ, VM_TYPE_VARIABLE)}, ""},
        {{Word(VM_OP_RET, VM_TYPE_VARIABLE)}, ""},
        {{Word(VM_OP_EXIT, VM_TYPE_INT)}, ""},
        {{Branch(VM_OP_B, 2)}, ""},
        {{Branch(VM_OP_BT, 0)}, ""},
        {{Branch(VM_OP_PUSHENV, 5)}, ""},
        {{Word(VM_OP_BREAK, VM_TYPE_IMMEDIATE, 0, 0xFFFF) | VM_EXTRA_OPERAND_BIT}, ""},
        // The breakpoint word's second type shows nowhere in the text: only its line reads back.
        {{VM_BREAKPOINT_WORD}, nullptr},
    };
    for (const Case& c : cases) {
        const std::string listing = Listing(c.words);
        EXPECT_EQ(Assemble(listing), c.words) << listing;
        if (!c.hidden) continue;
        const std::string text = c.text ? c.text : TextOf(listing.substr(0, listing.size() - 1)) + c.hidden;
        std::string error;
        EXPECT_EQ(Assemble(text, &error), c.words) << listing << text << "\n" << error;
    }
}

TEST_F(Assembler, LabelsAndListingOffsetsPlaceBranches) {
    // A loop whose branches go forward and back over instructions with operands.
    const std::vector<uint32_t> loop = {
        Word(VM_OP_PUSH, VM_TYPE_INT) | VM_EXTRA_OPERAND_BIT, 3,
        Branch(VM_OP_BF, 4),
        Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1),
        Word(VM_OP_POPZ, VM_TYPE_INT),
        Branch(VM_OP_B, -5),
        Word(VM_OP_EXIT, VM_TYPE_DOUBLE),
    };
    EXPECT_EQ(Assemble("start:\n"
                       "  push.i 3      ; the count\n"
                       "  bf done\n"
                       "  push.i.e 1\n"
                       "  popz.i\n"
                       "  b start\n"
                       "done:\n"
                       "  exit.d\n"),
              loop);
    EXPECT_EQ(Assemble(Listing(loop)), loop);
    // A with block: pushenv to its popenv, popenv back to the body; a popenv without a target
    // leaves the block early.
    EXPECT_EQ(Assemble("push.i.e -3\npushenv end\nbody:\npopenv\nb after\nend:\npopenv body\nafter:\n"),
              (std::vector<uint32_t>{Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 0xFFFD), Branch(VM_OP_PUSHENV, 3),
                                     Word(VM_OP_POPENV, 0, 0xF), Branch(VM_OP_B, 2), Branch(VM_OP_POPENV, -2)}));
    // An integer operand may name a label: its offset.
    EXPECT_EQ(Assemble("push.i there\nexit.d\nthere:\n"),
              (std::vector<uint32_t>{Word(VM_OP_PUSH, VM_TYPE_INT) | VM_EXTRA_OPERAND_BIT, 12, Word(VM_OP_EXIT, 0)}));
}

TEST_F(Assembler, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"push.i 1\nfrob.i", "line 2: unknown mnemonic frob.i"},
        {"push.v", "line 1: the operand  is no variable"},
        {"call.i no_such_function [0]", "line 1: unknown function no_such_function"},
        {"push.v $nobody$ [-1]", "line 1: unknown variable nobody"},
        {"push.s \"absent\"", "line 1: unknown string absent"},
        {"b nowhere", "line 1: the branch target nowhere is neither a label nor an offset"},
        {"here:\nhere:", "line 2: the label here is set twice"},
        {"pop.v $speedy$", "line 1: unknown mnemonic pop.v"},
        {"00000000 : 0000059e                 popz.i", "line 1: the bytes are popz.v, the text says popz.i"},
        {"00000004 : 0000059e                 popz.v", "line 1: the listing's offset 00000004 is not the instruction's 0"},
        {"00000000 : 000002c0                 push.i    3", "line 1: the bytes do not hold one whole instruction"},
        {"push.i.e 70000", "line 1: the operand 70000 is no immediate"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(Assemble(c.text, &error).empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace KW_LOCAL
}  // namespace
