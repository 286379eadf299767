// "conv": the top entry converted from the first data type to the second. Modes: bit 8 gives
// the object model's truth of the value as a bool entry, bit 9 its number as a real variable.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/Builtins.h"
#include "script/Bytecode.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/OperatorInstructions.h"
#include "script/ScriptObject.h"
#include "script/VMFrame.h"
#include "script/VMOperands.h"

namespace {
namespace KW_LOCAL {

// The source, read off the stack: a number in one of the typed classes, a text, or a value.
struct Source {
    uint8_t type;          // the data type it converts from (a variable of undefined or null reads as a bool)
    double real = 0;       // real and float sources
    int64_t integer = 0;   // int32, int64 and bool sources
    SharedText* text = nullptr;
    DynValue value{};      // variable sources
};

const char* TextOf(const SharedText* record) { return record && record->text ? record->text : ""; }

SharedText* Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
SharedText* Formatted(const char* format, ...) {
    char buffer[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return SharedText_New(buffer);
}

// Texts read as numbers the way the runner's decimal grammar has it (no hexadecimal, no
// "inf" or "nan"); a leading run of white space is skipped as the C library does.
double TextReal(const SharedText* record) { return Text_ParseDecimal(TextOf(record), nullptr); }
int32_t TextInt32(const SharedText* record) {
    const long long n = std::strtoll(TextOf(record), nullptr, 10);
    return static_cast<int32_t>(static_cast<uint32_t>(n));
}
bool TextIsTrue(const SharedText* record) { return std::strcmp(TextOf(record), "true") == 0; }

// A real rounded to float; beyond the float range it becomes an infinity of its sign.
float ToFloat(double d) {
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

uint8_t* PushFloat(uint8_t* sp, VMFrame* frame, float f) {
    sp -= 4;
    std::memcpy(sp, &f, 4);
    return VM_GrowStack(sp, frame);
}

// Pushes a number source (class real, int32, int64 or bool) as the target type.
uint8_t* PushNumber(uint8_t* sp, VMFrame* frame, const Source& s, uint8_t to, bool* handled) {
    *handled = true;
    const bool isReal = s.type == VM_TYPE_DOUBLE || s.type == VM_TYPE_FLOAT;
    const bool isBool = s.type == VM_TYPE_BOOL;
    const int64_t b = s.integer != 0 ? 1 : 0;
    // The value as a real, as a truncated 64-bit integer and as a truncated 32-bit one.
    const double real = isReal ? s.real : static_cast<double>(isBool ? b : s.integer);
    const int64_t i64 = isReal ? VM_TruncateInt64(s.real) : (isBool ? b : s.integer);
    const int32_t i32 = isReal ? VM_ConvertRealToInt32(s.real) : isBool ? static_cast<int32_t>(b)
                                                                        : VM_ConvertInt64ToInt32(s.integer);
    switch (to) {
    case VM_TYPE_DOUBLE:
        // A float source loses its fraction on the way to a real.
        return VM_PushNumber(sp, frame, VM_CLASS_REAL, s.type == VM_TYPE_FLOAT ? static_cast<double>(i64) : real, 0,
                             false);
    case VM_TYPE_FLOAT: return PushFloat(sp, frame, ToFloat(real));
    case VM_TYPE_INT: return VM_PushNumber(sp, frame, VM_CLASS_INT32, 0, i32, false);
    case VM_TYPE_LONG: return VM_PushNumber(sp, frame, VM_CLASS_INT64, 0, i64, false);
    case VM_TYPE_BOOL:
        if (isReal) return VM_PushBoolEntry(sp, frame, s.real > 0.5 ? 1 : 0);
        if (isBool) return VM_PushBoolEntry(sp, frame, static_cast<int32_t>(b));
        return VM_PushBoolEntry(sp, frame, s.integer > 0 ? 1 : 0);
    case VM_TYPE_VARIABLE: {
        DynValue v = DynValue_Real(real);
        if (isBool) v.kind = VALUE_BOOL;
        return VM_PushValue(sp, frame, v);
    }
    case VM_TYPE_STRING:
        switch (s.type) {
        case VM_TYPE_DOUBLE:
        case VM_TYPE_FLOAT: return VM_PushText(sp, frame, Formatted("%g", s.real), false);
        case VM_TYPE_INT: return VM_PushText(sp, frame, Formatted("%d", static_cast<int32_t>(s.integer)), false);
        case VM_TYPE_LONG: return VM_PushText(sp, frame, Formatted("%" PRId64, s.integer), false);
        default: return VM_PushText(sp, frame, SharedText_New(b ? "true" : "false"), false);
        }
    default:
        *handled = false;
        return sp;
    }
}

// A string source: its reference goes to a string or variable target, else it is released.
uint8_t* PushFromText(uint8_t* sp, VMFrame* frame, SharedText* text, uint8_t to, bool* handled) {
    *handled = true;
    switch (to) {
    case VM_TYPE_STRING: return VM_PushText(sp, frame, text, false);
    case VM_TYPE_VARIABLE: return VM_PushText(sp, frame, text, true);
    default: break;
    }
    Source s;
    switch (to) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT:
        s.type = VM_TYPE_DOUBLE;
        s.real = TextReal(text);
        break;
    case VM_TYPE_INT:
    case VM_TYPE_LONG:
        s.type = VM_TYPE_INT;
        s.integer = TextInt32(text);
        break;
    case VM_TYPE_BOOL:
        s.type = VM_TYPE_BOOL;
        s.integer = TextIsTrue(text) ? 1 : 0;
        break;
    default:
        *handled = false;
        return sp;
    }
    if (text) SharedText_Release(text);
    return PushNumber(sp, frame, s, to, handled);
}

// A variable source by the argument getters; undefined and null read as the bool 0.
uint8_t* PushFromValue(uint8_t* sp, VMFrame* frame, DynValue* v, uint8_t to, bool* handled) {
    *handled = true;
    switch (to) {
    case VM_TYPE_DOUBLE: return VM_PushNumber(sp, frame, VM_CLASS_REAL, Arg_GetReal(v, 0), 0, false);
    case VM_TYPE_FLOAT: return PushFloat(sp, frame, Arg_GetFloat(v, 0));
    case VM_TYPE_INT: return VM_PushNumber(sp, frame, VM_CLASS_INT32, 0, Arg_GetInt32(v, 0), false);
    case VM_TYPE_LONG: return VM_PushNumber(sp, frame, VM_CLASS_INT64, 0, Arg_GetInt64(v, 0), false);
    case VM_TYPE_BOOL:
        if (v->Kind() == VALUE_STRING) return VM_PushBoolEntry(sp, frame, TextIsTrue(v->str) ? 1 : 0);
        return VM_PushBoolEntry(sp, frame, Arg_GetBool(v, 0) ? 1 : 0);
    case VM_TYPE_STRING: {
        if (v->Kind() == VALUE_STRING) {
            SharedText* record = v->str;
            if (record) ++record->refCount;
            return VM_PushText(sp, frame, record, false);
        }
        TextBuffer buffer;
        TextBuffer_Init(&buffer, 64);
        DynValue_AppendText(&buffer, v);
        SharedText* record = SharedText_New(buffer.start);
        TextBuffer_Free(&buffer);
        return VM_PushText(sp, frame, record, false);
    }
    default:
        *handled = false;
        return sp;
    }
}

// The report for a variable source that cannot convert; null for the kinds that can.
const char* VariableProblem(const DynValue& v) {
    switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_UNDEFINED:
    case VALUE_NULL: return nullptr;
    case VALUE_ARRAY: return "DoConv :1: illegal array use";
    case VALUE_PTR: return "DoConv :1: illegal pointer use";
    case VALUE_UNSET: return "DoConv :1: Could not find variable";
    default: return "DoConv :1: Malformed variable";
    }
}

uint8_t* ConvertValue(uint32_t word, uint8_t* sp, VMFrame* frame) {
    DynValue value;
    if (!VM_PopValue(VM_FirstType(word), sp, frame, &value)) return sp;
    if (VM_Mode(word) & 1) {
        if (value.Kind() == VALUE_UNSET) {
            JS_ThrowReferenceError("could not find lhs variable on conv");
            return sp;
        }
        const bool truth = JS_ToBoolean(&value);
        DynValue_Free(&value);
        return VM_PushBoolEntry(sp, frame, truth ? 1 : 0);
    }
    double n = 0;
    const bool converted = VM_ValueNumber(&value, VMNumberForm::Number, "DoConv - could not convert expr to a number", &n);
    DynValue_Free(&value);
    if (!converted) return sp;
    return VM_PushValue(sp, frame, DynValue_Real(n));
}

}  // namespace KW_LOCAL
}  // namespace

uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    if (VM_Mode(word) & 3) return ConvertValue(word, sp, frame);
    const uint8_t from = VM_FirstType(word);
    const uint8_t to = VM_SecondType(word);
    VMOperand operand;
    uint8_t* const next = VM_ReadOperand(from, sp, frame, &operand);
    if (!next) return reinterpret_cast<uint8_t*>(frame->callRecord);
    bool handled = false;
    if (from == VM_TYPE_VARIABLE) {
        DynValue& v = operand.value;
        if (const char* problem = VariableProblem(v)) {
            const bool unset = v.Kind() == VALUE_UNSET;
            VM_FreeOperand(&operand);
            if (unset) JS_ThrowReferenceError(problem);
            else VM_Error(frame, "%s", problem);
            return next;
        }
        sp = next;
        if (to != VM_TYPE_VARIABLE) {
            if (v.Kind() == VALUE_UNDEFINED || v.Kind() == VALUE_NULL) {
                Source s;
                s.type = VM_TYPE_BOOL;
                sp = PushNumber(sp, frame, s, to, &handled);
            } else {
                sp = PushFromValue(sp, frame, &v, to, &handled);
            }
        }
        VM_FreeOperand(&operand);
    } else if (from == VM_TYPE_STRING) {
        sp = PushFromText(next, frame, operand.text, to, &handled);
        if (!handled) VM_FreeOperand(&operand);
    } else if (from <= VM_TYPE_BOOL) {
        Source s;
        s.type = from;
        if (from == VM_TYPE_FLOAT) {
            float f;
            std::memcpy(&f, sp, 4);
            s.real = f;
        } else {
            s.real = operand.real;
            s.integer = operand.integer;
        }
        sp = PushNumber(next, frame, s, to, &handled);
    } else {
        sp = next;
    }
    if (!handled) VM_Error(frame, "DoConv :: Execution Error");
    return sp;
}
