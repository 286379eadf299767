// "and", "or", "xor", "shl", "shr" and the one-operand "neg" and "not". The typed forms work on
// 64-bit integers (reals truncated toward zero) or, for two int32s, in 32 bits; no shift count
// of 64 or more reaches the processor. The object-model forms work on 32-bit integers and give
// real variables.
#include <cmath>
#include <cstring>

#include "script/Bytecode.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/OperatorInstructions.h"
#include "script/ScriptObject.h"
#include "script/VMFrame.h"
#include "script/VMOperands.h"

namespace {
namespace KW_LOCAL {

// Bools are allowed here, unlike in IsShiftOperand; strings, arrays and other classes make the
// operation fail with its general text.
bool IsBitwiseOperand(uint8_t cls) {
    return cls == VM_CLASS_REAL || cls == VM_CLASS_INT32 || cls == VM_CLASS_INT64 || cls == VM_CLASS_BOOL;
}

// Bit 15 of "shr" asks for the unsigned form: zeros come in from the top.
constexpr uint32_t kUnsignedShift = 0x8000;

// The logical forms of two bool entries, and the 64-bit operation for every other pair.
template <typename Logical, typename Bits>
const char* Bitwise(const VMOperand& l, const VMOperand& r, VMResult* out, const char* general, Logical logical,
                    Bits bits) {
    // The return value is the error text, and null means success, so out is filled only on the
    // paths that return null.
    if (!IsBitwiseOperand(l.cls) || !IsBitwiseOperand(r.cls)) return general;
    if (l.cls == VM_CLASS_BOOL && r.cls == VM_CLASS_BOOL) {
        out->cls = VM_CLASS_BOOL;
        out->integer = logical(l.integer, r.integer) ? 1 : 0;
        return nullptr;
    }
    // Reals lose their fraction before the operation: 5.9 and 3 become 5 & 3, which is 1. A bool
    // paired with a number also takes this path and acts as an integer.
    const int64_t value = bits(l.AsInt64(), r.AsInt64());
    out->cls = VM_ResultClass(l.cls, r.cls);
    // For two int32 operands the narrowing loses nothing, because combining sign-extended values
    // bit by bit stays in 32-bit range: -1 & 255 is 255.
    out->integer = out->cls == VM_CLASS_INT32 ? static_cast<int32_t>(value) : value;
    out->real = static_cast<double>(value);
    return nullptr;
}

// The first lambda serves two bool entries and the second all other accepted pairs. A bool counts
// as true here only when it is exactly 1.
const char* ComputeAnd(uint32_t, const VMOperand& l, const VMOperand& r, VMResult* out) {
    return Bitwise(
        l, r, out, "DoAnd :: Execution Error", [](int64_t a, int64_t b) { return a == 1 && b == 1; },
        [](int64_t a, int64_t b) { return a & b; });
}

const char* ComputeOr(uint32_t, const VMOperand& l, const VMOperand& r, VMResult* out) {
    return Bitwise(
        l, r, out, "DoOr :: Execution Error", [](int64_t a, int64_t b) { return a == 1 || b == 1; },
        [](int64_t a, int64_t b) { return a | b; });
}

// The bool form compares zero against non-zero on both sides, so it is true when exactly one
// operand is zero.
const char* ComputeXor(uint32_t, const VMOperand& l, const VMOperand& r, VMResult* out) {
    return Bitwise(
        l, r, out, "DoXor :: Execution Error", [](int64_t a, int64_t b) { return (a == 0) != (b == 0); },
        [](int64_t a, int64_t b) { return a ^ b; });
}

// Bools are left out, so a shift with a bool on either side ends in the execution error text.
bool IsShiftOperand(uint8_t cls) { return cls == VM_CLASS_REAL || cls == VM_CLASS_INT32 || cls == VM_CLASS_INT64; }

// The 64-bit count of a shift: its low 8 bits (a real truncated first).
uint32_t ShiftCount64(const VMOperand& count) { return static_cast<uint32_t>(count.AsInt64()) & 0xFF; }

void SetShifted(const VMOperand& l, const VMOperand& r, VMResult* out, int64_t value) {
    out->cls = VM_ResultClass(l.cls, r.cls);
    out->integer = value;
    out->real = static_cast<double>(value);
}

const char* ComputeShl(uint32_t, const VMOperand& l, const VMOperand& r, VMResult* out) {
    if (!IsShiftOperand(l.cls) || !IsShiftOperand(r.cls)) return "DoShl :: Execution Error";
    // The class of the count selects the width. An int32 shifted by an int32 or real uses 32 bits
    // and the low 5 bits of the count, so 1 shl 33 is 2; the same count as an int64 takes the
    // 64-bit path and gives 8589934592.
    if (l.cls == VM_CLASS_INT32 && (r.cls == VM_CLASS_INT32 || r.cls == VM_CLASS_REAL)) {
        const uint32_t count = static_cast<uint32_t>(r.cls == VM_CLASS_REAL ? VM_TruncateInt32(r.real) : r.integer) & 31;
        // The shift is done on the unsigned value, where bits leaving the top are simply dropped,
        // and the result is then read as signed: 1 shl 31 becomes -2147483648.
        const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(l.integer) << count);
        out->cls = r.cls == VM_CLASS_REAL ? VM_CLASS_REAL : VM_CLASS_INT32;
        out->integer = value;
        out->real = value;
        return nullptr;
    }
    // The count is cut to 8 bits before it is compared with 64. A count of 256 therefore shifts by
    // 0, while 64 to 255, and -1 which becomes 255, clear the value.
    const uint32_t count = ShiftCount64(r);
    // C++ leaves a shift by the full width or more undefined, so those counts are answered without
    // shifting.
    const int64_t value = count >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(l.AsInt64()) << count);
    SetShifted(l, r, out, value);
    return nullptr;
}

