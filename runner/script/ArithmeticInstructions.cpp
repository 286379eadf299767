// "add", "sub", "mul", "div", "rem" and "mod". The typed form computes in the class of its
// operands (real, int32 or int64; integers wrap); the object-model forms (mode field non-zero)
// convert the values by the object model's rules and give a real variable.
#include <cmath>
#include <cstring>
#include <string>

#include "core/DebuggerLink.h"
#include "script/Bytecode.h"
#include "script/Conversions.h"
#include "script/DebugLoop.h"
#include "script/Exceptions.h"
#include "script/OperatorInstructions.h"
#include "script/QuickNumbers.h"
#include "script/QuickObjectSteps.h"
#include "script/ScriptObject.h"
#include "script/VMFrame.h"
#include "script/VMOperands.h"

namespace {
namespace KW_LOCAL {

bool IsArithmetic(uint8_t cls) { return cls == VM_CLASS_REAL || cls == VM_CLASS_INT32 || cls == VM_CLASS_INT64; }

const char* TextOf(const SharedText* record) { return record && record->text ? record->text : ""; }

// The numeric combinations in their result class; false for any other pair.
template <typename Real, typename Int32, typename Int64>
bool Numeric(const VMOperand& l, const VMOperand& r, VMResult* out, Real real, Int32 i32, Int64 i64) {
    if (!IsArithmetic(l.cls) || !IsArithmetic(r.cls)) return false;
    out->cls = VM_ResultClass(l.cls, r.cls);
    if (out->cls == VM_CLASS_REAL) out->real = real(l.AsReal(), r.AsReal());
    else if (out->cls == VM_CLASS_INT32) out->integer = i32(static_cast<int32_t>(l.integer), static_cast<int32_t>(r.integer));
    else out->integer = i64(l.integer, r.integer);
    return true;
}

// The texts a join or a string repetition may make: the record's length is a 32-bit count.
constexpr int64_t kLongestText = 0x7FFFFFFE;

int64_t LengthOf(const SharedText* record) { return record && record->text ? record->length : 0; }

const char* ComputeAdd(uint32_t, const VMOperand& l, const VMOperand& r, VMResult* out) {
    if (l.cls == VM_CLASS_STRING && r.cls == VM_CLASS_STRING) {
        if (LengthOf(l.text) + LengthOf(r.text) > kLongestText) return "DoAdd :: Execution Error";
        out->cls = VM_CLASS_STRING;
        out->text = SharedText_Join(l.text, r.text);
        return nullptr;
    }
    const bool done = Numeric(
        l, r, out, [](double a, double b) { return a + b; },
        [](int32_t a, int32_t b) { return VM_WrapInt32(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); },
        [](int64_t a, int64_t b) { return VM_WrapInt64(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); });
    return done ? nullptr : "DoAdd :: Execution Error";
}

const char* ComputeSub(uint32_t, const VMOperand& l, const VMOperand& r, VMResult* out) {
    const bool done = Numeric(
        l, r, out, [](double a, double b) { return a - b; },
        [](int32_t a, int32_t b) { return VM_WrapInt32(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); },
        [](int64_t a, int64_t b) { return VM_WrapInt64(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); });
    return done ? nullptr : "DoSub:: Execution Error";
}

const char* ComputeMul(uint32_t, const VMOperand& l, const VMOperand& r, VMResult* out) {
    if (r.cls == VM_CLASS_STRING && (l.cls == VM_CLASS_REAL || l.cls == VM_CLASS_INT32)) {
        const int64_t count = l.AsInt64();
        const char* text = TextOf(r.text);
        const int64_t length = static_cast<int64_t>(std::strlen(text));
        std::string repeated;
        if (count > 0 && length > 0) {
            if (count > kLongestText / length) return "DoMul :: Execution Error";
            repeated.reserve(static_cast<size_t>(count * length));
            for (int64_t i = 0; i < count; ++i) repeated += text;
        }
        out->cls = VM_CLASS_STRING;
        out->text = SharedText_New(repeated.c_str());
        return nullptr;
    }
    const bool done = Numeric(
        l, r, out, [](double a, double b) { return a * b; },
        [](int32_t a, int32_t b) {
            return VM_WrapInt32(static_cast<uint32_t>(static_cast<int64_t>(a) * static_cast<int64_t>(b)));
        },
        [](int64_t a, int64_t b) { return VM_WrapInt64(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); });
    return done ? nullptr : "DoMul :: Execution Error";
}

// Truncating integer division; the lowest integer divided by -1 gives itself (the processor
// would fault), as the two's-complement result wraps.
template <typename T>
T Quotient(T a, T b) {
    if (b == -1) return static_cast<T>(0 - static_cast<std::make_unsigned_t<T>>(a));
    return a / b;
}
template <typename T>
T Remainder(T a, T b) {
    if (b == -1) return 0;
    return a % b;
}

const char* ComputeDiv(uint32_t, const VMOperand& l, const VMOperand& r, VMResult* out) {
    if (!IsArithmetic(l.cls) || !IsArithmetic(r.cls)) return "DoDiv :: Execution Error";
    out->cls = VM_ResultClass(l.cls, r.cls);
    if (out->cls == VM_CLASS_REAL) {
        out->real = l.AsReal() / r.AsReal();
        return nullptr;
    }
    if (r.integer == 0) return "DoDiv :: Divide by zero";
    if (out->cls == VM_CLASS_INT32)
        out->integer = Quotient(static_cast<int32_t>(l.integer), static_cast<int32_t>(r.integer));
    else
        out->integer = Quotient(l.integer, r.integer);
    return nullptr;
}

const char* ComputeRem(uint32_t, const VMOperand& l, const VMOperand& r, VMResult* out) {
    if (!IsArithmetic(l.cls) || !IsArithmetic(r.cls)) return "DoRem :: Execution Error";
    out->cls = VM_ResultClass(l.cls, r.cls);
    // Reals are truncated first; a real divisor of an int32 is truncated to 32 bits.
    const int64_t divisor = l.cls == VM_CLASS_INT32 && r.cls == VM_CLASS_REAL ? VM_TruncateInt32(r.real) : r.AsInt64();
    if (divisor == 0) return "DoRem :: Divide by zero";
    if (out->cls == VM_CLASS_INT32) {
        out->integer = Quotient(static_cast<int32_t>(l.integer), static_cast<int32_t>(divisor));
        return nullptr;
    }
    const int64_t q = Quotient(l.AsInt64(), divisor);
    out->integer = q;
    out->real = static_cast<double>(q);
    return nullptr;
}

// The smallest real divisor "mod" takes.
constexpr double kModEpsilon = VM_MOD_EPSILON;

const char* ComputeMod(uint32_t, const VMOperand& l, const VMOperand& r, VMResult* out) {
    if (!IsArithmetic(l.cls) || !IsArithmetic(r.cls)) return "DoMod :: Execution Error";
    out->cls = VM_ResultClass(l.cls, r.cls);
    if (out->cls == VM_CLASS_REAL) {
        const double divisor = r.AsReal();
        if (std::fabs(divisor) < kModEpsilon) return "DoMod :: Divide by zero";
        out->real = std::fmod(l.AsReal(), divisor);
        return nullptr;
    }
    if (r.integer == 0) return "DoMod :: Divide by zero";
    if (out->cls == VM_CLASS_INT32)
        out->integer = Remainder(static_cast<int32_t>(l.integer), static_cast<int32_t>(r.integer));
    else
        out->integer = Remainder(l.integer, r.integer);
    return nullptr;
}

// Operand texts of an operator whose messages follow the "DoX :1: " pattern.
constexpr VMOperatorTexts Texts(const char* right, const char* left, const char* stringEntry,
                                const char* stringRightVariable, const char* stringLeftVariable, const char* general,
                                bool takesStrings = false) {
    return {right, left, "Malformed variable", stringEntry, stringEntry, stringRightVariable, stringLeftVariable,
            general, takesStrings};
}

constexpr VMOperatorTexts kAddTexts =
    Texts("DoAdd :1: ", "DoAdd :2: ", nullptr, nullptr, nullptr, "DoAdd :: Execution Error", true);
constexpr VMOperatorTexts kSubTexts =
    Texts("DoSub :1: ", "DoSub :2: ", "DoSub :: ", "DoSub :: ", "DoSub :: ", "DoSub:: Execution Error");
constexpr VMOperatorTexts kMulTexts = {"",      "",      "Variable is malformed", nullptr, nullptr, nullptr, nullptr,
                                       "DoMul :: Execution Error", true};
constexpr VMOperatorTexts kDivTexts =
    Texts("DoDiv :1: ", "DoDiv :2: ", "DoDiv :: ", "DoDiv :1: ", "DoDiv :: ", "DoDiv :: Execution Error");
constexpr VMOperatorTexts kRemTexts =
    Texts("DoRem :1: ", "DoRem :2: ", "DoRem :: ", "DoRem :1: ", "DoRem :: ", "DoRem :: Execution Error");
constexpr VMOperatorTexts kModTexts =
    Texts("DoMod :1: ", "DoMod :2: ", "DoMod :: ", "DoMod :1: ", "DoMod :: ", "DoMod :: Execution Error");

// The object model's "+": a string on either side after ToPrimitive concatenates the texts,
// otherwise the numbers are added.
uint8_t* AddValues(uint32_t word, uint8_t* sp, VMFrame* frame) {
    DynValue left, right;
    if (!VM_PopValues(word, sp, frame, &left, &right, "could not find variable before '+' operator",
                      "could not find variable after '+' operator"))
        return sp;
    DynValue lp = DynValue_Undefined(), rp = DynValue_Undefined();
    const int32_t ls = F_JS_ToPrimitive(&lp, &left, JS_HINT_NONE);
    const int32_t rs = ls == JS_STATUS_DONE ? F_JS_ToPrimitive(&rp, &right, JS_HINT_NONE) : JS_STATUS_DONE;
    DynValue_Free(&left);
    DynValue_Free(&right);
    const char* failure = nullptr;
    if (ls == JS_STATUS_CANNOT) failure = "Could not convert left-hand-side of add operator to a primitive";
    else if (rs == JS_STATUS_CANNOT) failure = "Could not convert right-hand-side of add operator to a primitive";
    if (ls != JS_STATUS_DONE || rs != JS_STATUS_DONE) {
        DynValue_Free(&lp);
        DynValue_Free(&rp);
        if (failure) JS_ThrowTypeError(failure);
        return sp;
    }
    if (lp.Kind() == VALUE_STRING || rp.Kind() == VALUE_STRING) {
        DynValue lt, rt;
        DynValue_SetUndefinedRaw(&lt);
        DynValue_SetUndefinedRaw(&rt);
        JS_ToString(&lt, &lp);
        JS_ToString(&rt, &rp);
        const SharedText* first = lt.Kind() == VALUE_STRING ? lt.str : nullptr;
        const SharedText* second = rt.Kind() == VALUE_STRING ? rt.str : nullptr;
        const bool fits = LengthOf(first) + LengthOf(second) <= kLongestText;
        SharedText* joined = fits ? SharedText_Join(first, second) : nullptr;
        DynValue_Free(&lt);
        DynValue_Free(&rt);
        DynValue_Free(&lp);
        DynValue_Free(&rp);
        if (!joined) {
            VM_Error(frame, "%s", kAddTexts.general);
            return sp;
        }
        return VM_PushText(sp, frame, joined, true);
    }
    double l = 0, r = 0;
    const bool converted =
        VM_ValueNumber(&lp, VMNumberForm::Number, "Could not convert left-hand-side of add operator to a number", &l) &&
        VM_ValueNumber(&rp, VMNumberForm::Number, "Could not convert right-hand-side of add operator to a number", &r);
    DynValue_Free(&lp);
    DynValue_Free(&rp);
    if (!converted) return sp;
    return VM_PushValue(sp, frame, DynValue_Real(l + r));
}

constexpr VMNumberOperator kAddNumbers = {
    "could not find variable before '+'", "could not find variable after '+'",
    "Could not convert left-hand-side of add operator to a number # 2",
    "Could not convert right-hand-side of add operator to a number # 2", VMNumberForm::Number,
    [](double a, double b) { return a + b; }};
constexpr VMNumberOperator kSubNumbers = {
    "could not find variable before '-'", "could not find variable after '-'",
    "Could not convert left-hand-side of subtraction operator to a number",
    "Could not convert right-hand-side of subtraction operator to a number", VMNumberForm::Number,
    [](double a, double b) { return a - b; }};
constexpr VMNumberOperator kMulNumbers = {"could not find lhs variable on multiply", nullptr,
                                          "Could not convert left-hand-side of '*' operator to a number",
                                          "Could not convert right-hand-side of '*' operator to a number",
                                          VMNumberForm::Number, [](double a, double b) { return a * b; }};
constexpr VMNumberOperator kDivNumbers = {"could not find lhs variable on div", nullptr,
                                          "Could not convert left-hand-side of '*' operator to a number",
                                          "Could not convert right-hand-side of '*' operator to a number",
                                          VMNumberForm::Number, [](double a, double b) { return a / b; }};
// fmod is the object model's remainder: NaN for a NaN operand, an infinite dividend or a zero
// divisor; the dividend for an infinite divisor.
constexpr VMNumberOperator kModNumbers = {"could not find lhs variable on mod", nullptr,
                                          "Could not convert left-hand-side of '%' operator to a number",
                                          "Could not convert right-hand-side of '%' operator to a number",
                                          VMNumberForm::Number, [](double a, double b) { return std::fmod(a, b); }};

// The whole variable a "pop.v.v" at `next` stores into, when it is a slot of the locals or of
// self; null for any other instruction or place.
DynValue* StoredWholeInto(const uint8_t* next, VMFrame* frame) {
    constexpr int32_t kSlotBase = 100000;
    if (next + 8 > frame->bytecode + frame->codeLength) return nullptr;
    const uint32_t word = VM_ReadWord(next, 0);
    if (VM_Opcode(word) != VM_OP_POP || VM_FirstType(word) != VM_TYPE_VARIABLE ||
        VM_SecondType(word) != VM_TYPE_VARIABLE || !VM_HasExtraOperand(word))
        return nullptr;
    const VariableRef ref{VM_ReadWord(next, 4)};
    if (ref.HasArrayIndex() || !ref.ScopeInImmediate() || ref.ScopeIsInstanceId()) return nullptr;
    ZUObjectBase* holder = nullptr;
    if (VM_Immediate(word) == -7) holder = VM_FrameLocals(frame);
    else if (VM_Immediate(word) == -1) holder = static_cast<ZUObjectBase*>(frame->self);
    const int32_t slot = ref.Id() - kSlotBase;
    if (!holder || !holder->m_pSlots || slot < 0 || slot >= holder->m_SlotCount) return nullptr;
    return &holder->m_pSlots[slot];
}

// True when the run surely goes on to the instruction at `next` without a debugger's stop
// before it: always without a debugger's server; under one (the debugging loop), unless a step
// or the step request wants a stop there, the debugger's service falls due there (which may ask
// for one), or a watch is being evaluated.
bool NoStopBefore(const uint8_t* next, const VMFrame* frame) {
    if (!g_DebuggerStep.socketPresent) return true;
    if (g_DebuggerEvaluating || g_VMInstructionCount + 1 > VM_TICK_INSTRUCTIONS) return false;
    return !VM_StepStopWanted(frame, static_cast<int32_t>(next - frame->bytecode));
}

// "add" of two variables holding texts, s + t, whose sum the next instruction stores back into
// the variable s came from (s += t), when nothing but that variable and the operand hold s's
// text: t is appended to that text in place, and the operand, now the sum, is the result. The
// store that follows then puts back the text the variable already holds. Since the variable
// holds the sum before that store runs, this is done only where no debugger can stop between
// the two and see it. Null otherwise.
uint8_t* AppendInPlace(uint32_t word, uint8_t* sp, const uint8_t* next, VMFrame* frame) {
    if (VM_FirstType(word) != VM_TYPE_VARIABLE || VM_SecondType(word) != VM_TYPE_VARIABLE ||
        VM_LevelTop(frame) - sp < 2 * static_cast<int32_t>(sizeof(DynValue)))
        return nullptr;
    DynValue right = VM_LoadEntry(sp), left = VM_LoadEntry(sp + sizeof(DynValue));
    SharedText* text = left.str;
    if (left.Kind() != VALUE_STRING || right.Kind() != VALUE_STRING || !text || !text->text || text->refCount != 2)
        return nullptr;
    const DynValue* variable = StoredWholeInto(next, frame);
    if (!variable || variable->Kind() != VALUE_STRING || variable->str != text || !NoStopBefore(next, frame))
        return nullptr;
    const SharedText* added = right.str;
    if (!SharedText_Append(text, added && added->text ? added->text : "", added && added->text ? added->length : 0))
        return nullptr;
    DynValue_Free(&right);
    sp += sizeof(DynValue);
    // As VM_PushText makes a text result.
    left.flags = 0;
    left.kind = VALUE_STRING;
    VM_StoreEntry(sp, left);
    return sp;
}

// "add" of two variables holding texts of which one is held by nothing but its stack entry (a
// text just made: a constant pushed, a built-in's result, an earlier sum): the sum is made in
// that one's record, the right text appended to the left, or else the left one put in front of
// the right, so that no record is made for the sum and the one let go of. Nothing else can see
// the change. Null otherwise.
uint8_t* JoinIntoOperand(uint32_t word, uint8_t* sp, VMFrame* frame) {
    if (VM_FirstType(word) != VM_TYPE_VARIABLE || VM_SecondType(word) != VM_TYPE_VARIABLE ||
        VM_LevelTop(frame) - sp < 2 * static_cast<int32_t>(sizeof(DynValue)))
        return nullptr;
    DynValue right = VM_LoadEntry(sp), left = VM_LoadEntry(sp + sizeof(DynValue));
    if (left.Kind() != VALUE_STRING || right.Kind() != VALUE_STRING || !left.str || !right.str || !left.str->text ||
        !right.str->text)
        return nullptr;
    if (left.str->refCount == 1) {
        if (!SharedText_Append(left.str, right.str->text, right.str->length)) return nullptr;
        DynValue_Free(&right);
    } else if (right.str->refCount == 1) {
        // The right text grows by the left one's length, then moves up to make room for it.
        const int32_t before = left.str->length;
        const int32_t after = right.str->length;
        if (!SharedText_Append(right.str, left.str->text, before)) return nullptr;
        char* const text = right.str->text;
        std::memmove(text + before, text, static_cast<size_t>(after));
        std::memcpy(text, left.str->text, static_cast<size_t>(before));
        DynValue_Free(&left);
        left = right;
    } else {
        return nullptr;
    }
    sp += sizeof(DynValue);
    // As VM_PushText makes a text result.
    left.flags = 0;
    left.kind = VALUE_STRING;
    VM_StoreEntry(sp, left);
    return sp;
}

// The typed form and the object-model forms of "add".
[[gnu::noinline]] uint8_t* AddFull(uint32_t word, uint8_t* sp, const uint8_t* next, VMFrame* frame) {
    // Two texts join alike in the typed form and the object model's.
    if (VM_Mode(word) != 2) {
        if (uint8_t* done = AppendInPlace(word, sp, next, frame)) return done;
        if (uint8_t* done = JoinIntoOperand(word, sp, frame)) return done;
    }
    switch (VM_Mode(word)) {
    case 0: return VM_RunBinary(word, sp, frame, kAddTexts, ComputeAdd);
    case 2: return VM_RunNumberOperator(word, sp, frame, kAddNumbers);
    default: return AddValues(word, sp, frame);
    }
}

}  // namespace KW_LOCAL
}  // namespace

