/*
 * Tests the kind of script values, reads and writes elements of shared arrays, and converts values
 * to numbers, pointers and text. Array built-ins with a row and a column first pack them into one
 * element index, then use the same read and store helpers as those with a single index. The
 * setters share ArraySet, where a mode decides what the script gets back. Text conversion has a
 * direct path for common kinds and a growing buffer for the rest.
 */
#include "storage/TypeFunctions.h"

#include <cstdio>

#include "core/MemoryManager.h"
#include "core/NumberText.h"
#include "storage/MathArgs.h"

namespace {
namespace KW_LOCAL {

// The kind must match exactly, with no grouping of numbers: an int32 value answers 0 to F_IsReal.
template <uint32_t Kind>
void KindTest(DynValue* result, int argc, DynValue* args) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    DynValue_SetReal(result, args[0].kind == Kind ? 1.0 : 0.0);
}

// The array record of an array argument; null for anything else.
SharedArray* ArrayOf(const DynValue* v) { return v->Kind() == VALUE_ARRAY ? v->arr : nullptr; }

// Row and column packed into one element index; false when no element index spells them
// (the packed number does not fit, or it would mean the whole value).
bool PackIndex(int32_t row, int32_t column, int32_t* index) {
    // Widening the row first keeps the product from overflowing before the range test. INT32_MIN
    // itself is refused too. On failure *index is not written, so callers must pass the returned
    // flag along with it.
    const int64_t packed = static_cast<int64_t>(row) * ARRAY_ROW_STRIDE + column;
    if (packed <= INT32_MIN || packed > INT32_MAX) return false;
    *index = static_cast<int32_t>(packed);
    return true;
}

// The element read of scripts: the element, or the real 0 outside the array.
void ReadElement(DynValue* result, DynValue* array, int32_t index, bool valid) {
    // The flag matters as much as the index: after a failed PackIndex the index is still the
    // caller's 0, which would name a real element.
    if (!valid || index == ARRAY_INDEX_NONE) {
        DynValue_SetReal(result, 0.0);
        return;
    }
    DynValue_ReadElement(result, array, index);
}

void StoreElement(DynValue* array, const DynValue* value, int32_t index, bool valid) {
    if (!valid || index == ARRAY_INDEX_NONE) return;
    SharedArray_StoreElement(array, value, index);
}

// What a setter returns: None leaves the result untouched, Stored gives the new value, Old gives
// the element as it was before the store.
enum class SetResult { None, Stored, Old };

void ArraySet(DynValue* result, DynValue* args, int32_t index, bool valid, const DynValue* value, SetResult mode) {
    if (!ArrayOf(&args[0])) return;
    // The old element has to be read before StoreElement overwrites it. Setting an element from 5
    // to 9 returns 5 in Old mode and 9 in Stored mode. Stored returns the value even when the
    // index was invalid and nothing was written.
    if (mode == SetResult::Old) ReadElement(result, &args[0], index, valid);
    StoreElement(&args[0], value, index, valid);
    if (mode == SetResult::Stored) DynValue_Assign(result, value);
}

void ArraySet1D(DynValue* result, int argc, DynValue* args, SetResult mode) {
    // None and Stored insist on the exact argument count and otherwise leave both array and result
    // alone. Old accepts any count and relies on MathArgs.
    if (mode != SetResult::Old && argc != 3) return;
    MathArgs<3> a;
    args = a.Get(args, argc);
    const int32_t index = Arg_GetInt32(args, 1);
    ArraySet(result, args, index, true, &args[2], mode);
}

void ArraySet2D(DynValue* result, int argc, DynValue* args, SetResult mode) {
    if (mode != SetResult::Old && argc != 4) return;
    MathArgs<4> a;
    args = a.Get(args, argc);
    const int32_t row = Arg_GetInt32(args, 1);
    const int32_t column = Arg_GetInt32(args, 2);
    int32_t index = 0;
    const bool valid = PackIndex(row, column, &index);
    ArraySet(result, args, index, valid, &args[3], mode);
}

}  // namespace KW_LOCAL
}  // namespace

// --- kind tests ----------------------------------------------------------------------------