const char* ComputeShr(uint32_t word, const VMOperand& l, const VMOperand& r, VMResult* out) {
    if (!IsShiftOperand(l.cls) || !IsShiftOperand(r.cls)) return "DoShr :: Execution Error";
    // The flag comes from the instruction word, so the same operands can give either form.
    const bool zeros = (word & kUnsignedShift) != 0;
    if (l.cls == VM_CLASS_INT32 && (r.cls == VM_CLASS_INT32 || r.cls == VM_CLASS_REAL)) {
        const uint32_t count = static_cast<uint32_t>(r.cls == VM_CLASS_REAL ? VM_TruncateInt32(r.real) : r.integer) & 31;
        const int32_t left = static_cast<int32_t>(l.integer);
        // The unsigned shift brings in zeros and the signed one repeats the sign bit: -8 by 1
        // gives 2147483644 or -4. The count was masked to 0..31 above, which keeps both shifts
        // defined.
        const uint32_t bits = zeros ? static_cast<uint32_t>(left) >> count : static_cast<uint32_t>(left >> count);
        if (r.cls == VM_CLASS_REAL) {
            // The 32 bits read as an unsigned number.
            out->cls = VM_CLASS_REAL;
            out->real = bits;
        } else {
            out->cls = VM_CLASS_INT32;
            out->integer = static_cast<int32_t>(bits);
        }
        return nullptr;
    }
    const uint32_t count = ShiftCount64(r);
    const int64_t left = l.AsInt64();
    int64_t value;
    // Large counts end where repeated shifting would: the zero-filling form reaches 0, and the
    // signed form is held at 63, which leaves 0 for a non-negative value and -1 for a negative
    // one.
    if (zeros) value = count >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(left) >> count);
    else value = left >> (count >= 64 ? 63 : count);
    SetShifted(l, r, out, value);
    return nullptr;
}

// These text tables are filled by position, so their entries must stay in the member order of
// VMOperatorTexts. They serve the typed forms; the number tables further down carry their own
// messages.
constexpr VMOperatorTexts kAndTexts = {"DoAnd :1: ", "DoAnd :2: ", "Malformed variable", "DoAnd :: ", "DoAnd :: ",
                                       "DoAnd :1: ", "DoAnd :2: ", "DoAnd :: Execution Error", false};
constexpr VMOperatorTexts kOrTexts = {"DoOr :1: ", "DoOr :2: ", "Malformed variable", "DoOr :: ", "DoOr :: ",
                                      "DoOr :1: ", "DoOr :2: ", "DoOr :: Execution Error", false};
constexpr VMOperatorTexts kXorTexts = {"DoXor :1: ", "DoXor :2: ", "Malformed variable", nullptr, nullptr,
                                       "DoXor :1: ", "DoXor :2: ", "DoXor :: Execution Error", false};
constexpr VMOperatorTexts kShlTexts = {"DoShl :: ", "DoShl :2: ", "Malformed variable", "DoShl :: ", "DoShl :2: ",
                                       "DoShl :: ", "DoShl :2: ", "DoShl :: Execution Error", false};
