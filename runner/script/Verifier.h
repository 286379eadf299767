// The check of a code entry's bytecode when the data file binds it: code that passes cannot
// make the interpreter read outside its block or jump into the middle of an instruction, take
// from the value stack what its paths did not put there (below its level, from a with block's
// record, a value or a string where none lies), or name a function, script, string or variable
// that does not exist.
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
    int32_t tryHookFunction = -1;      // the id of "@@try_hook@@"; -1: none
};

// True when the bytecode is sound; otherwise false with what is wrong and at which offset.
// Paths are followed from the entry offset, which must start an instruction (or be the code's
// end), and from the catch (else the finally) target of each call of "@@try_hook@@" whose two
// targets are pushed as integer constants converted to values just before it: a handler starts
// with the thrown value above the depth the try started at. Code no path reaches is decoded and
// its operands checked, nothing more. See script/CodeAnalysis.h for what a path may do.
bool VM_VerifyBytecode(const uint8_t* code, int32_t length, const VMVerifyTables& tables, std::string* error,
                      int32_t entry = 0);
