// Bytecode from text: reads instructions as the interpreter's disassembler writes them and
// produces the code block's little-endian words, for tests and hand-made data files.
//
// One instruction a line: the mnemonic with its type suffixes ("push.i", "pop.v.v", "call.i",
// "b"), then the operand as the disassembler prints it: a number, true/false, "text" (a string
// of the table), $name$ (a variable: scope in the word, no array index), a function name, or a
// branch target (0x-offset or a label); an integer operand may name a label for its offset.
// What the listing does not print (the immediate of words with an operand: a call's argument
// count, a variable's scope) follows in brackets:
// "call.i show_debug_message [1]", "push.v $x$ [-1]". Words without an operand take the
// immediate as their operand ("push.i.e 5", "call.v 2", "dup.v 1"). A store names its variable
// whatever its first type ("pop.i.v $x$ [-1]"). A type the listing prints
// without a suffix is written by its number (".8"). "name:" on a line of its own is a label;
// ";" starts a comment. "popenv" without a target is the word that leaves its with block early
// (type byte 0xF0), as a break out of the block does. A line the disassembler wrote whole ("00000010 : 0000059e   popz.v")
// is taken from its bytes, which must agree with its offset and its mnemonic.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kwasm {

// Name lookups for operands; each answers the id, or -1 when the name is unknown.
struct AssemblerNames {
    std::function<int32_t(const std::string&)> function{};  // built-in or script → function id
    std::function<int32_t(const std::string&)> variable{};  // → variable id (100000 + slot, or built-in)
    std::function<int32_t(const std::string&)> string{};    // text → index in the string table
};

// True with the block's words; false with "line N: what is wrong" in error.
bool Assemble(const std::string& text, const AssemblerNames& names, std::vector<uint32_t>* words,
              std::string* error);

}  // namespace kwasm
