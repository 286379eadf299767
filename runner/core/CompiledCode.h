// The compiled application: the link record through which its code reaches the runner, and the
// small helpers its scripts and events are written with.
//
// A script `scr_push(amount)` that reads
//     hits[1] = hits[1] + argument0;
//     return point_distance(0, 0, x, hits[1]);
// is written as:
//
//     static CompiledNameRef ref_x = {"x", 0};                      // bound at load
//     static CompiledNameRef ref_point_distance = {"point_distance", 0};
//     constexpr int32_t SLOT_hits = 3;                              // instance-variable slots
//
//     DynValue* ksc_Script_scr_push(CInstance* self, CInstance* other, DynValue* result,
//                                   int argc, DynValue** args) {
//         StackTraceEntry trace("ksc_Script_scr_push", 1);
//         CompiledLocal hit, sum, a, b, px;
//         trace.line = 1;
//         Compiled_ReadElement(&hit, Compiled_Slot(self, SLOT_hits), 1);
//         DynValue_AddVV(&sum, &hit, Compiled_Argument(argc, args, 0));
//         Compiled_WriteElement(Compiled_Slot(self, SLOT_hits), 1, &sum);
//         trace.line = 2;
//         a = DynValue_Real(0);
//         b = DynValue_Real(0);
//         Compiled_GetVar(self, ref_x, &px);
//         return Compiled_Call(self, other, result, ref_point_distance, &a, &b, &px, &sum);
//     }
//
// The operator routines (DynValue_AddVV ...) overwrite their result without freeing it: give
// each operation a fresh local (or free it first), as above.
//
// and an event of object `obj_ball` as
//     void ksc_Object_obj_ball_Step_0(CInstance* self, CInstance* other) { ... }
//
// The application lists every function in its code table, and its references in two
// null-terminated lists, and hands them over through one provider function:
//
//     static const CompiledCodeEntry g_Code[] = {
//         Compiled_Script("ksc_Script_scr_push", ksc_Script_scr_push),
//         Compiled_Event("ksc_Object_obj_ball_Step_0", ksc_Object_obj_ball_Step_0),
//     };
//     static CompiledNameRef* g_VarRefs[] = {&ref_x, nullptr};
//     static CompiledNameRef* g_FuncRefs[] = {&ref_point_distance, nullptr};
//     CompiledLinkInfo* Compiled_GetLinkInfo(CompiledLinkInfo* info) { ... fill ... }
//     Compiled_SetLinkProvider(Compiled_GetLinkInfo);   // before the data file is bound
#pragma once
#include <cmath>
#include <cstdint>
#include <type_traits>
#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/DynValueOps.h"
#include "core/Instance.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "core/WithLoop.h"

// --- the link record -------------------------------------------------------------------------

// A name the compiled code refers to; the id is 0 in the application and filled at load: a
// variable id (built-in index, or 100000 + slot) or a function index (-1 when unresolved).
struct CompiledNameRef {
    const char* name;
    int32_t id;
};

using CompiledEventFunction = void (*)(CInstance* self, CInstance* other);
using CompiledScriptFunction = DynValue* (*)(CInstance* self, CInstance* other, DynValue* result, int argc,
                                             DynValue** args);

// One code index: "ksc_Script_<script>" with a script function, or
// "ksc_Object_<object>_<event>_<number>" (and other event-like code) with an event function.
struct CompiledCodeEntry {
    const char* name;
    CompiledEventFunction event;
    CompiledScriptFunction script;
};
constexpr CompiledCodeEntry Compiled_Event(const char* name, CompiledEventFunction function) {
    return CompiledCodeEntry{name, function, nullptr};
}
constexpr CompiledCodeEntry Compiled_Script(const char* name, CompiledScriptFunction function) {
    return CompiledCodeEntry{name, nullptr, function};
}

struct CompiledLinkInfo {
    const uint8_t* dataFile;        // the embedded data file ("FORM" ...), or null
    int32_t dataSize;               // its size in bytes
    int32_t globalVariableCount;    // global variables the compiled code uses
    int32_t instanceVariableCount;  // per-instance variable slots
    int32_t codeEntryCount;         // entries of the code table
    CompiledNameRef* const* variableRefs;  // ended by a null pointer
    CompiledNameRef* const* functionRefs;  // ended by a null pointer
    const CompiledCodeEntry* codeTable;
};

// The application's one entry the runner calls by address. Several applications may live in
// one program (tests): the provider in force is the one set last.
using CompiledLinkProvider = CompiledLinkInfo* (*)(CompiledLinkInfo* info);
void Compiled_SetLinkProvider(CompiledLinkProvider provider);
CompiledLinkProvider Compiled_GetLinkProvider();
// The record the provider filled when the link was last taken (all zero without provider).
const CompiledLinkInfo& Compiled_GetLink();
// Asks the provider again and makes the application count as compiled (or not, without one).
bool Compiled_TakeLink();

