/*
 * These tests pin the exact text the disassembler writes for single instructions and for a whole
 * listing. Each test builds its code in a Block, one raw word or operand at a time, and has it
 * written to a console whose text is then compared. Most cases run at offset 0 through One, while
 * the branch test starts further in, so that a backward target stays within the block. The string
 * and function tables are global state, so the first test fills them before it disassembles
 * anything and TearDown resets the watch strings.
 */
#include <gtest/gtest.h>

#include <cstring>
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

namespace {
namespace KW_LOCAL {

using bytecode_test::Word;

// A code block assembled from words and operands.
struct Block {
    // Expected hex lists these bytes in memory order, so on a little-endian host the opcode, in
    // the top byte of the word, is printed last.
    std::vector<uint8_t> bytes;

    template <typename T>
    Block& Put(T value) {
        // The raw bytes of the value are appended, so the type of T fixes the operand's size. That
        // is why callers spell out int32_t{1} (4 bytes) or int64_t{-5} (8 bytes): a wrong width
        // would change both the hex and the instruction's length.
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        return *this;
    }
};

class Disassembler : public bytecode_test::BytecodeNamesTest {
protected:
    void TearDown() override {
        // The watch table points at an array local to the test body, which is gone by now, so the
        // pointer must not outlive the test.
        g_WatchStrings = WatchStringTable{};
        BytecodeNamesTest::TearDown();
    }

    // The text one instruction writes at an offset of the block.
    static std::string One(const Block& block, int32_t offset, int32_t* next = nullptr) {
        TErrStreamConsole console;
        const int32_t n = VM_DisassembleInstruction("code", block.bytes.data(), static_cast<int32_t>(block.bytes.size()),
                                                    offset, &console);
        // The return value is the offset of the following instruction: 0x24 for a 4-byte branch at
        // 0x20.
        if (next) *next = n;
        return console.Text();
    }
};

TEST_F(Disassembler, ColumnsAndOperands) {
    // The function needs no routine because it is only looked up by name and never run.
    Function_Add("dis_test_function", nullptr, 0, 0);
    int functionId = -1;
    ASSERT_TRUE(Code_Function_Find("dis_test_function", &functionId));
    const char* const watch[] = {"watched"};
    g_WatchStrings = WatchStringTable{1, watch};

    // Each row puts one instruction at offset 0. A relative branch therefore shows its distance
    // directly: 2 words give 0x00000008. The last row has both type nibbles 0, which is the double
    // type, hence ".d.d"; its 11 characters overrun the 10-column mnemonic field, so no padding
    // follows.
    struct Case {
        Block block;
        const char* text;
    } cases[] = {
        // Mnemonic at column 36, operand at column 46.
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_BOOL, 0, 0)).Put(int32_t{1}),
         "00000000 : 000004c001000000         push.b    true\n"},
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_BOOL, 0, 0)).Put(int32_t{0}),
         "00000000 : 000004c000000000         push.b    false\n"},
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_DOUBLE, 0, 0)).Put(2.5),
         "00000000 : 000000c00000000000000440 push.d    2.500000\n"},
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_FLOAT, 0, 0)).Put(0.5f),
         "00000000 : 000001c00000003f         push.f    0.500000\n"},
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_LONG, 0, 0)).Put(int64_t{-5}),
         "00000000 : 000003c0fbffffffffffffff push.l    -5\n"},
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_INT, 0, 0)).Put(int32_t{-7}),
         "00000000 : 000002c0f9ffffff         push.i    -7\n"},
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_IMMEDIATE, 0, 0xFFFE)),
         "00000000 : feff0fc0                 push.e    -2\n"},
        // Two suffixes count 4 columns; the line is padded even with nothing after it.
        {Block().Put(Word(VM_OP_ADD, VM_TYPE_INT, VM_TYPE_DOUBLE, 0)),
         "00000000 : 0000020c                 add.i.d   \n"},
        // ".ds" counts 2 columns like any suffix.
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_DEBUG_STRING, 0, 0)).Put(int32_t{0}),
         "00000000 : 000007c000000000         push.ds    \"watched\"\n"},
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_DEBUG_STRING, 0, 0)).Put(int32_t{1}),
         "00000000 : 000007c001000000         push.ds    \"<null>\"\n"},
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_STRING, 0, 0)).Put(int32_t{0}),
         "00000000 : 000006c000000000         push.s    \"hello\"\n"},
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_STRING, 0, 0)).Put(int32_t{-3}),
         "00000000 : 000006c0fdffffff         push.s    \"<null>\"\n"},
        // Variables: named when bit 29 is set; the scope comes from the immediate.
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, 0xFFFF)).Put(0x20000000u | 100001u),
         "00000000 : ffff05c0a1860120         push.v    $speedy$\n"},
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, 0xFFFF)).Put(100001u),
         "00000000 : ffff05c0a1860100         push.v    $unknown$\n"},
        {Block().Put(Word(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, 0xFFFF)).Put(0x20000000u | 99999u),
         "00000000 : ffff05c09f860120         push.v    $unknown$\n"},
        // No suffix for opcodes with bit 5 set.
        {Block().Put(Word(VM_OP_POPZ, VM_TYPE_VARIABLE, 0, 0)),
         "00000000 : 0000059e                 popz.v    \n"},
        {Block().Put(Word(VM_OP_RET, VM_TYPE_VARIABLE, 0, 0)),
         "00000000 : 0000059c                 ret.v     \n"},
        {Block().Put(Word(VM_OP_B, 0, 0, 0x0002)),
         "00000000 : 020000b6                 b         0x00000008\n"},
        {Block().Put(VM_BREAKPOINT_WORD), "00000000 : 0000ffff                 break     0\n"},
        {Block().Put(Word(0x16, 0, 0, 0)), "00000000 : 00000016                 unknown.d.d\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(One(c.block, 0), c.text);

    Block call = Block().Put(Word(VM_OP_CALL, VM_TYPE_INT, 0, 2)).Put(int32_t{functionId});
    // The id depends on what is registered, so the hex part can vary; the comparison starts at
    // column 36, after the address and the bytes.
    EXPECT_EQ(One(call, 0).substr(36), "call.i    dis_test_function\n");
    // With 100004 as the operand the listing shows the plain number instead of a function name.
    Block script = Block().Put(Word(VM_OP_CALL, VM_TYPE_INT, 0, 2)).Put(int32_t{100004});
    EXPECT_EQ(One(script, 0).substr(36), "call.i    100004\n");
}

