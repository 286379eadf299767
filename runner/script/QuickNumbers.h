// The quick path of the number instructions: when both operands are plain numbers (real and
// int32 entries, and variables holding a real, a bool or an int32) the operator's result is
// computed and pushed here, with no operand records and no reference counting. Anything else
// answers null and the instruction's full form runs, which alone reports errors.
#pragma once
#include <array>
#include <cmath>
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

// Reads the entry at `at` of a type (double, int32 or variable) as a plain number; false when it
// is not one.
template <uint8_t Type>
[[gnu::always_inline]] inline bool VM_QuickNumberOf(const uint8_t* at, VMQuickNumber* out) {
    out->variable = Type == VM_TYPE_VARIABLE;
    if constexpr (Type == VM_TYPE_DOUBLE) {
        std::memcpy(&out->real, at, 8);
        out->isInt = false;
        return true;
    } else if constexpr (Type == VM_TYPE_INT) {
        std::memcpy(&out->integer, at, 4);
        out->isInt = true;
        return true;
    } else {
        static_assert(Type == VM_TYPE_VARIABLE);
        uint32_t kind;
        std::memcpy(&kind, at + offsetof(DynValue, kind), 4);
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
}

template <uint8_t Type>
constexpr int32_t kVMQuickEntrySize = Type == VM_TYPE_DOUBLE ? 8 : Type == VM_TYPE_VARIABLE ? 16 : 4;

// Takes the right operand (Right, on top) and the left one (Left) when both are plain numbers
// and the level (whose top is `top`) holds them, and answers finish(address past them, left,
// right); null with nothing taken otherwise.
template <uint8_t Right, uint8_t Left, typename Finish>
[[gnu::always_inline]] inline uint8_t* VM_QuickOperandsOf(uint8_t* sp, const uint8_t* top, Finish finish) {
    constexpr int32_t rightSize = kVMQuickEntrySize<Right>;
    constexpr int32_t leftSize = kVMQuickEntrySize<Left>;
    if (top - sp < rightSize + leftSize) return nullptr;
    VMQuickNumber left{}, right{};
    if (!VM_QuickNumberOf<Right>(sp, &right) || !VM_QuickNumberOf<Left>(sp + rightSize, &left)) return nullptr;
    return finish(sp + rightSize + leftSize, left, right);
}

// The operand pairs the quick paths take, by the word's type byte (the left operand's type, then
// the right one's): real and int32 entries (the immediate type reads as an int32 entry) and
// variables; 0 for any other pair. A table, so one load and one jump pick the pair.
enum VMQuickPair : uint8_t { VM_PAIR_NONE, VM_PAIR_VV, VM_PAIR_VI, VM_PAIR_VD, VM_PAIR_IV, VM_PAIR_II, VM_PAIR_ID,
                             VM_PAIR_DV, VM_PAIR_DI, VM_PAIR_DD };
inline constexpr auto kVMQuickPairs = [] {
    std::array<VMQuickPair, 256> pairs{};
    constexpr uint8_t D = VM_TYPE_DOUBLE, I = VM_TYPE_INT, V = VM_TYPE_VARIABLE, M = VM_TYPE_IMMEDIATE;
    const uint8_t types[3][2] = {{V, V}, {I, M}, {D, D}};  // each kind's type numbers
    const VMQuickPair byKinds[3][3] = {{VM_PAIR_VV, VM_PAIR_VI, VM_PAIR_VD},
                                       {VM_PAIR_IV, VM_PAIR_II, VM_PAIR_ID},
                                       {VM_PAIR_DV, VM_PAIR_DI, VM_PAIR_DD}};
    for (int left = 0; left < 3; ++left)
        for (int right = 0; right < 3; ++right)
            for (uint8_t l : types[left])
                for (uint8_t r : types[right]) pairs[l << 4 | r] = byKinds[left][right];
    return pairs;
}();

// The same for the operand types of the word.
template <typename Finish>
[[gnu::always_inline]] inline uint8_t* VM_QuickOperands(uint32_t word, uint8_t* sp, const uint8_t* top, Finish finish) {
    constexpr uint8_t D = VM_TYPE_DOUBLE, I = VM_TYPE_INT, V = VM_TYPE_VARIABLE;
    switch (kVMQuickPairs[(word >> 16) & 0xFF]) {
    case VM_PAIR_VV: return VM_QuickOperandsOf<V, V>(sp, top, finish);
    case VM_PAIR_VI: return VM_QuickOperandsOf<I, V>(sp, top, finish);
    case VM_PAIR_VD: return VM_QuickOperandsOf<D, V>(sp, top, finish);
    case VM_PAIR_IV: return VM_QuickOperandsOf<V, I>(sp, top, finish);
    case VM_PAIR_II: return VM_QuickOperandsOf<I, I>(sp, top, finish);
    case VM_PAIR_ID: return VM_QuickOperandsOf<D, I>(sp, top, finish);
    case VM_PAIR_DV: return VM_QuickOperandsOf<V, D>(sp, top, finish);
    case VM_PAIR_DI: return VM_QuickOperandsOf<I, D>(sp, top, finish);
    case VM_PAIR_DD: return VM_QuickOperandsOf<D, D>(sp, top, finish);
    case VM_PAIR_NONE: return nullptr;
    }
    return nullptr;
}

// Pushes a real or int32 result: a variable when either operand was one, else a typed entry.
// The caller tests the stack for growth.
[[gnu::always_inline]] inline uint8_t* VM_QuickResult(uint8_t* sp, bool isInt, double real, int32_t integer,
                                                      bool variable) {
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
    return sp;
}

// Add, subtract or multiply two plain numbers in place of the operands: reals when either is
// real, else int32 with wrapping. Null when the operands are not both plain numbers. The caller
// tests the stack for growth.
template <typename RealOp, typename IntOp>
[[gnu::always_inline]] inline uint8_t* VM_QuickArithmeticAt(uint32_t word, uint8_t* sp, const uint8_t* top,
                                                            RealOp realOp, IntOp intOp) {
    return VM_QuickOperands(word, sp, top, [&](uint8_t* next, const VMQuickNumber& left, const VMQuickNumber& right) {
        const bool variable = left.variable || right.variable;
        if (left.isInt && right.isInt) return VM_QuickResult(next, true, 0, intOp(left.integer, right.integer), variable);
        return VM_QuickResult(next, false, realOp(left.AsReal(), right.AsReal()), 0, variable);
    });
}

// Below this size a divisor of "mod" is reported as zero.
inline constexpr double VM_MOD_EPSILON = 1e-10;

// The real remainder of "mod" (the divisor tested against VM_MOD_EPSILON). Whole numbers as most
// games have them take the integer remainder, the same real (a zero with the dividend's sign).
inline double VM_QuickRemainder(double left, double right) {
    if (std::fabs(left) < 9007199254740992.0 && std::fabs(right) < 9007199254740992.0 && left == std::trunc(left) &&
        right == std::trunc(right)) {
        const auto whole = static_cast<int64_t>(left) % static_cast<int64_t>(right);
        return whole != 0 ? static_cast<double>(whole) : std::copysign(0.0, left);
    }
    return std::fmod(left, right);
}

// "mod" of the typed form on two variables holding reals, in place of the operands: the real
// remainder as a variable. Null for anything else, and for a divisor the instruction reports.
[[gnu::always_inline]] inline uint8_t* VM_QuickModAt(uint32_t word, uint8_t* sp, const uint8_t* top) {
    constexpr uint32_t kPair = (VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE) << 16;
    if ((word & 0x00FF0F00u) != kPair || top - sp < static_cast<ptrdiff_t>(2 * sizeof(DynValue))) return nullptr;
    const DynValue right = VM_LoadEntry(sp);
    const DynValue left = VM_LoadEntry(sp + sizeof(DynValue));
    if (right.Kind() != VALUE_REAL || left.Kind() != VALUE_REAL || !(std::fabs(right.real) >= VM_MOD_EPSILON))
        return nullptr;
    sp += sizeof(DynValue);
    VM_StoreEntry(sp, DynValue_Real(VM_QuickRemainder(left.real, right.real)));
    return sp;
}

// "mul" of the typed form (mode 0) on two plain numbers, as "add" takes them.
[[gnu::always_inline]] inline uint8_t* VM_QuickMulAt(uint32_t word, uint8_t* sp, const uint8_t* top) {
    if (VM_Mode(word) != 0) return nullptr;
    return VM_QuickArithmeticAt(
        word, sp, top, [](double a, double b) { return a * b; },
        [](int32_t a, int32_t b) {
            return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) * static_cast<int64_t>(b)));
        });
}

