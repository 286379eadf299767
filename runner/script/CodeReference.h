// How the remote debugger names bytecode: a code reference is (code index + 1) × 2^32, and a
// bytecode position is a code reference plus a byte offset, so a position names a code block
// and an offset without being an address.
#pragma once
#include <cstdint>

class CCode;

// The reference of a code object's bytecode; 0 for no code object or one without a code index.
uint64_t VM_CodeReference(const CCode* code);

// The instruction word a bytecode position names: the code object's bytecode at the offset.
// Null when the position names nothing live: no code object with bytecode for that index, an
// offset off a 4-byte word, or a word that does not lie whole inside the block.
uint8_t* VM_InstructionAt(uint64_t position);

class VMBuffer;
// The bytecode block of the code object a position's code reference names; null when none has
// bytecode.
const VMBuffer* VM_BytecodeOf(uint64_t position);

// The reference of the code object that holds the bytecode block; 0 when none does.
uint64_t VM_CodeReferenceOfBytecode(const VMBuffer* bytecode);