// --- values the code owns ----------------------------------------------------------------------

// A local value: undefined when made, freed when it goes out of scope.
struct CompiledLocal : DynValue {
    CompiledLocal() { DynValue_SetUndefinedRaw(this); }
    ~CompiledLocal() { DynValue_Free(this); }
    CompiledLocal(const CompiledLocal&) = delete;
    CompiledLocal& operator=(const CompiledLocal&) = delete;
    CompiledLocal& operator=(const DynValue& v) { DynValue_Assign(this, &v); return *this; }
};

// A unit's static sink for call results it discards: undefined at start, freed at exit.
struct CompiledUnitStatic {
    DynValue value;
    CompiledUnitStatic() { DynValue_SetUndefinedRaw(&value); }
    ~CompiledUnitStatic() { DynValue_Free(&value); }
    CompiledUnitStatic(const CompiledUnitStatic&) = delete;
    CompiledUnitStatic& operator=(const CompiledUnitStatic&) = delete;
};

// --- instance variables by slot ---------------------------------------------------------------

// Reports a slot outside the instance's slot array; answers a scratch value to read or write.
DynValue* Compiled_SlotError(CInstance* instance, int32_t slot);

// The slot of an instance variable (its id minus 100000).
inline DynValue* Compiled_Slot(CInstance* instance, int32_t slot) {
    if (instance && static_cast<uint32_t>(slot) < static_cast<uint32_t>(instance->m_SlotCount)) {
        return &instance->m_pSlots[slot];
    }
    return Compiled_SlotError(instance, slot);
}
inline void Compiled_ReadSlot(DynValue* result, CInstance* instance, int32_t slot) {
    DynValue_Assign(result, Compiled_Slot(instance, slot));
}
inline void Compiled_WriteSlot(CInstance* instance, int32_t slot, const DynValue* value) {
    DynValue* s = Compiled_Slot(instance, slot);
    if (s != value) DynValue_Assign(s, value);
}
inline void Compiled_WriteSlotReal(CInstance* instance, int32_t slot, double value) {
    DynValue_SetReal(Compiled_Slot(instance, slot), value);
}

// A global variable's slot (global.<name>); slots outside the global object report as above.
DynValue* Compiled_GlobalSlotError(int32_t slot);
inline DynValue* Compiled_GlobalSlot(int32_t slot) {
    ZUObjectBase* global = g_pGlobalObject;
    if (global && global->m_pSlots && static_cast<uint32_t>(slot) < static_cast<uint32_t>(global->m_SlotCount)) {
        return &global->m_pSlots[slot];
    }
    return Compiled_GlobalSlotError(slot);
}

// The instance a target names (self -1, other -2) as a target number for the target access.
inline int32_t Compiled_Target(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_SELF) return self ? self->m_ID : TARGET_NOONE;
    if (target == TARGET_OTHER) return other ? other->m_ID : TARGET_NOONE;
    return target;
}

// Another target's variable by slot (reads answer false when no instance matched).
inline bool Compiled_ReadTargetSlot(DynValue* result, int32_t target, int32_t slot) {
    return Target_GetSlot(target, slot, ARRAY_INDEX_NONE, result);
}
inline void Compiled_WriteTargetSlot(int32_t target, int32_t slot, const DynValue* value) {
    Target_SetSlot(target, slot, ARRAY_INDEX_NONE, value);
}

// --- variables by reference (built-in variables and any variable id) ------------------------

inline bool Compiled_GetVar(CInstance* instance, const CompiledNameRef& ref, DynValue* result,
                            int32_t arrayIndex = ARRAY_INDEX_NONE) {
    return Variable_GetValue_Direct(instance, ref.id, arrayIndex, result);
}
inline bool Compiled_SetVar(CInstance* instance, const CompiledNameRef& ref, const DynValue* value,
                            int32_t arrayIndex = ARRAY_INDEX_NONE) {
    return Variable_SetValue_Direct(instance, ref.id, arrayIndex, value);
}
inline bool Compiled_GetTargetVar(int32_t target, const CompiledNameRef& ref, DynValue* result,
                                  int32_t arrayIndex = ARRAY_INDEX_NONE) {
    return Target_GetVariable(target, ref.id, arrayIndex, result);
}
inline bool Compiled_SetTargetVar(int32_t target, const CompiledNameRef& ref, const DynValue* value,
                                  int32_t arrayIndex = ARRAY_INDEX_NONE) {
    return Target_SetVariable(target, ref.id, arrayIndex, value);
}
// A reference's id as a slot index (for references to instance or global variables).
inline int32_t Compiled_RefSlot(const CompiledNameRef& ref) { return ref.id - VARIABLE_ID_BASE; }

