// The breakpoint table: instruction words of bytecode blocks that the debugger stops at. Each
// used slot keeps the word the break word replaced, so the words can be taken out of the code
// while an instruction runs and written in again afterwards.
#pragma once
#include <cstdint>
#include <vector>

struct BreakpointSlot {
    uint32_t savedWord;
    uint32_t* address;  // null when the slot is free
};

// 255 slots are used; a further distinct address is ignored.
constexpr int32_t VM_BREAKPOINT_SLOTS = 255;

// Marks every slot free.
void VM_ClearAllBreakpoints();
// Takes the first free slot for the address and saves the word found there; nothing when a
// slot already holds it or none is free.
void VM_AddBreakpoint(uint32_t* address);
// Frees the first slot holding the address.
void VM_ClearBreakpoint(uint32_t* address);
// Writes the break word at every used slot's address, in ascending slot order.
void VM_InsertBreakpoints();
// Writes every used slot's saved word back, in descending slot order.
void VM_RemoveBreakpoints();
// The number of used slots.
int32_t VM_BreakpointCount();
// Writes into `words` (a copy of the block's bytes) the words the break words of the block
// cover.
void VM_OriginalWords(const uint8_t* code, int32_t length, uint8_t* words);
// Which words of a block start an instruction (one flag a word), as the interpreter decodes the
// block from its first word, the break words read as the words they cover.
std::vector<bool> VM_InstructionStarts(const uint8_t* code, int32_t length);