constexpr VMOperatorTexts kShrTexts = {"DoShr :1: ", "DoShr :2: ", "Malformed variable", "DoShr :1: ", "DoShr :2: ",
                                       "DoShr :1: ", "DoShr :2: ", "DoShr :: Execution Error", false};

// A plain cast, defined in C++ only when the truncated value fits the target type. The operators
// below rely on their VMNumberForm having brought the operands into range first.
int32_t Int32Of(double d) { return static_cast<int32_t>(d); }
uint32_t Uint32Of(double d) { return static_cast<uint32_t>(d); }

// The lambda captures nothing, so it can be kept as a constant in the table. It gets operands
// already converted by the Int32 form and returns a double: -1 & 255 gives 255.0.
constexpr VMNumberOperator kAndNumbers = {
    "could not find variable before '&'", "could not find variable after '&'",
    "DoAdd - could not convert lhs expr to a number", "DoAdd - could not convert rhs expr to a number",
    VMNumberForm::Int32, [](double a, double b) { return static_cast<double>(Int32Of(a) & Int32Of(b)); }};
constexpr VMNumberOperator kOrNumbers = {
    "could not find variable before '|'", "could not find variable after '|'",
    "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number",
    VMNumberForm::Int32, [](double a, double b) { return static_cast<double>(Int32Of(a) | Int32Of(b)); }};
// The result is signed, so flipping all bits of 5 with -1 gives -6.
constexpr VMNumberOperator kXorNumbers = {
    "could not find variable before '^'", "could not find variable after '^'",
    "DoXor - could not convert lhs expr to a number", "DoXor - could not convert rhs expr to a number",
    VMNumberForm::Int32, [](double a, double b) { return static_cast<double>(Int32Of(a) ^ Int32Of(b)); }};
constexpr VMNumberOperator kShlNumbers = {
    "could not find variable before '<<'", "could not find variable after '<<'",
    "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number",
    VMNumberForm::Int32, [](double a, double b) {
        // Only the low 5 bits of the count are used, so a count of 32 leaves the left side as it
        // is. Going through uint32_t lets bits fall off the top without signed overflow.
        return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(Int32Of(a)) << (Int32Of(b) & 31)));
    }};
// With the Uint32 form the left side has no sign to repeat and the result is not negative: -8 is
// read as 4294967288, and shifting by 1 gives 2147483644.
constexpr VMNumberOperator kShrUnsignedNumbers = {
    "could not find variable before '>>'", "could not find variable after '>>'",
    "DoOr - could not convert lhs expr to a number #1", "DoOr - could not convert rhs expr to a number #1",
    VMNumberForm::Uint32, [](double a, double b) { return static_cast<double>(Uint32Of(a) >> (Uint32Of(b) & 31)); }};
// The signed counterpart, chosen when bit 15 is clear: -8 by 1 gives -4. A count of -1 is masked
// to 31.
constexpr VMNumberOperator kShrNumbers = {
    "could not find variable before '>>'", "could not find variable after '>>'",
    "DoOr - could not convert lhs expr to a number #2", "DoOr - could not convert rhs expr to a number #2",
    VMNumberForm::Int32, [](double a, double b) { return static_cast<double>(Int32Of(a) >> (Int32Of(b) & 31)); }};

// --- one-operand instructions -------------------------------------------------------------