inline int32_t VM_QuickIntAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t VM_QuickIntSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline double VM_QuickRealAdd(double a, double b) { return a + b; }
inline double VM_QuickRealSub(double a, double b) { return a - b; }

// The typed comparison kinds of "set" (its mode): 1 "<", 2 "<=", 3 "==", 4 "!=", 5 ">=", 6 ">",
// tested on the difference left - right against the comparison epsilon. Other kinds never hold.
[[gnu::always_inline]] inline bool VM_SetKindHolds(int32_t kind, double d) {
    const double e = g_MathEpsilon;
    switch (kind) {
    case 1: return d < -e;
    case 2: return d <= e;
    case 3: return d >= -e && d <= e;
    case 4: return d < -e || d > e;
    case 5: return d >= -e;
    case 6: return d > e;
    default: return false;
    }
}

// -1, 0 or 1 as a real: how a compares with b.
template <typename T>
double VM_CompareSign(T a, T b) {
    return a < b ? -1.0 : (a > b ? 1.0 : 0.0);
}

// The object model's relational kinds of "set" (7 "<", 8 ">", 9 "<=", 10 ">=") on two reals:
// the numbers compared as they are, no epsilon, false when either is NaN.
[[gnu::always_inline]] inline bool VM_ModelKindHolds(int32_t kind, double left, double right) {
    switch (kind) {
    case 7: return left < right;
    case 8: return left > right;
    case 9: return left <= right;
    default: return left >= right;
    }
}

