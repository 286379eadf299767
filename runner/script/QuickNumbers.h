// The quick path of the number instructions: when both operands are plain numbers (real and
// int32 entries, and variables holding a real, a bool or an int32) the operator's result is
// computed and pushed here, with no operand records and no reference counting. Anything else
// answers null and the instruction's full form runs, which alone reports errors.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/DynValue.h"
#include "script/Bytecode.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

struct VMQuickNumber {
    double real;
    int32_t integer;
    bool isInt;
    bool variable;
    double AsReal() const { return isInt ? static_cast<double>(integer) : real; }
};

// The stack size of an operand of the type the quick path takes; 0 for the others.
inline int32_t VM_QuickEntrySize(uint8_t type) {
    switch (type) {
    case VM_TYPE_DOUBLE: return 8;
    case VM_TYPE_INT:
    case VM_TYPE_IMMEDIATE: return 4;
    case VM_TYPE_VARIABLE: return 16;
    default: return 0;
    }
}

// Reads the entry as a plain number; false when it is not one.
inline bool VM_QuickNumber(uint8_t type, const uint8_t* at, VMQuickNumber* out) {
    out->variable = false;
    switch (type) {
    case VM_TYPE_DOUBLE:
        std::memcpy(&out->real, at, 8);
        out->isInt = false;
        return true;
    case VM_TYPE_INT:
    case VM_TYPE_IMMEDIATE:
        std::memcpy(&out->integer, at, 4);
        out->isInt = true;
        return true;
    case VM_TYPE_VARIABLE: {
        uint32_t kind;
        std::memcpy(&kind, at + offsetof(DynValue, kind), 4);
        out->variable = true;
        kind &= KIND_MASK;
        if (kind == VALUE_REAL || kind == VALUE_BOOL) {
            std::memcpy(&out->real, at, 8);
            out->isInt = false;
            return true;
        }
        if (kind == VALUE_INT32) {
            std::memcpy(&out->integer, at, 4);
            out->isInt = true;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Pops the right operand (first type) and the left one (second type) when both are plain
// numbers and the current level holds them; answers the address past them, else null with
// nothing popped.
inline uint8_t* VM_QuickOperands(uint32_t word, uint8_t* sp, VMFrame* frame, VMQuickNumber* left,
                                 VMQuickNumber* right) {
    const int32_t rightSize = VM_QuickEntrySize(VM_FirstType(word));
    const int32_t leftSize = VM_QuickEntrySize(VM_SecondType(word));
    if (rightSize == 0 || leftSize == 0 || !VM_StackHolds(frame, sp, rightSize + leftSize)) return nullptr;
    if (!VM_QuickNumber(VM_FirstType(word), sp, right) || !VM_QuickNumber(VM_SecondType(word), sp + rightSize, left))
        return nullptr;
    return sp + rightSize + leftSize;
}

// Pushes a real or int32 result: a variable when either operand was one, else a typed entry.
inline uint8_t* VM_QuickPush(uint8_t* sp, VMFrame* frame, bool isInt, double real, int32_t integer, bool variable) {
    if (variable) {
        DynValue v;
        v.flags = 0;
        if (isInt) {
            v.bits = 0;
            v.i32 = integer;
            v.kind = VALUE_INT32;
        } else {
            v.real = real;
            v.kind = VALUE_REAL;
        }
        sp -= sizeof v;
        VM_StoreEntry(sp, v);
    } else if (isInt) {
        sp -= 4;
        std::memcpy(sp, &integer, 4);
    } else {
        sp -= 8;
        std::memcpy(sp, &real, 8);
    }
    return VM_GrowStack(sp, frame);
}

// Add, subtract or multiply two plain numbers: reals when either is real, else int32 with
// wrapping. Null when the operands are not both plain numbers.
template <typename RealOp, typename IntOp>
inline uint8_t* VM_QuickArithmetic(uint32_t word, uint8_t* sp, VMFrame* frame, RealOp realOp, IntOp intOp) {
    VMQuickNumber left, right;
    uint8_t* next = VM_QuickOperands(word, sp, frame, &left, &right);
    if (!next) return nullptr;
    const bool variable = left.variable || right.variable;
    if (left.isInt && right.isInt) return VM_QuickPush(next, frame, true, 0, intOp(left.integer, right.integer), variable);
    return VM_QuickPush(next, frame, false, realOp(left.AsReal(), right.AsReal()), 0, variable);
}