template <typename T>
T Load(const uint8_t* p) {
    // Copying the bytes avoids demanding that a stack entry be aligned for T. For a DynValue this
    // is a plain copy of the bits, so the stack entry remains the owner of whatever it refers to.
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
template <typename T>
void Store(uint8_t* p, T value) {
    // Writes exactly the size of the deduced type, so the argument must have the width of the
    // entry; a wider type would run into the neighbouring entry.
    std::memcpy(p, &value, sizeof value);
}

uint64_t RealBits(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return bits;
}
// Works on the bits and not by arithmetic, so 0.0 becomes -0.0 and a NaN only has its sign bit
// changed.
double FlipSign(double d) {
    const uint64_t bits = RealBits(d) ^ (1ull << 63);
    double out;
    std::memcpy(&out, &bits, 8);
    return out;
}
// The 32-bit overload keeps a float entry at its own width; Load's type argument decides which
// overload is taken.
float FlipSign(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    bits ^= 1u << 31;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The entry the level holds on top, or null after stopping the run.
bool HoldsTop(uint8_t* sp, VMFrame* frame, uint8_t type) {
    // The entries lie between sp and the call record at the higher address, so that distance is
    // the number of bytes the level still holds. An entry that fits exactly is accepted.
    if (VM_StackEntrySize(type) <= reinterpret_cast<uint8_t*>(frame->callRecord) - sp) return true;
    VM_StackUnderflow(sp, frame);
    return false;
}

// Converts the value on top to a number by the form and pushes what apply makes of it.
uint8_t* UnaryValue(uint32_t word, uint8_t* sp, VMFrame* frame, const char* unset, VMNumberForm form,
                    const char* failure, double (*apply)(double)) {
    DynValue value;
    // The value leaves the stack before it is checked, so the error exits below do not push a
    // replacement for it.
    if (!VM_PopValue(VM_FirstType(word), sp, frame, &value)) return sp;
    if (value.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError(unset);
        return sp;
    }
    double n = 0;
    const bool converted = VM_ValueNumber(&value, form, failure, &n);
    // Freed before the outcome is tested, so the popped value is released whether or not the
    // conversion worked.
    DynValue_Free(&value);
    if (!converted) return sp;
    return VM_PushValue(sp, frame, DynValue_Real(apply(n)));
}

// The typed "neg" of a variable in place: reals and bools flip their sign bit.
void NegateVariable(uint8_t* sp, VMFrame* frame) {
    // The change is made on a copy and written back only at the end, so a kind that raises an
    // error leaves the entry on the stack as it was.
    DynValue v = Load<DynValue>(sp);
    switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: v.real = FlipSign(v.real); break;
    // Subtracting as unsigned avoids signed overflow at the smallest value: negating -2147483648
    // wraps back to -2147483648. The int64 case works the same way at its own limit.
    case VALUE_INT32: v.i32 = VM_WrapInt32(0u - static_cast<uint32_t>(v.i32)); break;
    case VALUE_INT64: v.i64 = VM_WrapInt64(0u - static_cast<uint64_t>(v.i64)); break;
    case VALUE_STRING: VM_Error(frame, "DoNeg :1: Execution Engine - Cannot operate on string type"); return;
    case VALUE_ARRAY: VM_Error(frame, "DoNeg :1: illegal array use"); return;
    case VALUE_PTR: VM_Error(frame, "DoNeg :1: illegal pointer use"); return;
    case VALUE_UNDEFINED: VM_Error(frame, "DoNeg :1: undefined value"); return;
    default: VM_Error(frame, "DoNeg :1: Malformed variable"); return;
    }
    Store(sp, v);
}

// The same scheme as NegateVariable: work on a copy, and store it only if the kind is supported.
// Undefined has no case of its own here and falls under the malformed text.
void NotVariable(uint8_t* sp, VMFrame* frame) {
    DynValue v = Load<DynValue>(sp);
    switch (v.Kind()) {
    case VALUE_REAL:
    // The fraction is cut off before the bits are inverted, and the result is a real again: 5.7
    // becomes ~5, which is -6.0.
    case VALUE_BOOL: v.real = static_cast<double>(~VM_TruncateInt64(v.real)); break;
    case VALUE_INT32: v.i32 = ~v.i32; break;
    case VALUE_INT64: v.i64 = ~v.i64; break;
    case VALUE_STRING: VM_Error(frame, "DoNot :: Execution Engine - Cannot operate on string type"); return;
    case VALUE_ARRAY: VM_Error(frame, "DoNot :: illegal array use"); return;
    default: VM_Error(frame, "DoNot :: Malformed variable"); return;
    }
    Store(sp, v);
}

}  // namespace KW_LOCAL
}  // namespace

// Hands over both tables and the typed computation; the instruction word decides which of them
// VM_RunOperator uses. DoOr, DoXor and DoShl follow the same pattern.
uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    return VM_RunOperator(word, sp, frame, kAndNumbers, kAndTexts, ComputeAnd);
}

uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    return VM_RunOperator(word, sp, frame, kOrNumbers, kOrTexts, ComputeOr);
}

uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    return VM_RunOperator(word, sp, frame, kXorNumbers, kXorTexts, ComputeXor);
}

uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    return VM_RunOperator(word, sp, frame, kShlNumbers, kShlTexts, ComputeShl);
}

uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    // Dispatched here and not through VM_RunOperator, because the number form has two tables to
    // choose from by bit 15. In the typed form ComputeShr reads the same bit from the word.
    if (VM_Mode(word) != 0)
        return VM_RunNumberOperator(word, sp, frame, (word & kUnsignedShift) ? kShrUnsignedNumbers : kShrNumbers);
    return VM_RunBinary(word, sp, frame, kShrTexts, ComputeShr);
}

