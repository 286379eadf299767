// Operand reading and result pushing shared by the operator instructions.
#include "script/VMOperands.h"

#include <cmath>
#include <cstring>

#include "script/Bytecode.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/ScriptObject.h"
#include "script/VMFrame.h"

namespace {
namespace KW_LOCAL {

template <typename T>
T ReadAt(const uint8_t* p) {
    // Copied rather than read through a cast pointer: 4-byte entries can leave an 8-byte value on
    // a 4-byte boundary.
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Resolves a variable's value by its kind.
void Resolve(VMOperand* out) {
    const DynValue& v = out->value;
    switch (v.Kind()) {
    case VALUE_REAL:
    // A bool variable keeps its value in the real field and so counts as a real, while a bool
    // stack entry gets VM_CLASS_BOOL and an integer.
    case VALUE_BOOL:
        out->cls = VM_CLASS_REAL;
        out->real = v.real;
        break;
    case VALUE_INT32:
        out->cls = VM_CLASS_INT32;
        out->integer = v.i32;
        break;
    case VALUE_INT64:
        out->cls = VM_CLASS_INT64;
        out->integer = v.i64;
        break;
    case VALUE_STRING:
        out->cls = VM_CLASS_STRING;
        // Borrowed from the value, with no reference of its own; VM_FreeOperand drops it through
        // the value.
        out->text = v.str;
        break;
    case VALUE_ARRAY: out->cls = VM_CLASS_ARRAY; break;
    case VALUE_PTR: out->cls = VM_CLASS_POINTER; break;
    case VALUE_UNDEFINED: out->cls = VM_CLASS_UNDEFINED; break;
    case VALUE_OBJECT: out->cls = VM_CLASS_OBJECT; break;
    default: out->cls = VM_CLASS_MALFORMED; break;
    }
}

}  // namespace KW_LOCAL
}  // namespace

// A real is cut toward zero (2.9 gives 2); the other number classes and bool entries already hold
// their integer.
int64_t VMOperand::AsInt64() const { return cls == VM_CLASS_REAL ? VM_TruncateInt64(real) : integer; }

int32_t VM_TruncateInt32(double d) {
    // The test is negated so that NaN fails it too. The lower bound lies one below INT32_MIN
    // because -2147483648.5 still truncates into range; a cast from outside the range would be
    // undefined.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// Differs from VM_TruncateInt32 only for NaN and the infinities, which give 0; a finite 3e9 still
// gives INT32_MIN.
int32_t VM_ConvertRealToInt32(double d) { return std::isfinite(d) ? VM_TruncateInt32(d) : 0; }

// Out-of-range values do not wrap: 4294967296 gives INT32_MIN, not 0.
int32_t VM_ConvertInt64ToInt32(int64_t i) { return i >= INT32_MIN && i <= INT32_MAX ? static_cast<int32_t>(i) : INT32_MIN; }

int64_t VM_TruncateInt64(double d) {
    // Unlike the 32-bit test, the lower bound is inclusive: no double lies between -2^63 and the
    // next integer below it. The upper bound is exclusive because INT64_MAX itself has no double.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// The wider class wins: int32 with int64 gives int64, and a real on either side gives real. Two
// bools give int32.
uint8_t VM_ResultClass(uint8_t left, uint8_t right) {
    if (left == VM_CLASS_REAL || right == VM_CLASS_REAL) return VM_CLASS_REAL;
    if (left == VM_CLASS_INT64 || right == VM_CLASS_INT64) return VM_CLASS_INT64;
    return VM_CLASS_INT32;
}

// Takes one entry off the stack and answers the stack pointer above it, or null after reporting an
// underflow, with the operand left empty. What the entry owned belongs to the operand until
// VM_FreeOperand or a caller that takes it over.
uint8_t* VM_ReadOperand(uint8_t type, uint8_t* sp, VMFrame* frame, VMOperand* out) {
    using namespace KW_LOCAL;
    *out = VMOperand{};
    int32_t size = VM_StackEntrySize(type);
    if (type > VM_TYPE_IMMEDIATE) size = 0;
    if (type == VM_TYPE_IMMEDIATE) size = 4;
    // The level's entries end at its call record; reading further would take the record's own
    // bytes for an operand.
    if (size > reinterpret_cast<uint8_t*>(frame->callRecord) - sp) {
        VM_StackUnderflow(sp, frame);
        return nullptr;
    }
    switch (type) {
    case VM_TYPE_DOUBLE:
        out->cls = VM_CLASS_REAL;
        out->real = ReadAt<double>(sp);
        break;
    case VM_TYPE_INT:
    case VM_TYPE_IMMEDIATE:
        out->cls = VM_CLASS_INT32;
        out->integer = ReadAt<int32_t>(sp);
        break;
    case VM_TYPE_LONG:
        out->cls = VM_CLASS_INT64;
        out->integer = ReadAt<int64_t>(sp);
        break;
    case VM_TYPE_BOOL:
        out->cls = VM_CLASS_BOOL;
        out->integer = ReadAt<int32_t>(sp);
        break;
    case VM_TYPE_STRING: {
        // The entry holds only a handle, so the record is looked up before the handle is given up.
        // The string reference stays with the operand.
        const uint32_t handle = ReadAt<uint32_t>(sp);
        out->cls = VM_CLASS_STRING;
        out->text = VM_StringRecord(handle);
        VM_ReleaseStringHandle(handle);
        break;
    }
    case VM_TYPE_VARIABLE:
        out->variable = true;
        // A plain copy of the bytes: the reference moves from the stack entry to the operand, so
        // none is added.
        out->value = ReadAt<DynValue>(sp);
        Resolve(out);
        break;
    default:
        out->cls = VM_CLASS_OTHER;
        break;
    }
    return sp + size;
}

uint8_t* VM_ReadOperands(uint32_t word, uint8_t* sp, VMFrame* frame, VMOperand* left, VMOperand* right) {
    *left = VMOperand{};
    // The right operand was pushed last and lies on top, so the word's first type describes it and
    // the second type describes the left one.
    sp = VM_ReadOperand(VM_FirstType(word), sp, frame, right);
    if (!sp) return nullptr;
    sp = VM_ReadOperand(VM_SecondType(word), sp, frame, left);
    // The caller gets null and nothing to release, so the right operand already taken is freed
    // here.
    if (!sp) VM_FreeOperand(right);
    return sp;
}

void VM_FreeOperand(VMOperand* operand) {
    // For a string variable, text is the same pointer the value holds; releasing both would drop
    // one reference twice. The resets below make a second call do nothing.
    if (operand->variable) {
        DynValue_Free(&operand->value);
    } else if (operand->cls == VM_CLASS_STRING && operand->text) {
        SharedText_Release(operand->text);
    }
    operand->text = nullptr;
    operand->variable = false;
    operand->cls = VM_CLASS_OTHER;
}

// Null means no complaint at this stage. Strings and VM_CLASS_OTHER pass too, since VM_RunBinary
// deals with them once it has both operands.
const char* VM_OperandProblem(const VMOperand& operand, const char* malformed) {
    switch (operand.cls) {
    case VM_CLASS_ARRAY: return "illegal array use";
    case VM_CLASS_POINTER: return "illegal pointer use";
    case VM_CLASS_UNDEFINED: return "undefined value";
    case VM_CLASS_OBJECT:
    case VM_CLASS_MALFORMED: return malformed;
    default: return nullptr;
    }
}

// The stack takes over the value's reference, so the caller must not free it afterwards. Growth
// may move the block, so only the returned pointer is valid.
uint8_t* VM_PushValue(uint8_t* sp, VMFrame* frame, const DynValue& value) {
    sp -= sizeof(DynValue);
    std::memcpy(sp, &value, sizeof value);
    // Growing after the write is enough: each push leaves at least VM_STACK_MARGIN bytes below sp
    // for the next one.
    return VM_GrowStack(sp, frame);
}

uint8_t* VM_PushNumber(uint8_t* sp, VMFrame* frame, uint8_t cls, double real, int64_t integer, bool variable) {
    if (variable) {
        DynValue v = DynValue_Real(real);
        if (cls == VM_CLASS_INT32) {
            // i32 fills only part of the payload, so the bits of the real written above are
            // cleared first.
            v.bits = 0;
            v.i32 = static_cast<int32_t>(integer);
            v.kind = VALUE_INT32;
        } else if (cls == VM_CLASS_INT64) {
            v.i64 = integer;
            v.kind = VALUE_INT64;
        }
        return VM_PushValue(sp, frame, v);
    }
    if (cls == VM_CLASS_REAL) {
        sp -= 8;
        std::memcpy(sp, &real, 8);
    } else if (cls == VM_CLASS_INT64) {
        sp -= 8;
        std::memcpy(sp, &integer, 8);
    } else {
        // Keeps the low 32 bits: an int32 sum of 2147483648 is pushed as -2147483648.
        const int32_t i = static_cast<int32_t>(integer);
        sp -= 4;
        std::memcpy(sp, &i, 4);
    }
    return VM_GrowStack(sp, frame);
}

uint8_t* VM_PushBoolEntry(uint8_t* sp, VMFrame* frame, int32_t value) {
    sp -= 4;
    std::memcpy(sp, &value, 4);
    return VM_GrowStack(sp, frame);
}

// The caller's reference to the record goes with the push, either inside a variable or behind a
// 32-bit handle.
uint8_t* VM_PushText(uint8_t* sp, VMFrame* frame, SharedText* record, bool variable) {
    if (variable) {
        DynValue v;
        v.bits = 0;
        v.str = record;
        v.flags = 0;
        v.kind = VALUE_STRING;
        return VM_PushValue(sp, frame, v);
    }
    const uint32_t handle = VM_StringHandleOf(record);
    sp -= 4;
    std::memcpy(sp, &handle, 4);
    return VM_GrowStack(sp, frame);
}

bool VM_PopValue(uint8_t type, uint8_t*& sp, VMFrame* frame, DynValue* out) {
    VMOperand operand;
    uint8_t* next = VM_ReadOperand(type, sp, frame, &operand);
    if (!next) {
        // After an underflow the level's part of the stack counts as empty, and the undefined
        // output owns nothing.
        sp = reinterpret_cast<uint8_t*>(frame->callRecord);
        DynValue_SetUndefinedRaw(out);
        return false;
    }
    // The value takes over what the entry owned.
    if (operand.variable) {
        *out = operand.value;
    } else if (operand.cls == VM_CLASS_STRING) {
        out->bits = 0;
        out->str = operand.text;
        out->flags = 0;
        out->kind = VALUE_STRING;
    } else {
        // Reading did not change the bytes, and sp still points at the entry, so a number or bool
        // can be converted from there. An immediate has the layout of an int entry.
        VM_StackEntryToValue(out, sp, type == VM_TYPE_IMMEDIATE ? static_cast<uint8_t>(VM_TYPE_INT) : type);
    }
    sp = next;
    return true;
}

bool VM_PopValues(uint32_t word, uint8_t*& sp, VMFrame* frame, DynValue* left, DynValue* right,
                  const char* unsetLeft, const char* unsetRight) {
    // Set first because a failure on the right operand returns before left is written.
    DynValue_SetUndefinedRaw(left);
    if (!VM_PopValue(VM_FirstType(word), sp, frame, right)) return false;
    if (!VM_PopValue(VM_SecondType(word), sp, frame, left)) {
        DynValue_Free(right);
        return false;
    }
    const char* message = nullptr;
    // Tested only after both pops, so the stack is consumed either way. A null text turns its test
    // off, and the left message wins when both are unset.
    if (unsetLeft && left->Kind() == VALUE_UNSET) message = unsetLeft;
    else if (unsetRight && right->Kind() == VALUE_UNSET) message = unsetRight;
    if (!message) return true;
    DynValue_Free(left);
    DynValue_Free(right);
    JS_ThrowReferenceError(message);
    return false;
}

// Converts by the operator's form and answers false with an exception raised; out is then
// untouched.
bool VM_ValueNumber(const DynValue* value, VMNumberForm form, const char* failure, double* out) {
    // A kind without a number leaves the output unset: NaN.
    DynValue number = JS_Unset();
    int32_t status;
    switch (form) {
    case VMNumberForm::Int32: status = JS_ToInt32(&number, value); break;
    case VMNumberForm::Uint32: status = JS_ToUint32(&number, value); break;
    default: status = JS_ToNumber(&number, value); break;
    }
    // The conversion has already thrown here, so a TypeError is raised only for the other
    // failures.
    if (status == JS_STATUS_THROWN) return false;
    if (status != JS_STATUS_DONE) {
        JS_ThrowTypeError(failure);
        return false;
    }
    *out = number.Kind() == VALUE_REAL ? number.real : std::nan("");
    return true;
}

namespace {
namespace KW_LOCAL {

constexpr const char* kStringMessage = "Execution Engine - Cannot operate on string type";

// The prefix of the report of a string operand the operator does not take (null: the general
// error).
const char* StringPrefix(const VMOperatorTexts& t, const VMOperand& left, const VMOperand& right) {
    // Called with at least one string; when both are strings, the right one is reported.
    return right.cls == VM_CLASS_STRING ? (right.variable ? t.stringRightVariable : t.stringRightEntry)
                                        : (left.variable ? t.stringLeftVariable : t.stringLeftEntry);
}

}  // namespace KW_LOCAL
}  // namespace

// Pops and checks the right operand before touching the left, so a bad right operand ends the run
// with the left still on the stack. The result is a variable when either operand was one, except
// for comparisons and other bool results.
uint8_t* VM_RunBinary(uint32_t word, uint8_t* sp, VMFrame* frame, const VMOperatorTexts& texts, VMCompute compute) {
    VMOperand right, left;
    sp = VM_ReadOperand(VM_FirstType(word), sp, frame, &right);
    // The underflow is already reported; the call record stands for an empty level.
    if (!sp) return reinterpret_cast<uint8_t*>(frame->callRecord);
    if (const char* problem = VM_OperandProblem(right, texts.malformed)) {
        VM_FreeOperand(&right);
        VM_Error(frame, "%s%s", texts.rightPrefix, problem);
        return sp;
    }
    sp = VM_ReadOperand(VM_SecondType(word), sp, frame, &left);
    if (!sp) {
        VM_FreeOperand(&right);
        return reinterpret_cast<uint8_t*>(frame->callRecord);
    }
    if (const char* problem = VM_OperandProblem(left, texts.malformed)) {
        VM_FreeOperand(&left);
        VM_FreeOperand(&right);
        VM_Error(frame, "%s%s", texts.leftPrefix, problem);
        return sp;
    }
    const bool variable = left.variable || right.variable;
    const bool strings = left.cls == VM_CLASS_STRING || right.cls == VM_CLASS_STRING;
    VMResult result;
    const char* error = nullptr;
    if (strings && !texts.takesStrings) {
        // The operands go before the report, which may end the run at once.
        const char* prefix = KW_LOCAL::StringPrefix(texts, left, right);
        VM_FreeOperand(&left);
        VM_FreeOperand(&right);
        if (prefix) VM_Error(frame, "%s%s", prefix, KW_LOCAL::kStringMessage);
        else VM_Error(frame, "%s", texts.general);
        return sp;
    }
    // An entry type without a readable value never reaches compute.
    if (left.cls == VM_CLASS_OTHER || right.cls == VM_CLASS_OTHER) error = texts.general;
    else error = compute(word, left, right, &result);
    // Released before the result is pushed, so a text from compute must carry its own reference
    // rather than borrow an operand's.
    VM_FreeOperand(&left);
    VM_FreeOperand(&right);
    if (error) {
        VM_Error(frame, "%s", error);
        return sp;
    }
    if (result.cls == VM_CLASS_STRING) return VM_PushText(sp, frame, result.text, variable);
    if (result.cls == VM_CLASS_BOOL) return VM_PushBoolEntry(sp, frame, static_cast<int32_t>(result.integer));
    return VM_PushNumber(sp, frame, result.cls, result.real, result.integer, variable);
}

// Works on whole values with script conversions: failures become exceptions instead of VM_Error,
// and the result is always pushed as a real variable.
uint8_t* VM_RunNumberOperator(uint32_t word, uint8_t* sp, VMFrame* frame, const VMNumberOperator& op) {
    DynValue left, right;
    if (!VM_PopValues(word, sp, frame, &left, &right, op.unsetLeft, op.unsetRight)) return sp;
    double l = 0, r = 0;
    // The left operand converts first; if it fails, the right is not converted, so a second
    // exception cannot replace the first.
    const bool converted =
        VM_ValueNumber(&left, op.form, op.leftFailure, &l) && VM_ValueNumber(&right, op.form, op.rightFailure, &r);
    DynValue_Free(&left);
    DynValue_Free(&right);
    if (!converted) return sp;
    return VM_PushValue(sp, frame, DynValue_Real(op.apply(l, r)));
}

uint8_t* VM_RunOperator(uint32_t word, uint8_t* sp, VMFrame* frame, const VMNumberOperator& numbers,
                        const VMOperatorTexts& texts, VMCompute compute) {
    // Chosen before anything is popped, since each path takes both operands off the stack itself.
    if (VM_Mode(word) != 0) return VM_RunNumberOperator(word, sp, frame, numbers);
    return VM_RunBinary(word, sp, frame, texts, compute);
}
