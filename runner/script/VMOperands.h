// Operands of the operator instructions: reading typed and variable entries off the value
// stack, the class each resolves to, the x86-style truncations the integer forms use, and
// pushing results back as typed entries or as variables.
#pragma once
#include <cstdint>

#include "core/DynValue.h"

struct VMFrame;

// What an operand resolves to. The numbers of the computable classes are the data types, so
// that right + 16 × left names a pair of classes.
enum VMOperandClass : uint8_t {
    VM_CLASS_REAL = 0,
    VM_CLASS_INT32 = 2,
    VM_CLASS_INT64 = 3,
    VM_CLASS_BOOL = 4,
    VM_CLASS_STRING = 6,
    // Variables the arithmetic cannot take, by what is wrong with them.
    VM_CLASS_ARRAY = 8,
    VM_CLASS_POINTER = 9,
    VM_CLASS_UNDEFINED = 10,
    VM_CLASS_OBJECT = 11,
    VM_CLASS_MALFORMED = 12,
    // A typed entry no operator computes with (float, types 7 and above).
    VM_CLASS_OTHER = 15,
};

constexpr int32_t VM_Combined(uint8_t left, uint8_t right) { return right + 16 * left; }

struct VMOperand {
    uint8_t cls = VM_CLASS_OTHER;
    bool variable = false;
    double real = 0;        // VM_CLASS_REAL
    int64_t integer = 0;    // int32, int64 and bool entries
    SharedText* text = nullptr;  // strings: an entry's record (one reference owned) or the variable's
    DynValue value{};       // a variable as popped (owned until VM_FreeOperand)

    bool IsNumber() const {
        return cls == VM_CLASS_REAL || cls == VM_CLASS_INT32 || cls == VM_CLASS_INT64 || cls == VM_CLASS_BOOL;
    }
    double AsReal() const { return cls == VM_CLASS_REAL ? real : static_cast<double>(integer); }
    int64_t AsInt64() const;
};

// Pops one entry of the type into out; null when the current level does not hold it (the run
// has then been stopped).
uint8_t* VM_ReadOperand(uint8_t type, uint8_t* sp, VMFrame* frame, VMOperand* out);
// Pops the right operand (first type) and then the left one (second type).
uint8_t* VM_ReadOperands(uint32_t word, uint8_t* sp, VMFrame* frame, VMOperand* left, VMOperand* right);
void VM_FreeOperand(VMOperand* operand);
// The text of the variable classes the arithmetic rejects ("illegal array use", ...); null for
// the classes it computes with.
const char* VM_OperandProblem(const VMOperand& operand, const char* malformed);

// Truncations toward zero as the processor does them: NaN, the infinities and reals out of
// the width's range give its lowest integer.
int32_t VM_TruncateInt32(double d);
int64_t VM_TruncateInt64(double d);
// The conversions to an int32 entry ("conv" to int32, and so an array index): a real truncated
// toward zero, NaN and the infinities 0; an int64 itself. A real or int64 outside the 32-bit
// range gives -2147483648, which an array index refuses.
int32_t VM_ConvertRealToInt32(double d);
int32_t VM_ConvertInt64ToInt32(int64_t i);
// Integer arithmetic that wraps instead of overflowing.
inline int32_t VM_WrapInt32(uint32_t bits) { return static_cast<int32_t>(bits); }
inline int64_t VM_WrapInt64(uint64_t bits) { return static_cast<int64_t>(bits); }

// The class of a numeric result: real when either side is real, else int64 when either is,
// else int32.
uint8_t VM_ResultClass(uint8_t left, uint8_t right);

// Result pushes. A variable result is a 16-byte value of the class's kind (real 0, int32 7,
// int64 10, string 1); otherwise a typed entry. Each grows the stack when needed.
uint8_t* VM_PushNumber(uint8_t* sp, VMFrame* frame, uint8_t cls, double real, int64_t integer, bool variable);
uint8_t* VM_PushBoolEntry(uint8_t* sp, VMFrame* frame, int32_t value);
// Takes over the record's reference.
uint8_t* VM_PushText(uint8_t* sp, VMFrame* frame, SharedText* record, bool variable);
uint8_t* VM_PushValue(uint8_t* sp, VMFrame* frame, const DynValue& value);

// The object-model forms: both entries become values (right first off the stack). An unset
// value throws a ReferenceError with the message of its side (left checked first; a null
// message lets it through) and answers false, the values then freed.
bool VM_PopValues(uint32_t word, uint8_t*& sp, VMFrame* frame, DynValue* left, DynValue* right,
                  const char* unsetLeft, const char* unsetRight);
// One value off the top (first type); false when the level does not hold it.
bool VM_PopValue(uint8_t type, uint8_t*& sp, VMFrame* frame, DynValue* out);
// The number of a value by the object model's ToNumber, JS_ToInt32 or JS_ToUint32; a value
// that cannot be converted throws a TypeError with the message. False when anything was
// thrown.
enum class VMNumberForm { Number, Int32, Uint32 };
bool VM_ValueNumber(const DynValue* value, VMNumberForm form, const char* failure, double* out);

// The two-operand typed form shared by the arithmetic, bitwise and shift instructions.
struct VMResult {
    uint8_t cls = VM_CLASS_OTHER;  // a numeric class, VM_CLASS_BOOL (a bool entry) or VM_CLASS_STRING
    double real = 0;
    int64_t integer = 0;
    SharedText* text = nullptr;  // a new record for string results
};

struct VMOperatorTexts {
    const char* rightPrefix;  // before the right operand's problem ("DoAdd :1: ")
    const char* leftPrefix;
    const char* malformed;    // "Malformed variable" or the operator's own wording
    // Before "Execution Engine - Cannot operate on string type", by the string operand's side
    // and form; null gives the general error. Unused when the operator takes strings.
    const char* stringRightEntry;
    const char* stringLeftEntry;
    const char* stringRightVariable;
    const char* stringLeftVariable;
    const char* general;      // "DoAdd :: Execution Error"
    bool takesStrings;
};

// Answers null when the result is made, else the error to report.
using VMCompute = const char* (*)(uint32_t word, const VMOperand& left, const VMOperand& right, VMResult* out);

// Reads the right operand, then the left one, reporting a rejected variable of either as soon
// as it is read; refuses strings unless the operator takes them; computes; pushes the result
// (a variable when either operand was one).
uint8_t* VM_RunBinary(uint32_t word, uint8_t* sp, VMFrame* frame, const VMOperatorTexts& texts, VMCompute compute);

// The object-model form shared by the arithmetic, bitwise and shift instructions: both values
// converted by the form (failures throw TypeErrors with the side's message), the operation
// done on the two numbers, the result pushed as a real variable.
struct VMNumberOperator {
    const char* unsetLeft;
    const char* unsetRight;  // null: an unset right value goes on to its conversion
    const char* leftFailure;
    const char* rightFailure;
    VMNumberForm form;
    double (*apply)(double left, double right);
};
uint8_t* VM_RunNumberOperator(uint32_t word, uint8_t* sp, VMFrame* frame, const VMNumberOperator& op);

// The typed form for mode 0, the object-model form for any other mode.
uint8_t* VM_RunOperator(uint32_t word, uint8_t* sp, VMFrame* frame, const VMNumberOperator& numbers,
                        const VMOperatorTexts& texts, VMCompute compute);
