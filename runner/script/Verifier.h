// The check of a code entry's bytecode when the data file binds it: code that passes cannot
// make the interpreter read outside its block, jump into the middle of an instruction, call a
// function or push a string that does not exist, or take from the value stack what its paths
// did not put there.
#pragma once
#include <cstdint>
#include <string>

// What the bytecode may refer to.
struct VMVerifyTables {
    int32_t stringCount = 0;           // entries of the data file's string table
    int32_t functionCount = 0;         // built-in functions (ids 0 and up)
    int32_t scriptCount = 0;           // scripts (ids from 100000)
    int32_t builtinVariableCount = 0;  // built-in variables (ids below 10000)
    int32_t watchStringCount = -1;     // a debugger watch's own strings; -1: no such table
};

// True when the bytecode is sound; otherwise false with what is wrong and at which offset.
// Paths are followed from the entry offset, which must start an instruction (or be the code's
// end); an instruction no path reaches starts a handler (a catch or
// finally target), which begins with the thrown value on the stack. The stack depth must be
// the same wherever paths meet, never go below the start, and a "dup" may add at most the
// stack's growth margin. A with block's record counts as one entry: pushenv leaves it on
// every path (with no instance it jumps to its popenv, which ends the block), nothing inside
// the block takes it, and its popenv finds it on top.
bool VM_VerifyBytecode(const uint8_t* code, int32_t length, const VMVerifyTables& tables, std::string* error,
                      int32_t entry = 0);