// --- array elements ------------------------------------------------------------------------

// Reports a write to a negative index (the element is not written).
void Compiled_ArrayWriteError(int32_t row, int32_t column);

// result = array[index] / array[row, column]; an error leaves the result undefined.
inline void Compiled_ReadElement(DynValue* result, DynValue* array, int32_t index) {
    const DynValue* element = DynValue_ArrayRead(array, index);
    if (element) {
        DynValue_Assign(result, element);
    } else {
        DynValue_Free(result);
        DynValue_SetUndefinedRaw(result);
    }
}
inline void Compiled_ReadElement2(DynValue* result, DynValue* array, int32_t row, int32_t column) {
    Compiled_ReadElement(result, array, ArrayIndex(row, column));
}
// array[index] = value / array[row, column] = value; the array grows as needed (a value that
// is no array becomes one).
inline void Compiled_WriteElement2(DynValue* array, int32_t row, int32_t column, const DynValue* value) {
    if (row < 0 || column < 0) {
        Compiled_ArrayWriteError(row, column);
        return;
    }
    DynValue_WriteElement(array, value, ArrayIndex(row, column));
}
inline void Compiled_WriteElement(DynValue* array, int32_t index, const DynValue* value) {
    Compiled_WriteElement2(array, 0, index, value);
}

// --- comparisons and truth ---------------------------------------------------------------------

// -1, 0 or 1 by the value rules with the global epsilon (math_set_epsilon).
inline int Compiled_Compare(const DynValue* l, const DynValue* r) { return DynValue_Compare(l, r, g_MathEpsilon); }
inline bool Compiled_Equal(const DynValue* l, const DynValue* r) { return Compiled_Compare(l, r) == 0; }

// A value's number against a constant in double precision: equal within the global epsilon.
inline double Compiled_Real(const DynValue* v) { return DynValue_ToReal(v); }
inline bool Compiled_EqualReal(double a, double b) { return std::fabs(a - b) <= g_MathEpsilon; }
inline bool Compiled_NotEqualReal(double a, double b) { return !Compiled_EqualReal(a, b); }
inline bool Compiled_LessReal(double a, double b) { return a < b && !Compiled_EqualReal(a, b); }
inline bool Compiled_LessEqualReal(double a, double b) { return a < b || Compiled_EqualReal(a, b); }
inline bool Compiled_GreaterReal(double a, double b) { return a > b && !Compiled_EqualReal(a, b); }
inline bool Compiled_GreaterEqualReal(double a, double b) { return a > b || Compiled_EqualReal(a, b); }
// Single-precision equality, as built-in float variables (x, image_angle ...) compare.
inline bool Compiled_EqualSingle(double a, double b) { return static_cast<float>(a) == static_cast<float>(b); }

// A condition is true when its number is above 0.5.
inline bool Compiled_IsTrueReal(double d) { return d > 0.5; }
inline bool Compiled_IsTrue(const DynValue* v) { return DynValue_ToReal(v) > 0.5; }

// --- built-in calls --------------------------------------------------------------------------

// Calls the built-in a function reference was bound to. An unresolved reference (-1) raises
// "Call to unresolved function '<name>'" and leaves the result undefined.
DynValue* Compiled_CallArgs(CInstance* self, CInstance* other, DynValue* result, const CompiledNameRef& ref,
                            int argc, DynValue** args);

template <typename... A>
    requires(std::is_base_of_v<DynValue, A> && ...)
inline DynValue* Compiled_Call(CInstance* self, CInstance* other, DynValue* result, const CompiledNameRef& ref,
                               A*... args) {
    DynValue* argv[sizeof...(A) + 1] = {args..., nullptr};
    return Compiled_CallArgs(self, other, result, ref, static_cast<int>(sizeof...(A)), argv);
}

// --- scripts --------------------------------------------------------------------------------

// Argument n of a script; outside the passed arguments, the fatal error "illegal access of
// argument, argument is not provided to script" and an undefined scratch value.
DynValue* Compiled_ArgumentError(int n);
inline DynValue* Compiled_Argument(int argc, DynValue** args, int n) {
    if (n >= 0 && n < argc && args && args[n]) return args[n];
    return Compiled_ArgumentError(n);
}
// Sets a script's result (a copy of the value) and answers it.
inline DynValue* Compiled_Return(DynValue* result, const DynValue* value) {
    if (result && result != value) DynValue_Assign(result, value);
    return result;
}

// Stack-trace lines: a script or event pushes `StackTraceEntry trace("<name>", 1);` on entry and
// sets `trace.line = n;` before statement n; the entry pops itself when the function returns.