KW_MATH_HANDLER(F_IsBool) { KW_LOCAL::KindTest<VALUE_BOOL>(result, argc, args); }
KW_MATH_HANDLER(F_IsReal) { KW_LOCAL::KindTest<VALUE_REAL>(result, argc, args); }
KW_MATH_HANDLER(F_IsString) { KW_LOCAL::KindTest<VALUE_STRING>(result, argc, args); }
KW_MATH_HANDLER(F_IsArray) { KW_LOCAL::KindTest<VALUE_ARRAY>(result, argc, args); }
KW_MATH_HANDLER(F_IsUndefined) { KW_LOCAL::KindTest<VALUE_UNDEFINED>(result, argc, args); }
KW_MATH_HANDLER(F_IsInt32) { KW_LOCAL::KindTest<VALUE_INT32>(result, argc, args); }
KW_MATH_HANDLER(F_IsInt64) { KW_LOCAL::KindTest<VALUE_INT64>(result, argc, args); }
KW_MATH_HANDLER(F_IsPtr) { KW_LOCAL::KindTest<VALUE_PTR>(result, argc, args); }
KW_MATH_HANDLER(F_IsVec3) { KW_LOCAL::KindTest<VALUE_VEC3>(result, argc, args); }
KW_MATH_HANDLER(F_IsVec4) { KW_LOCAL::KindTest<VALUE_VEC4>(result, argc, args); }
KW_MATH_HANDLER(F_IsMatrix) { KW_LOCAL::KindTest<VALUE_MATRIX>(result, argc, args); }

// --- arrays --------------------------------------------------------------------------------

KW_MATH_HANDLER(F_ArrayLength1D) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const SharedArray* array = KW_LOCAL::ArrayOf(&args[0]);
    // The length of row 0; an array without rows, or a value that is no array, gives 0.
    const int32_t length = (array && array->rowCount > 0 && array->rows) ? array->rows[0].length : 0;
    DynValue_SetReal(result, length);
}

KW_MATH_HANDLER(F_ArrayLength2D) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const int32_t row = Arg_GetInt32(args, 1);
    const SharedArray* array = KW_LOCAL::ArrayOf(&args[0]);
    int32_t length = 0;
    if (array && array->rows && row >= 0 && row < array->rowCount) length = array->rows[row].length;
    DynValue_SetReal(result, length);
}

KW_MATH_HANDLER(F_ArrayHeight2D) {
    // Any argument count other than one gives 0, the same answer as for a value that is not an
    // array.
    const SharedArray* array = (argc == 1 && args) ? KW_LOCAL::ArrayOf(&args[0]) : nullptr;
    DynValue_SetReal(result, array ? array->rowCount : 0);
}

KW_MATH_HANDLER(F_ArrayGet) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const int32_t index = Arg_GetInt32(args, 1);
    // A value that is not an array leaves the result untouched, unlike an index outside an array,
    // which reads as 0.
    if (!KW_LOCAL::ArrayOf(&args[0])) return;
    KW_LOCAL::ReadElement(result, &args[0], index, true);
}

KW_MATH_HANDLER(F_ArrayGet2D) {
    using namespace KW_LOCAL;
    if (argc != 3) return;
    const int32_t row = Arg_GetInt32(args, 1);
    const int32_t column = Arg_GetInt32(args, 2);
    if (!ArrayOf(&args[0])) return;
    int32_t index = 0;
    const bool valid = PackIndex(row, column, &index);
    ReadElement(result, &args[0], index, valid);
}

KW_MATH_HANDLER(F_ArraySet) { KW_LOCAL::ArraySet1D(result, argc, args, KW_LOCAL::SetResult::None); }
KW_MATH_HANDLER(F_ArraySetPre) { KW_LOCAL::ArraySet1D(result, argc, args, KW_LOCAL::SetResult::Stored); }
KW_MATH_HANDLER(F_ArraySetPost) { KW_LOCAL::ArraySet1D(result, argc, args, KW_LOCAL::SetResult::Old); }
KW_MATH_HANDLER(F_ArraySet2D) { KW_LOCAL::ArraySet2D(result, argc, args, KW_LOCAL::SetResult::None); }
KW_MATH_HANDLER(F_ArraySet2DPre) { KW_LOCAL::ArraySet2D(result, argc, args, KW_LOCAL::SetResult::Stored); }
KW_MATH_HANDLER(F_ArraySet2DPost) { KW_LOCAL::ArraySet2D(result, argc, args, KW_LOCAL::SetResult::Old); }