// Modes 1 and 2 pop a value, convert it to a number and push a new one; other modes change the top
// entry in place, so sp does not move.
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    const uint8_t type = VM_FirstType(word);
    switch (VM_Mode(word)) {
    case 1:
        // A NaN is returned as it came, and 0 becomes -0.0.
        return UnaryValue(word, sp, frame, "could not find lhs variable in unary-", VMNumberForm::Number,
                          "Unary - could not convert expr to a number",
                          [](double n) { return std::isnan(n) ? n : -n; });
    case 2:
        // The number is passed through unchanged, so the effect of this mode is the conversion
        // alone: a value that converts to 5 is replaced by the real 5.
        return UnaryValue(word, sp, frame, "could not find lhs variable in unary - #2", VMNumberForm::Number,
                          "Unary - could not convert expr to a number", [](double n) { return n; });
    default:
        break;
    }
    // After an underflow the level is reported as empty by returning the call record's address as
    // the new stack top.
    if (!HoldsTop(sp, frame, type)) return reinterpret_cast<uint8_t*>(frame->callRecord);
    switch (type) {
    case VM_TYPE_DOUBLE: Store(sp, FlipSign(Load<double>(sp))); break;
    case VM_TYPE_FLOAT: Store(sp, FlipSign(Load<float>(sp))); break;
    case VM_TYPE_INT:
    // Unsigned subtraction keeps the smallest int defined; it wraps to itself, as in
    // NegateVariable.
    case VM_TYPE_BOOL: Store(sp, VM_WrapInt32(0u - Load<uint32_t>(sp))); break;
    case VM_TYPE_LONG: Store(sp, VM_WrapInt64(0u - Load<uint64_t>(sp))); break;
    case VM_TYPE_VARIABLE: NegateVariable(sp, frame); break;
    case VM_TYPE_STRING: VM_Error(frame, "DoNeg :: Execution Engine - Cannot operate on string type"); break;
    default: break;
    }
    return sp;
}

// Mode 1 is the logical not and mode 2 the bitwise one on a popped value; the remaining modes work
// on the typed entry in place, where the entry's type decides between them.
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    const uint8_t type = VM_FirstType(word);
    switch (VM_Mode(word)) {
    case 1: {
        DynValue value;
        if (!VM_PopValue(type, sp, frame, &value)) return sp;
        if (value.Kind() == VALUE_UNSET) {
            JS_ThrowReferenceError("could not find lhs variable in logical not");
            return sp;
        }
        // The truth is read before the value is freed, and the inverted result is then pushed as a
        // bool entry, not as a variable.
        const bool truth = JS_ToBoolean(&value);
        DynValue_Free(&value);
        return VM_PushBoolEntry(sp, frame, truth ? 0 : 1);
    }
    case 2:
        // The Int32 form brings the number into range before the cast in the lambda: 5 gives -6,
        // pushed as a real.
        return UnaryValue(word, sp, frame, "could not find lhs variable in binary not", VMNumberForm::Int32,
                          "Unary ~ could not convert expr to a number",
                          [](double n) { return static_cast<double>(~static_cast<int32_t>(n)); });
    default:
        break;
    }
    if (!HoldsTop(sp, frame, type)) return reinterpret_cast<uint8_t*>(frame->callRecord);
    switch (type) {
    case VM_TYPE_DOUBLE: Store(sp, static_cast<double>(~VM_TruncateInt64(Load<double>(sp)))); break;
    // A float goes through 32 bits where a double goes through 64; both drop the fraction first,
    // so 2.9 gives -3.
    case VM_TYPE_FLOAT: Store(sp, static_cast<float>(~VM_TruncateInt32(Load<float>(sp)))); break;
    case VM_TYPE_INT: Store(sp, ~Load<int32_t>(sp)); break;
    case VM_TYPE_LONG: Store(sp, ~Load<int64_t>(sp)); break;
    // A bool entry is inverted logically, not bit by bit: 0 becomes 1 and any other value becomes
    // 0, which keeps it a valid bool.
    case VM_TYPE_BOOL: Store(sp, Load<int32_t>(sp) == 0 ? 1 : 0); break;
    case VM_TYPE_VARIABLE: NotVariable(sp, frame); break;
    case VM_TYPE_STRING: VM_Error(frame, "DoNot :: Execution Engine - Cannot operate on string type"); break;
    default: break;
    }
    return sp;
}
