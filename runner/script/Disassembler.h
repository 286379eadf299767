// Bytecode as text, one instruction a line, for the log: the offset, the instruction's bytes,
// the mnemonic with its type suffixes at column 36 and the operand at column 46.
#pragma once
#include <cstdint>

class VMBuffer;
struct tagIConsole;

// Writes the instruction at offset of a block of length bytes as one line to the console;
// answers the offset of the next instruction. An instruction cut by the block's end writes
// nothing and answers the length. The code name picks the list of local variable names that
// variable operands are named from.
int32_t VM_DisassembleInstruction(const char* codeName, const uint8_t* bytes, int32_t length, int32_t offset,
                                  tagIConsole* console);
// Writes every instruction of the block from offset 0.
void VM_DisassembleCode(const char* codeName, const VMBuffer* code, tagIConsole* console);