// --- conversions ---------------------------------------------------------------------------

char* DynValue_ToNewText(const DynValue* value) {
    TextBuffer buffer;
    TextBuffer_Init(&buffer, 256);
    DynValue_AppendText(&buffer, value);
    // The block now belongs to the caller, who releases it with MEM_FREE as F_String does. The
    // pointer is taken after appending because growth may move the block.
    return buffer.start;
}

KW_MATH_HANDLER(F_Real) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    DynValue_SetReal(result, DynValue_ToReal(&args[0]));
}

KW_MATH_HANDLER(F_Int64) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    // Converts straight to 64 bits: a detour through a double would lose exact integers beyond 2
    // to the 53rd.
    DynValue_SetInt64(result, DynValue_ToInt64(&args[0]));
}

KW_MATH_HANDLER(F_Ptr) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    DynValue_SetPointer(result, reinterpret_cast<void*>(DynValue_ToPointer(&args[0])), false);
}

KW_MATH_HANDLER(F_String) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    // Numbers and texts, what scripts turn into text most, are written straight into the result:
    // the same text the text form gives, without its growing block.
    const DynValue& value = args[0];
    switch (value.Kind()) {
    case VALUE_REAL: {
        char field[kNumberTextRoom];
        NumberText_Real(value.real, field);
        DynValue_SetString(result, field);
        return;
    }
    case VALUE_INT32:
    case VALUE_INT64: {
        char field[kIntegerTextRoom];
        // Each kind is read from its own field; the 32-bit value is then widened so that one
        // formatter serves both.
        NumberText_Integer(value.Kind() == VALUE_INT32 ? value.i32 : value.i64, field);
        DynValue_SetString(result, field);
        return;
    }
    case VALUE_BOOL:
        // A bool keeps its state in the real field, and anything but 0 counts as true.
        DynValue_SetString(result, value.real == 0.0 ? "0" : "1");
        return;
    case VALUE_STRING:
        DynValue_SetString(result, value.str && value.str->text ? value.str->text : "");
        return;
    default:
        break;
    }
    char* text = DynValue_ToNewText(&args[0]);
    DynValue_SetString(result, text);
    MEM_FREE(text);
}

KW_MATH_HANDLER(F_StringFormat) {
    MathArgs<3> a;
    args = a.Get(args, argc);
    // A text passes through as it is; the width and decimals are ignored.
    if (args[0].Kind() == VALUE_STRING) {
        const char* text = DynValue_GetText(&args[0]);
        DynValue_SetString(result, text ? text : "");
        return;
    }
    const double x = Arg_GetReal(args, 0);
    const int32_t total = Arg_GetInt32(args, 1);
    const int32_t decimals = Arg_GetInt32(args, 2);
    // The text holds at most 255 characters: a field or precision beyond that cannot show,
    // so both are held within it (and negative decimals count as none).
    constexpr int64_t kLimit = 255;
    int64_t precision = decimals < 0 ? 0 : decimals;
    if (precision > kLimit) precision = kLimit;
    // The width is the total plus the decimals, and the point takes one of those places: 3.14159
    // with total 5 and decimals 2 gets width 7 and becomes "3.14" after three spaces. The sum is
    // 64-bit so that extreme arguments cannot overflow.
    int64_t width = static_cast<int64_t>(total) + decimals;
    if (width > kLimit) width = kLimit;
    if (width < -kLimit) width = -kLimit;
    char text[kLimit + 1];
    // A negative width makes printf align to the left. Longer output is cut to 255 characters plus
    // the terminator: 1e300 alone has 301 digits.
    std::snprintf(text, sizeof(text), "%*.*f", static_cast<int>(width), static_cast<int>(precision), x);
    DynValue_SetString(result, text);
}
