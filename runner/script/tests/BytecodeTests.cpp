/*
 * Pins down the bytecode format as the decoding helpers read it: the fields of an instruction
 * word, the sizes of operands and stack entries, opcode names, the flag bits of variable
 * references, and the conversion of stack entries to values. Most tests build words or raw bytes
 * by hand and compare the decoded answers with literal numbers. The last test also follows
 * reference counts and string handles, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/Bytecode.h"

namespace {
namespace KW_LOCAL {

// The opcode takes the top byte, the second type bits 20 to 23, the first type bits 16 to 19, and
// the immediate the low 16 bits. Types are cut to four bits so that they cannot spill into a
// neighbouring field.
uint32_t Word(uint8_t opcode, uint8_t first, uint8_t second, uint16_t immediate) {
    return static_cast<uint32_t>(opcode) << 24 | static_cast<uint32_t>(second & 0x0F) << 20 |
           static_cast<uint32_t>(first & 0x0F) << 16 | immediate;
}

TEST(Bytecode, FieldsOfTheInstructionWord) {
    const uint32_t set = Word(VM_OP_SET, VM_TYPE_INT, VM_TYPE_DOUBLE, 0x0300);
    EXPECT_EQ(VM_Opcode(set), VM_OP_SET);
    // The set opcode is 0x15, which is 21.
    EXPECT_EQ(VM_HandlerSlot(set), 21);
    EXPECT_EQ(VM_FirstType(set), VM_TYPE_INT);
    EXPECT_EQ(VM_SecondType(set), VM_TYPE_DOUBLE);
    // The mode is the high byte of the immediate: 0x0300 gives 3.
    EXPECT_EQ(VM_Mode(set), 3);
    // The immediate is signed: 0xFFFE is 65534 - 65536 = -2.
    EXPECT_EQ(VM_Immediate(Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 0xFFFE)), -2);

    // Branch offsets: signed 23 bits in words; 0 loops on the branch word itself.
    struct Case {
        uint32_t low23;
        int32_t offset;
    } branches[] = {{0, 0}, {1, 1}, {0x3FFFFF, 4194303}, {0x400000, -4194304}, {0x7FFFFF, -1}};
    // Bit 22 is the sign. 0x3FFFFF is the farthest jump forward; 0x400000 becomes 4194304 -
    // 8388608 = -4194304, the farthest back.
    for (const auto& c : branches) {
        const uint32_t b = static_cast<uint32_t>(VM_OP_B) << 24 | c.low23;
        EXPECT_TRUE(VM_IsBranchForm(b));
        EXPECT_EQ(VM_BranchOffset(b), c.offset) << c.low23;
        EXPECT_EQ(VM_InstructionSize(b), 4);
    }
    EXPECT_FALSE(VM_IsBranchForm(Word(VM_OP_PUSH, VM_TYPE_INT, 0, 0)));
}

// Operand size is what follows the word in the code, entry size what the value takes on the stack.
// They differ for a variable: a 4-byte reference in the code, a 16-byte value on the stack.
TEST(Bytecode, OperandAndStackEntrySizesByType) {
    const int32_t operand[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    const int32_t entry[16] = {8, 4, 4, 8, 4, 16, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const char* const suffix[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds", "", "", "", "", "", "", "", ".e"};
    for (uint8_t t = 0; t < 16; ++t) {
        EXPECT_EQ(VM_OperandSize(t), operand[t]) << int(t);
        EXPECT_EQ(VM_StackEntrySize(t), entry[t]) << int(t);
        EXPECT_STREQ(VM_DataTypeSuffix(t), suffix[t]) << int(t);
        // Bit 30 adds the first type's operand; types 8-15 have none.
        EXPECT_EQ(VM_InstructionSize(Word(VM_OP_PUSH, t, 0, 0)), 4 + operand[t]) << int(t);
    }
    // The breakpoint word has bit 30 set but type 15: nothing follows it.
    EXPECT_EQ(VM_InstructionSize(VM_BREAKPOINT_WORD), 4);
    EXPECT_EQ(VM_Opcode(VM_STEP_BREAK_WORD), VM_OP_BREAK);
    EXPECT_EQ(VM_Immediate(VM_BREAKPOINT_WORD), 0);
}

TEST(Bytecode, Mnemonics) {
    struct Case {
        uint8_t opcode;
        const char* name;
    } cases[] = {{0xC0, "push"}, {0x80, "pushv"}, {0xC1, "push.l"}, {0xC2, "push.g"}, {0xC3, "push.b"},
                 {0x84, "push.i"}, {0x45, "pop"}, {0x05, "popv"}, {0x86, "dup"}, {0x07, "conv"},
                 {0x08, "mul"}, {0x09, "div"}, {0x0A, "rem"}, {0x0B, "mod"}, {0x0C, "add"}, {0x0D, "sub"},
                 {0x0E, "and"}, {0x0F, "or"}, {0x10, "xor"}, {0x11, "neg"}, {0x12, "not"}, {0x13, "shl"},
                 {0x14, "shr"}, {0x15, "set"}, {0xB6, "b"}, {0xB7, "bt"}, {0xB8, "bf"}, {0x99, "call"},
                 {0xD9, "call"}, {0xBA, "pushenv"}, {0xBB, "popenv"}, {0x9C, "ret"}, {0x9D, "exit"},
                 {0x9E, "popz"}, {0xFF, "break"}, {0x00, "unknown"}, {0x16, "unknown"}, {0xC4, "unknown"}};
    // 0x99 and 0xD9 are both "call" and differ only in bit 6, which is bit 30 of the whole word.
    // That bit cannot simply be dropped, though: 0x84 is "push.i" but 0xC4 is unknown. The cast to
    // int makes a failure print a number, not a character.
    for (const auto& c : cases) EXPECT_STREQ(VM_OpcodeName(c.opcode), c.name) << std::hex << int(c.opcode);
}

TEST(Bytecode, VariableReferenceBits) {
    // The top bits here are 1010 and in the second reference 0101, so each of the four flag
    // questions gets both answers. Id must leave those bits out.
    const VariableRef local{0xA0000000u | 100003u};  // no array index, scope in the immediate
    EXPECT_EQ(local.Id(), 100003);
    EXPECT_FALSE(local.HasArrayIndex());
    EXPECT_TRUE(local.ScopeInImmediate());
    EXPECT_FALSE(local.ScopeIsInstanceId());
    EXPECT_FALSE(local.DropsConfigurable());
    const VariableRef indexed{0x50000000u | 42u};
    EXPECT_TRUE(indexed.HasArrayIndex());
    EXPECT_FALSE(indexed.ScopeInImmediate());
    EXPECT_TRUE(indexed.ScopeIsInstanceId());
    EXPECT_TRUE(indexed.DropsConfigurable());
    EXPECT_EQ(indexed.Id(), 42);
}

TEST(Bytecode, StackEntriesBecomeValues) {
    // Aligned to 16 bytes because a whole DynValue is also laid on it below. The converter answers
    // the address just past the entry it read, which is how the size of each entry is checked.
    alignas(16) uint8_t stack[64] = {};
    const double d = 2.5;
    std::memcpy(stack, &d, 8);
    DynValue v = DynValue_Undefined();
    EXPECT_EQ(VM_StackEntryToValue(&v, stack, VM_TYPE_DOUBLE), stack + 8);
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.real, 2.5);

    const int64_t l = -(int64_t{1} << 40);
    std::memcpy(stack, &l, 8);
    EXPECT_EQ(VM_StackEntryToValue(&v, stack, VM_TYPE_LONG), stack + 8);
    // A long becomes a real. -2^40 is a power of two, so the double holds it exactly.
    EXPECT_EQ(v.real, -1099511627776.0);

    const int32_t i = 7;
    std::memcpy(stack, &i, 4);
    EXPECT_EQ(VM_StackEntryToValue(&v, stack, VM_TYPE_INT), stack + 4);
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.real, 7);
    // The same four bytes, still 7, now read as a bool: any non-zero entry is normalised to 1.
    EXPECT_EQ(VM_StackEntryToValue(&v, stack, VM_TYPE_BOOL), stack + 4);
    EXPECT_EQ(v.Kind(), VALUE_BOOL);
    EXPECT_EQ(v.real, 1);

    // A string entry holds a handle; the value shares the record.
    DynValue text = DynValue_Undefined();
    DynValue_InitString(&text, "hello");
    const uint32_t handle = VM_StringHandleOf(text.str);
    ASSERT_NE(handle, 0u);
    std::memcpy(stack, &handle, 4);
    EXPECT_EQ(VM_StackEntryToValue(&v, stack, VM_TYPE_STRING), stack + 4);
    EXPECT_EQ(v.str, text.str);
    // One reference is held by text and one by v; the handle lying on the stack is not counted.
    EXPECT_EQ(text.str->refCount, 2);
    DynValue_Free(&v);

    // A variable entry is a whole value, copied with its references.
    std::memcpy(stack, &text, sizeof text);
    EXPECT_EQ(VM_StackEntryToValue(&v, stack, VM_TYPE_VARIABLE), stack + 16);
    // Freeing v above left one reference, and this copy adds the second. The raw bytes put on the
    // stack by memcpy count for nothing.
    EXPECT_EQ(text.str->refCount, 2);
    DynValue_Free(&v);

    // Releasing ends only the handle: its lookup answers null while the string lives on through
    // text. Asking again hands out the same number, which then needs a release of its own.
    VM_ReleaseStringHandle(handle);
    EXPECT_EQ(VM_StringRecord(handle), nullptr);
    EXPECT_EQ(VM_StringHandleOf(text.str), handle) << "released handles are reused";
    VM_ReleaseStringHandle(handle);
    DynValue_Free(&text);

    // Type 9 has no stack entry, so the address does not move and v becomes undefined instead of
    // keeping its old value.
    EXPECT_EQ(VM_StackEntryToValue(&v, stack, 9), stack);
    EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
}

}  // namespace KW_LOCAL
}  // namespace
