// "set": compares the two top entries and leaves a bool entry. Kinds 1-6 compare typed values
// with the comparison epsilon; kinds 7-15 are the object model's comparisons.
#include <cmath>
#include <cstring>

#include "core/ObjectBase.h"
#include "script/Bytecode.h"
#include "script/Conversions.h"
#include "script/Equality.h"
#include "script/Exceptions.h"
#include "script/OperatorInstructions.h"
#include "script/PropertyAccess.h"
#include "script/QuickNumbers.h"
#include "script/ScriptObject.h"
#include "script/VMFrame.h"
#include "script/VMOperands.h"

namespace {
namespace KW_LOCAL {

// The values are the instruction word's mode numbers, so neither order nor start may change. DoSet
// splits at SET_JS_LESS (7), and the typed kinds reach VM_SetKindHolds as bare numbers.
enum SetKind : int32_t {
    SET_LESS = 1, SET_LESS_EQUAL, SET_EQUAL, SET_NOT_EQUAL, SET_GREATER_EQUAL, SET_GREATER,
    SET_JS_LESS, SET_JS_GREATER, SET_JS_LESS_EQUAL, SET_JS_GREATER_EQUAL, SET_JS_IN, SET_JS_EQUALS,
    SET_JS_NOT_EQUALS, SET_JS_STRICT_EQUALS, SET_JS_STRICT_NOT_EQUALS,
};

// Arrays, pointers and objects compare by reference.
bool IsReference(uint8_t cls) { return cls == VM_CLASS_ARRAY || cls == VM_CLASS_POINTER || cls == VM_CLASS_OBJECT; }

// The difference left − right the kinds test, or false for a pair that has none (the mixed
// pairs: only "!=" holds for them).
bool Difference(const VMOperand& l, const VMOperand& r, double* d) {
    const uint8_t lc = l.cls, rc = r.cls;
    // Bools count as numbers here, so a bool against a bool or an integer ends in the integer
    // branch below. Only a bool against a string needs its own case further down.
    if (l.IsNumber() && r.IsNumber()) {
        if (lc == VM_CLASS_REAL && rc == VM_CLASS_REAL) {
            *d = l.real - r.real;
        } else if (lc == VM_CLASS_REAL || rc == VM_CLASS_REAL) {
            // Real 1.5 against bool 1 gives 0.5, which truncates to 0, so the pair has no
            // difference; 2.0 against 1 keeps a difference of 1.
            const double diff = l.AsReal() - r.AsReal();
            // A real against a bool compares the difference truncated to an integer.
            *d = lc == VM_CLASS_BOOL || rc == VM_CLASS_BOOL ? static_cast<double>(VM_TruncateInt32(diff)) : diff;
        } else {
            // Integers compare by sign, so no difference overflows.
            *d = VM_CompareSign(l.integer, r.integer);
        }
        return true;
    }
    if (lc == VM_CLASS_STRING && rc == VM_CLASS_STRING) {
        // A missing record and a record without text both read as "", so strcmp gets no null
        // pointer. Its result is then reduced to a sign, the only part of it that C defines.
        const char* a = l.text && l.text->text ? l.text->text : "";
        const char* b = r.text && r.text->text ? r.text->text : "";
        *d = VM_CompareSign(std::strcmp(a, b), 0);
        return true;
    }
    if ((lc == VM_CLASS_BOOL && rc == VM_CLASS_STRING) || (lc == VM_CLASS_STRING && rc == VM_CLASS_BOOL)) {
        // The string counts as 1 when it has a record and 0 when it has none; its text is not
        // read. The string "false" therefore has no difference from the bool 1.
        const int64_t ln = lc == VM_CLASS_STRING ? (l.text ? 1 : 0) : l.integer;
        const int64_t rn = rc == VM_CLASS_STRING ? (r.text ? 1 : 0) : r.integer;
        *d = VM_CompareSign(ln, rn);
        return true;
    }
    // Two undefined values are equal. Undefined against any other class falls through to the final
    // false.
    if (lc == VM_CLASS_UNDEFINED && rc == VM_CLASS_UNDEFINED) {
        *d = 0;
        return true;
    }
    // The two classes need not match, so an array can be held against an object. The sign comes
    // from the addresses and says nothing about the contents.
    if (IsReference(lc) && IsReference(rc)) {
        *d = VM_CompareSign(reinterpret_cast<uintptr_t>(l.value.ptr), reinterpret_cast<uintptr_t>(r.value.ptr));
        return true;
    }
    return false;
}

// Reads both operands, takes their difference while they are still held, releases them and only
// then reports or pushes. Releasing earlier would leave Difference reading texts that may be gone.
[[gnu::noinline]] uint8_t* CompareTyped(uint32_t word, uint8_t* sp, VMFrame* frame) {
    VMOperand left, right;
    sp = VM_ReadOperands(word, sp, frame, &left, &right);
    // When the operands cannot be read, nothing is left to free, and the frame's call record is
    // handed back as the new stack position.
    if (!sp) return reinterpret_cast<uint8_t*>(frame->callRecord);
    const char* malformed = nullptr;
    if (right.cls == VM_CLASS_MALFORMED) malformed = "DoSet :1: Malformed variable";
    else if (left.cls == VM_CLASS_MALFORMED) malformed = "DoSet :2: Malformed variable";
    double d = 0;
    const int32_t kind = VM_Mode(word);
    // Malformed operands skip the comparison, since their class gives no usable value. They are
    // still freed below, before the error is raised.
    const bool ordered = !malformed && Difference(left, right, &d);
    VM_FreeOperand(&left);
    VM_FreeOperand(&right);
    if (malformed) {
        VM_Error(frame, "%s", malformed);
        return sp;
    }
    // Without a difference the answer depends on the kind alone: undefined against real 3 gives 1
    // for SET_NOT_EQUAL and 0 for the other typed kinds.
    const bool result = ordered ? VM_SetKindHolds(kind, d) : kind == SET_NOT_EQUAL;
    return VM_PushBoolEntry(sp, frame, result ? 1 : 0);
}

// The unset messages of the object-model kinds.
struct UnsetTexts {
    const char* left;
    const char* right;
};
// The default serves the four relational kinds, 7 to 10, which use one text for both sides.
UnsetTexts UnsetTextsOf(int32_t kind) {
    switch (kind) {
    case SET_JS_IN: return {"could not find variable before 'in'", "could not find variable after 'in'"};
    case SET_JS_EQUALS:
    case SET_JS_NOT_EQUALS:
        return {"could not find variable before comparison", "could not find variable after comparison"};
    case SET_JS_STRICT_EQUALS:
    case SET_JS_STRICT_NOT_EQUALS:
        return {"could not find variable before '==='/'!=='", "could not find variable after '==='/'!=='"};
    default: return {"could not find lhs variable on assignment", "could not find lhs variable on assignment"};
    }
}

// "in": whether the right value, an object, has the left value's text as a property (own or
// inherited). Answers the status of the conversions.
int32_t HasProperty(const DynValue& left, const DynValue& right, bool* result) {
    // The right side is checked before the left is converted, so a wrong right operand throws
    // without running a toString method of the left.
    ZUObjectBase* object = JS_ObjectOf(&right);
    if (!object) {
        JS_ThrowTypeError("right-hand side of in operator must be an object");
        return JS_STATUS_THROWN;
    }
    DynValue name;
    DynValue_SetUndefinedRaw(&name);
    const int32_t status = JS_ToString(&name, &left);
    // Status 1 means nothing has been thrown yet, so the TypeError is raised here. With status 2
    // an exception is already pending and must not be replaced.
    if (status != JS_STATUS_DONE) {
        DynValue_Free(&name);
        if (status == JS_STATUS_CANNOT) JS_ThrowTypeError("could not convert left-hand side of in operator to a string");
        return JS_STATUS_THROWN;
    }
    // Starting from unset lets the kind afterwards show whether the lookup found anything. A
    // property that holds undefined still counts as present, because undefined and unset are
    // different kinds.
    DynValue found = JS_Unset();
    const char* text = DynValue_GetText(&name);
    JS_GetProperty(object, &found, text ? text : "");
    *result = found.Kind() != VALUE_UNSET;
    DynValue_Free(&found);
    DynValue_Free(&name);
    return JS_STATUS_DONE;
}

// A relational comparison's answer: 1 true, 0 false, -1 undefined (a NaN met).
int32_t Relational(const DynValue& x, const DynValue& y, bool leftFirst, int32_t* status) {
    DynValue result = DynValue_Undefined();
    *status = JS_RelationalCompare(&result, &x, &y, leftFirst);
    if (result.Kind() == VALUE_UNDEFINED) return -1;
    return result.real != 0 ? 1 : 0;
}

[[gnu::noinline]] uint8_t* CompareValues(uint32_t word, uint8_t* sp, VMFrame* frame) {
    const int32_t kind = VM_Mode(word);
    const UnsetTexts unset = UnsetTextsOf(kind);
    DynValue left, right;
    if (!VM_PopValues(word, sp, frame, &left, &right, unset.left, unset.right)) return sp;
    int32_t status = JS_STATUS_DONE;
    bool result = false;
    switch (kind) {
    // Greater and less-or-equal swap the operands and pass leftFirst as false to keep the original
    // evaluation order. "a <= b" holds when "b < a" answers exactly 0: for 1 <= 2, "2 < 1" gives
    // 0, so true; with a NaN the answer is -1, so both "<=" and ">=" are false.
    case SET_JS_LESS: result = Relational(left, right, true, &status) == 1; break;
    case SET_JS_GREATER: result = Relational(right, left, false, &status) == 1; break;
    case SET_JS_LESS_EQUAL: result = Relational(right, left, false, &status) == 0; break;
    case SET_JS_GREATER_EQUAL: result = Relational(left, right, true, &status) == 0; break;
    case SET_JS_IN: status = HasProperty(left, right, &result); break;
    case SET_JS_EQUALS:
    case SET_JS_NOT_EQUALS: {
        DynValue equal = DynValue_Real(0);
        status = JS_Equals(&equal, &left, &right);
        // Comparing with the kind flips the answer for "!=": equal values give true == true for
        // SET_JS_EQUALS and true == false for SET_JS_NOT_EQUALS. The strict kinds below use the
        // same form.
        result = (equal.real != 0) == (kind == SET_JS_EQUALS);
        break;
    }
    default: result = JS_StrictEquals(&left, &right) == (kind == SET_JS_STRICT_EQUALS); break;
    }
    DynValue_Free(&left);
    DynValue_Free(&right);
    // After a failed conversion no bool is pushed, as result has no meaning then. The operands are
    // freed before this test so that both ways out release them.
    if (status != JS_STATUS_DONE) return sp;
    return VM_PushBoolEntry(sp, frame, result ? 1 : 0);
}

}  // namespace KW_LOCAL
}  // namespace

// The quick comparison goes first, and a null from it means that it did not handle the pair. The
// full path then starts from the same word and sp.
uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    const int32_t kind = VM_Mode(word);
    if (uint8_t* next = VM_QuickCompare(word, sp, frame)) return next;
    if (kind >= KW_LOCAL::SET_JS_LESS) return KW_LOCAL::CompareValues(word, sp, frame);
    return KW_LOCAL::CompareTyped(word, sp, frame);
}
