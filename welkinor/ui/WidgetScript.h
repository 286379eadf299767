// The helpers the widgets' compiled events add to AppScript.h: built-in variables read and
// written as numbers, another object's variable read as compiled code reads it, and texts.
//
//     x = view_wview[0] + xlock;                SetBuiltin(self, bv::x, BuiltinAt(self, bv::view_wview, 0) + Get(self, xlock));
//     if (oController.current_layer < 5) ...    if (Lt(Of(obj::oController, ctl::current_layer), 5)) ...
//     if (oController.edit_mode == "flip") ...  if (OfIsText(obj::oController, ctl::edit_mode, "flip")) ...
//     description = "Flip edge";                SetText(self, widget::description, "Flip edge");
#pragma once
#include <cstdint>
#include <cstring>

#include "core/CompiledCode.h"
#include "core/RuntimeError.h"
#include "welkinor/AppScript.h"

namespace app {

// A built-in variable of the instance as a number (an array one at the element given).
inline double BuiltinAt(CInstance* self, const CompiledNameRef& variable, int32_t index) {
    CompiledLocal value;
    Compiled_GetVar(self, variable, &value, index);
    return Compiled_Real(&value);
}
inline double Builtin(CInstance* self, const CompiledNameRef& variable) {
    return BuiltinAt(self, variable, ARRAY_INDEX_NONE);
}

// variable = x, variable[index] = x for a built-in variable.
inline void SetBuiltinAt(CInstance* self, const CompiledNameRef& variable, int32_t index, double x) {
    const DynValue value = DynValue_Real(x);
    Compiled_SetVar(self, variable, &value, index);
}
inline void SetBuiltin(CInstance* self, const CompiledNameRef& variable, double x) {
    SetBuiltinAt(self, variable, ARRAY_INDEX_NONE, x);
}

// object.variable: a copy of the variable in the oldest active instance of the object or of a
// descendant. Without one the read is the runner's error, and the answer is empty.
inline bool ReadOf(int32_t object, const CompiledNameRef& variable, DynValue* value) {
    if (Compiled_ReadTargetSlot(value, object, Compiled_RefSlot(variable))) return true;
    Runtime_Error("Unable to find any instance for object index '%d' name '%s'", object, variable.name);
    return false;
}
// object.variable as a number.
inline double Of(int32_t object, const CompiledNameRef& variable) {
    CompiledLocal value;
    ReadOf(object, variable, &value);
    return Compiled_Real(&value);
}
// object.variable == "text": true only for a string of exactly those bytes.
inline bool OfIsText(int32_t object, const CompiledNameRef& variable, const char* text) {
    CompiledLocal value;
    if (!ReadOf(object, variable, &value) || value.Kind() != VALUE_STRING || !value.str) return false;
    const size_t length = std::strlen(text);
    if (value.str->length < 0 || static_cast<size_t>(value.str->length) != length) return false;
    return length == 0 || (value.str->text && std::memcmp(value.str->text, text, length) == 0);
}

// variable = "text" for a variable of the running instance.
inline void SetText(CInstance* self, const CompiledNameRef& variable, const char* text) {
    DynValue_SetString(Var(self, variable), text);
}

}  // namespace app