uint8_t* VM_QuickModelArithmeticAt(uint32_t word, uint8_t* sp, const uint8_t* top) {
    using namespace KW_LOCAL;
    if (VM_Mode(word) == 0) return nullptr;
    double (*op)(double, double);
    switch (VM_Opcode(word)) {
    case VM_OP_ADD: op = kAddNumbers.apply; break;
    case VM_OP_SUB: op = kSubNumbers.apply; break;
    case VM_OP_MUL: op = kMulNumbers.apply; break;
    case VM_OP_DIV: op = kDivNumbers.apply; break;
    default: return nullptr;
    }
    // Each number converts to itself, so the result is what the full forms give.
    return VM_QuickOperands(word, sp, top, [&](uint8_t* next, const VMQuickNumber& left, const VMQuickNumber& right) {
        return VM_QuickResult(next, false, op(left.AsReal(), right.AsReal()), 0, true);
    });
}

namespace {
namespace KW_LOCAL {

uint8_t* QuickModelArithmetic(uint32_t word, uint8_t* sp, VMFrame* frame) {
    return VM_QuickGrown(VM_QuickModelArithmeticAt(word, sp, VM_LevelTop(frame)), frame);
}

}  // namespace KW_LOCAL
}  // namespace

uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t* next, VMFrame* frame) {
    if (uint8_t* done = VM_QuickAdd(word, sp, frame)) return done;
    if (uint8_t* done = KW_LOCAL::QuickModelArithmetic(word, sp, frame)) return done;
    return KW_LOCAL::AddFull(word, sp, next, frame);
}

uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    if (uint8_t* done = VM_QuickSub(word, sp, frame)) return done;
    if (uint8_t* done = QuickModelArithmetic(word, sp, frame)) return done;
    return VM_RunOperator(word, sp, frame, kSubNumbers, kSubTexts, ComputeSub);
}

uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    if (uint8_t* done = VM_QuickGrown(VM_QuickMulAt(word, sp, VM_LevelTop(frame)), frame)) return done;
    if (uint8_t* done = QuickModelArithmetic(word, sp, frame)) return done;
    return VM_RunOperator(word, sp, frame, kMulNumbers, kMulTexts, ComputeMul);
}

uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    if (uint8_t* done = QuickModelArithmetic(word, sp, frame)) return done;
    return VM_RunOperator(word, sp, frame, kDivNumbers, kDivTexts, ComputeDiv);
}

uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    return VM_RunBinary(word, sp, frame, KW_LOCAL::kRemTexts, KW_LOCAL::ComputeRem);
}

uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    return VM_RunOperator(word, sp, frame, kModNumbers, kModTexts, ComputeMod);
}
