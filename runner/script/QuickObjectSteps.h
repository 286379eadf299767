// The quick paths of what a method call through a struct runs, `o.m(x)` and the `+=` of its
// result: the object model's arithmetic on plain numbers, "dup" of the top entry, and the read
// of a property the object holds itself. Each takes exactly the answer its instruction's
// handler gives and leaves the stack's growth to its caller; anything else answers null with
// nothing done, and the handler runs.
#pragma once
#include <cstdint>
#include <cstring>

#include "script/Bytecode.h"
#include "script/VMValues.h"

struct VMFrame;

// The object-model forms (mode non-zero) of "add", "sub", "mul" and "div" on two plain numbers
// (reals, bools and int32s, as entries or variables), in place of the operands below `top`:
// the real variable of the operation on their numbers.
uint8_t* VM_QuickModelArithmeticAt(uint32_t word, uint8_t* sp, const uint8_t* top);

// "dup.i 0", and "dup.v 0" of a plain number or an object, below `top`: the top entry copied
// bitwise above it. Inline, since a method call runs two.
inline uint8_t* VM_QuickDupAt(uint32_t word, uint8_t* sp, const uint8_t* top) {
    const uint8_t type = static_cast<uint8_t>((word >> 16) & 0xFF);
    if ((word & 0xFFFF) != 0 || (type != VM_TYPE_VARIABLE && type != VM_TYPE_INT)) return nullptr;
    if (type == VM_TYPE_INT) {
        if (top - sp < 4) return nullptr;
        std::memcpy(sp - 4, sp, 4);
        return sp - 4;
    }
    if (top - sp < 16) return nullptr;
    const DynValue value = VM_LoadEntry(sp);
    if (!VM_CopiesBitwise(value)) return nullptr;
    VM_StoreEntry(sp - 16, value);
    return sp - 16;
}
