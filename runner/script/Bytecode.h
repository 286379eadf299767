// The bytecode the interpreter runs: 32-bit little-endian instruction words, each optionally
// followed by one extra operand, in a code block addressed by byte offsets.
//
//   bits 24-31 opcode (bits 24-28 pick one of 32 handlers)   bit 30 an extra operand follows
//   bits 16-19 first data type    bits 20-23 second data type  bits 8-11 mode (set, conv, dup)
//   bits 0-15  signed immediate   bits 0-22 signed branch offset in words (b, bt, bf, pushenv,
//                                 popenv), counted from the branch word itself
#pragma once
#include <cstdint>
#include <cstring>

#include "core/DynValue.h"

// Opcode bytes.
enum VMOpcode : uint8_t {
    VM_OP_POPV = 0x05, VM_OP_CONV = 0x07, VM_OP_MUL = 0x08, VM_OP_DIV = 0x09, VM_OP_REM = 0x0A, VM_OP_MOD = 0x0B,
    VM_OP_ADD = 0x0C, VM_OP_SUB = 0x0D, VM_OP_AND = 0x0E, VM_OP_OR = 0x0F, VM_OP_XOR = 0x10, VM_OP_NEG = 0x11,
    VM_OP_NOT = 0x12, VM_OP_SHL = 0x13, VM_OP_SHR = 0x14, VM_OP_SET = 0x15, VM_OP_POP = 0x45, VM_OP_PUSHV = 0x80,
    VM_OP_PUSH_I = 0x84, VM_OP_DUP = 0x86, VM_OP_CALLV = 0x99, VM_OP_RET = 0x9C, VM_OP_EXIT = 0x9D,
    VM_OP_POPZ = 0x9E, VM_OP_B = 0xB6, VM_OP_BT = 0xB7, VM_OP_BF = 0xB8, VM_OP_PUSHENV = 0xBA,
    VM_OP_POPENV = 0xBB, VM_OP_PUSH = 0xC0, VM_OP_PUSH_L = 0xC1, VM_OP_PUSH_G = 0xC2, VM_OP_PUSH_B = 0xC3,
    VM_OP_CALL = 0xD9, VM_OP_BREAK = 0xFF,
};

// Data types (4 bits).
enum VMDataType : uint8_t {
    VM_TYPE_DOUBLE = 0, VM_TYPE_FLOAT = 1, VM_TYPE_INT = 2, VM_TYPE_LONG = 3, VM_TYPE_BOOL = 4,
    VM_TYPE_VARIABLE = 5, VM_TYPE_STRING = 6, VM_TYPE_DEBUG_STRING = 7, VM_TYPE_IMMEDIATE = 15,
};

// The breakpoint word the debugger writes over an instruction, and the word a single step
// puts in place of the next instruction.
constexpr uint32_t VM_BREAKPOINT_WORD = 0xFFFF0000u;
constexpr uint32_t VM_STEP_BREAK_WORD = 0xFF0F0000u;
// The break code of the array-index check.
constexpr int32_t VM_BREAK_ARRAY_CHECK = -1;

constexpr uint32_t VM_EXTRA_OPERAND_BIT = 1u << 30;

inline uint8_t VM_Opcode(uint32_t word) { return static_cast<uint8_t>(word >> 24); }
inline int32_t VM_HandlerSlot(uint32_t word) { return static_cast<int32_t>((word >> 24) & 0x1F); }
inline uint8_t VM_FirstType(uint32_t word) { return static_cast<uint8_t>((word >> 16) & 0x0F); }
inline uint8_t VM_SecondType(uint32_t word) { return static_cast<uint8_t>((word >> 20) & 0x0F); }
inline int32_t VM_Mode(uint32_t word) { return static_cast<int32_t>((word >> 8) & 0x0F); }
inline int32_t VM_Immediate(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
// The signed 23-bit branch offset, in words.
inline int32_t VM_BranchOffset(uint32_t word) {
    return static_cast<int32_t>(static_cast<uint32_t>(word << 9)) >> 9;
}
inline bool VM_HasExtraOperand(uint32_t word) { return (word & VM_EXTRA_OPERAND_BIT) != 0; }
// Bit 29 without bit 30: the word carries a branch offset.
inline bool VM_IsBranchForm(uint32_t word) { return (word & 0x60000000u) == 0x20000000u; }

// The size of the extra operand of a first data type: 8, 4, 4, 8, 4, 4, 4, 4 for types 0-7,
// 0 for the others.
inline int32_t VM_OperandSize(uint8_t type) {
    static constexpr int8_t sizes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return sizes[type & 0x0F];
}
// The size of a value-stack entry of a type: 8 (real, int64), 16 (variable), 4 (float, int32,
// bool, string), 0 for the others.
inline int32_t VM_StackEntrySize(uint8_t type) {
    static constexpr int8_t sizes[16] = {8, 4, 4, 8, 4, 16, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return sizes[type & 0x0F];
}
// The byte size of the instruction that starts with the word (4, plus its extra operand).
inline int32_t VM_InstructionSize(uint32_t word) {
    return 4 + (VM_HasExtraOperand(word) ? VM_OperandSize(VM_FirstType(word)) : 0);
}

const char* VM_OpcodeName(uint8_t opcode);
// ".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds", ".e", or "" for an unused type.
const char* VM_DataTypeSuffix(uint8_t type);

// The variable reference operand of push, push.l, push.g, push.b and pop.
struct VariableRef {
    uint32_t bits;

    int32_t Id() const { return static_cast<int32_t>(bits & 0x0FFFFFFF); }
    bool DropsConfigurable() const { return (bits & (1u << 28)) != 0; }  // pop only
    bool ScopeInImmediate() const { return (bits & (1u << 29)) != 0; }  // else popped
    bool ScopeIsInstanceId() const { return (bits & (1u << 30)) != 0; } // immediate + 100000
    bool HasArrayIndex() const { return (bits & (1u << 31)) == 0; }     // popped before the scope
};

// String entries of the value stack are 4 bytes wide: they hold a 32-bit handle of the text
// record. A handle stays valid until released; 0 is no record.
uint32_t VM_StringHandleOf(SharedText* record);
SharedText* VM_StringRecord(uint32_t handle);
void VM_ReleaseStringHandle(uint32_t handle);

// Turns the typed stack entry at entry into a value: real, float, int32 and int64 entries give
// reals, a bool entry a bool, a variable entry a copy of its value, a string entry a string
// sharing the record of the entry's handle, type 9
// undefined. Answers the address just past the entry.
const uint8_t* VM_StackEntryToValue(DynValue* out, const uint8_t* entry, uint8_t type);

// Reads a little-endian 32-bit word at a byte offset of a block.
inline uint32_t VM_ReadWord(const uint8_t* block, int32_t offset) {
    uint32_t word;
    std::memcpy(&word, block + offset, sizeof word);
    return word;
}