TEST_F(Disassembler, ABranchBackWritesItsTarget) {
    Block block;
    // Eight 4-byte instructions fill offsets 0 to 0x1F, which puts the branch at 0x20.
    for (int i = 0; i < 8; ++i) block.Put(Word(VM_OP_POPZ, VM_TYPE_INT, 0, 0));
    // The distance is a signed 23-bit word count: 0x7FFFFE is -2, so the target is 0x20 - 2 * 4 =
    // 0x18. Bit 23 stays clear, as the expected byte 7f shows.
    block.Put(static_cast<uint32_t>(VM_OP_B) << 24 | 0x7FFFFEu);  // 2 words back from 0x20
    int32_t next = 0;
    EXPECT_EQ(One(block, 0x20, &next), "00000020 : feff7fb6                 b         0x00000018\n");
    EXPECT_EQ(next, 0x24);
}

TEST_F(Disassembler, AListingStopsAtAnInstructionCutByTheEnd) {
    Block block;
    block.Put(Word(VM_OP_PUSH, VM_TYPE_INT, 0, 0)).Put(int32_t{3});
    // The block is now 16 bytes long: 8 for the first push, then a word and half an operand. The
    // second push would need to reach byte 20, so nothing of it may appear in the listing.
    block.Put(Word(VM_OP_PUSH, VM_TYPE_DOUBLE, 0, 0)).Put(int32_t{0});  // 4 of its 8 operand bytes
    std::vector<uint8_t> bytes = block.bytes;
    // The buffer only borrows the vector's bytes, so the vector has to outlive each listing.
    VMBuffer code;
    code.m_pData = bytes.data();
    code.m_Length = static_cast<int32_t>(bytes.size());
    TErrStreamConsole console;
    VM_DisassembleCode("code", &code, &console);
    EXPECT_EQ(std::string(console.Text()), "00000000 : 000002c003000000         push.i    3\n");

    // A word cut by the end (two bytes left) is not read either.
    code.m_Length = 10;
    // A second console keeps the first listing out of this comparison.
    TErrStreamConsole cut;
    VM_DisassembleCode("code", &code, &cut);
    EXPECT_EQ(std::string(cut.Text()), "00000000 : 000002c003000000         push.i    3\n");
    // The vector owns these bytes, so the buffer drops its pointer before it goes out of scope.
    code.m_pData = nullptr;
}

}  // namespace KW_LOCAL
}  // namespace
