// The few helpers Welkinor's compiled scripts share on top of the runner's compiled-code
// interface: numbers held in the running instance's variables and in their array elements,
// the value comparison of two numbers, and calls of built-ins and scripts with numbers.
//
// Script text and its compiled form, line for line:
//
//     var t = num_triangles;                    const double t = Get(self, num_triangles);
//     triangle_v[t, 0] = a;                     Set2(self, triangle_v, t, 0, a);
//     if (vertex_x[a] < -0.5) ...               if (Compiled_LessReal(Get(self, vertex_x, a), -0.5)) ...
//     if (p == r) ...                           if (Eq(p, r)) ...
//     var d = sqrt(s);                          const double d = CallReal(self, other, &call, fn::sqrt, s);
//     if (edge_exists(a, b)) ...                if (IsTrue(CallScript(ksc_Script_edge_exists, self, other, &call, a, b))) ...
//
// Variables are named by their `CompiledNameRef`, whose id the loader binds to the variable's
// slot; array indices that scripts hold as reals are truncated to whole numbers.
#pragma once
#include <cmath>
#include <cstdint>

#include "core/CompiledCode.h"

namespace app {

// --- indices ---------------------------------------------------------------------------------

// Reports an element index that the runner's packed row/column index cannot hold.
inline void ReportIndexOutOfRange(double row, double column) {
    Runtime_Error("array index out of range [%.0f,%.0f]", row, column);
}

// A real used as an array index: its whole-number part. Values beyond the 32-bit range (and
// NaN) become -1, which the element access reports as out of bounds.
inline int32_t ToIndex(double index) {
    if (!(index > -2147483649.0 && index < 2147483648.0)) return -1;
    return static_cast<int32_t>(index);
}

// The packed index of element [row, column] (row × 32000 + column). A row too large for the
// packed form (beyond 67,108) is reported rather than wrapped into some other element; negative
// indices are left to the element access, which reports them.
inline int32_t PackedIndex(double row, double column) {
    const int64_t packed = static_cast<int64_t>(ToIndex(row)) * ARRAY_ROW_STRIDE + ToIndex(column);
    if (packed > INT32_MAX || packed < -INT32_MAX) {
        ReportIndexOutOfRange(row, column);
        return -1;
    }
    return static_cast<int32_t>(packed);
}

// --- variables of the running instance --------------------------------------------------------

inline DynValue* Var(CInstance* self, const CompiledNameRef& variable) {
    return Compiled_Slot(self, Compiled_RefSlot(variable));
}

// variable
inline double Get(CInstance* self, const CompiledNameRef& variable) { return Compiled_Real(Var(self, variable)); }
// variable = x
inline void Set(CInstance* self, const CompiledNameRef& variable, double x) {
    Compiled_WriteSlotReal(self, Compiled_RefSlot(variable), x);
}

// array[index] of a value (a variable's slot or a local), read in place as a number
inline double At(DynValue* array, int32_t packedIndex) {
    const DynValue* element = DynValue_ArrayRead(array, packedIndex);
    return element ? Compiled_Real(element) : 0.0;
}
inline double At(DynValue* array, double index) { return At(array, PackedIndex(0, index)); }
// array[index] = x, growing the array as needed
inline void SetAt(DynValue* array, int32_t packedIndex, double x) {
    const DynValue value = DynValue_Real(x);
    if (packedIndex < 0) {
        Compiled_ArrayWriteError(packedIndex / ARRAY_ROW_STRIDE, packedIndex % ARRAY_ROW_STRIDE);
        return;
    }
    DynValue_WriteElement(array, &value, packedIndex);
}
inline void SetAt(DynValue* array, double index, double x) { SetAt(array, PackedIndex(0, index), x); }

// Whether the array has element `index` (its whole-number part), which the element access reads
// without an out-of-bounds report. A one-dimensional list of more than 32,000 elements goes on in
// the rows after the first, so its first row's length (array_length_1d) does not tell.
inline bool HasElement(const DynValue* array, double index) {
    const int32_t packed = ToIndex(index);
    if (packed < 0 || array->Kind() != VALUE_ARRAY || !array->arr) return false;
    const SharedArray* record = array->arr;
    const int32_t row = packed / ARRAY_ROW_STRIDE;
    return row < record->rowCount && packed % ARRAY_ROW_STRIDE < record->rows[row].length;
}

// variable[index]
inline double Get(CInstance* self, const CompiledNameRef& variable, double index) {
    return At(Var(self, variable), index);
}
// variable[index] = x
inline void Set(CInstance* self, const CompiledNameRef& variable, double index, double x) {
    SetAt(Var(self, variable), index, x);
}
// variable[row, column]
inline double Get2(CInstance* self, const CompiledNameRef& variable, double row, double column) {
    return At(Var(self, variable), PackedIndex(row, column));
}
// variable[row, column] = x
inline void Set2(CInstance* self, const CompiledNameRef& variable, double row, double column, double x) {
    SetAt(Var(self, variable), PackedIndex(row, column), x);
}

// A built-in variable (mouse_x, ...) of the running instance, as a number.
inline double BuiltinReal(CInstance* self, const CompiledNameRef& variable) {
    CompiledLocal value;
    Compiled_GetVar(self, variable, &value);
    return Compiled_Real(&value);
}

// --- variables of other instances ---------------------------------------------------------------

// target.variable: the variable of the first live instance of an object (or of an instance
// id), as a number. Without such an instance the read reports the runner's error for it and
// answers 0.
inline double GetOf(int32_t target, const CompiledNameRef& variable) {
    CompiledLocal value;
    if (!Compiled_GetTargetVar(target, variable, &value) && g_VariableNotFound) {
        Runtime_Error("Unable to find any instance for object index '%d' name '%s'", target,
                      Target_GetObjectName(target));
        return 0;
    }
    return Compiled_Real(&value);
}
// target.variable = x, in every instance the target designates (none: the runner's error).
inline void SetOf(int32_t target, const CompiledNameRef& variable, double x) {
    const DynValue value = DynValue_Real(x);
    Compiled_SetTargetVar(target, variable, &value);
}

// --- comparisons -------------------------------------------------------------------------------

// Two numbers compared as the runner compares two values: each rounded to single precision,
// equal when their single-precision difference lies within the global epsilon.
inline int Compare(double l, double r) {
    const DynValue a = DynValue_Real(l);
    const DynValue b = DynValue_Real(r);
    return Compiled_Compare(&a, &b);
}
inline bool Eq(double l, double r) { return Compare(l, r) == 0; }
inline bool Ne(double l, double r) { return Compare(l, r) != 0; }
inline bool Lt(double l, double r) { return Compare(l, r) < 0; }
inline bool Ge(double l, double r) { return Compare(l, r) >= 0; }
inline bool Gt(double l, double r) { return Compare(l, r) > 0; }

// A number used as a condition, a mark or a script's truth result.
inline bool IsTrue(double x) { return Compiled_IsTrueReal(x); }
inline bool IsTrue(const DynValue* v) { return Compiled_IsTrue(v); }

// --- calls ------------------------------------------------------------------------------------

// A built-in called by its function reference with numeric arguments, for what it does; its
// result, if any, stays in the caller's holder.
template <typename... N>
inline DynValue* Call(CInstance* self, CInstance* other, DynValue* holder, const CompiledNameRef& function,
                      N... numbers) {
    DynValue values[sizeof...(N) + 1] = {DynValue_Real(static_cast<double>(numbers))..., DynValue_Undefined()};
    DynValue* argv[sizeof...(N) + 1] = {};
    for (size_t i = 0; i < sizeof...(N); ++i) argv[i] = &values[i];
    return Compiled_CallArgs(self, other, holder, function, static_cast<int>(sizeof...(N)), argv);
}

// The same, its result answered as a number.
template <typename... N>
inline double CallReal(CInstance* self, CInstance* other, DynValue* holder, const CompiledNameRef& function,
                       N... numbers) {
    return Compiled_Real(Call(self, other, holder, function, numbers...));
}

// A built-in called with value arguments (arrays, results of other calls).
template <typename... V>
inline DynValue* CallValues(CInstance* self, CInstance* other, DynValue* holder, const CompiledNameRef& function,
                            V*... values) {
    DynValue* argv[sizeof...(V) + 1] = {static_cast<DynValue*>(values)..., nullptr};
    return Compiled_CallArgs(self, other, holder, function, static_cast<int>(sizeof...(V)), argv);
}

// Another script called directly with numeric arguments; answers the holder with its result.
template <typename... N>
inline DynValue* CallScript(CompiledScriptFunction script, CInstance* self, CInstance* other, DynValue* holder,
                            N... numbers) {
    DynValue values[sizeof...(N) + 1] = {DynValue_Real(static_cast<double>(numbers))..., DynValue_Undefined()};
    DynValue* argv[sizeof...(N) + 1] = {};
    for (size_t i = 0; i < sizeof...(N); ++i) argv[i] = &values[i];
    DynValue_Free(holder);
    DynValue_SetUndefinedRaw(holder);
    return script(self, other, holder, static_cast<int>(sizeof...(N)), argv);
}

// --- with-blocks ---------------------------------------------------------------------------------

// with (target) { body }: the body runs once for each instance the target designates, given
// that instance as self and the entering instance as other.
template <typename Body>
inline void With(CInstance* self, CInstance* other, int32_t target, Body body) {
    WithIterator it;
    if (WithIterator_Begin(&it, &self, &other, target) > 0) {
        do {
            body(self, other);
        } while (WithIterator_Next(&it, &self));
    }
    WithIterator_End(&it, &self, &other);
}

// --- script arguments and results ---------------------------------------------------------------

// argument n as a number
inline double Arg(int argc, DynValue** args, int n) { return Compiled_Real(Compiled_Argument(argc, args, n)); }

// return x
inline DynValue* ReturnReal(DynValue* result, double x) {
    if (result) DynValue_SetReal(result, x);
    return result;
}

}  // namespace app