// "set" of an object-model relational kind (7 to 10) on two variables holding reals, in place of
// the operands: the 4-byte bool entry the whole comparison leaves (a real is its own primitive
// and number). Null for anything else.
[[gnu::always_inline]] inline uint8_t* VM_QuickModelCompareAt(uint32_t word, uint8_t* sp, const uint8_t* top) {
    constexpr uint32_t kPair = (VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE) << 16;
    const int32_t kind = VM_Mode(word);
    if ((word & 0x00FF0000u) != kPair || kind < 7 || kind > 10 ||
        top - sp < static_cast<ptrdiff_t>(2 * sizeof(DynValue)))
        return nullptr;
    uint32_t rightKind, leftKind;
    std::memcpy(&rightKind, sp + offsetof(DynValue, kind), 4);
    std::memcpy(&leftKind, sp + sizeof(DynValue) + offsetof(DynValue, kind), 4);
    static_assert(VALUE_REAL == 0);
    if (((rightKind | leftKind) & KIND_MASK) != VALUE_REAL) return nullptr;
    double right, left;
    std::memcpy(&right, sp, 8);
    std::memcpy(&left, sp + sizeof(DynValue), 8);
    const int32_t result = VM_ModelKindHolds(kind, left, right) ? 1 : 0;
    sp += 2 * sizeof(DynValue) - 4;
    std::memcpy(sp, &result, 4);
    return sp;
}

// "set" of a typed kind (mode below 7) on two plain numbers in place of the operands: integers
// compare by sign, anything with a real by the difference; leaves the 4-byte bool entry; and an
// object-model relational kind on two reals (VM_QuickModelCompareAt). Null otherwise. The
// caller tests the stack for growth.
[[gnu::always_inline]] inline uint8_t* VM_QuickCompareAt(uint32_t word, uint8_t* sp, const uint8_t* top) {
    const int32_t kind = VM_Mode(word);
    if (kind >= 7) return VM_QuickModelCompareAt(word, sp, top);
    return VM_QuickOperands(word, sp, top, [&](uint8_t* next, const VMQuickNumber& left, const VMQuickNumber& right) {
        const double d =
            left.isInt && right.isInt ? VM_CompareSign(left.integer, right.integer) : left.AsReal() - right.AsReal();
        const int32_t result = VM_SetKindHolds(kind, d) ? 1 : 0;
        next -= 4;
        std::memcpy(next, &result, 4);
        return next;
    });
}

// The handlers' forms: the level's top from the frame, and the stack tested for growth.
inline uint8_t* VM_QuickGrown(uint8_t* next, VMFrame* frame) { return next ? VM_GrowStack(next, frame) : nullptr; }
inline const uint8_t* VM_LevelTop(const VMFrame* frame) { return reinterpret_cast<const uint8_t*>(frame->callRecord); }

// "add" and "sub" of the typed form (mode 0), and "set".
inline uint8_t* VM_QuickAdd(uint32_t word, uint8_t* sp, VMFrame* frame) {
    if (VM_Mode(word) != 0) return nullptr;
    return VM_QuickGrown(VM_QuickArithmeticAt(word, sp, VM_LevelTop(frame), VM_QuickRealAdd, VM_QuickIntAdd), frame);
}
inline uint8_t* VM_QuickSub(uint32_t word, uint8_t* sp, VMFrame* frame) {
    if (VM_Mode(word) != 0) return nullptr;
    return VM_QuickGrown(VM_QuickArithmeticAt(word, sp, VM_LevelTop(frame), VM_QuickRealSub, VM_QuickIntSub), frame);
}
inline uint8_t* VM_QuickCompare(uint32_t word, uint8_t* sp, VMFrame* frame) {
    return VM_QuickGrown(VM_QuickCompareAt(word, sp, VM_LevelTop(frame)), frame);
}
