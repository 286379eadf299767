// The few helpers the controller's events add to AppScript.h: texts in variables and locals,
// the test of the current tool, built-in array variables, and the mouse and key tests the
// events make through the input built-ins.
//
//     modelname = "untitled.welk";            SetText(self, modelname, "untitled.welk");
//     if (edit_mode == "pipette") ...         if (EditModeIs(self, "pipette")) ...
//     var w = view_wview[0];                  const double w = BuiltinAt(self, bv::view_wview, 0);
//     if (mouse_check_button(mb_left)) ...    if (IsTrue(CallReal(self, other, &call, fn::mouse_check_button, 1))) ...
#pragma once
#include <cstring>

#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/controller/ControllerNames.h"

namespace app {

// A local holding a text.
struct TextLocal : CompiledLocal {
    explicit TextLocal(const char* text) { DynValue_SetString(this, text); }
};

// variable = "text"
inline void SetText(CInstance* self, const CompiledNameRef& variable, const char* text) {
    DynValue_SetString(Var(self, variable), text);
}

// variable = value (any kind: a text, an array, a call's result)
inline void SetValue(CInstance* self, const CompiledNameRef& variable, const DynValue* value) {
    DynValue* slot = Var(self, variable);
    if (slot != value) DynValue_Assign(slot, value);
}

// A value compared with a literal text: true only for a string of exactly these bytes.
inline bool TextIs(const DynValue* value, const char* text) {
    if (value->Kind() != VALUE_STRING) return false;
    const char* held = DynValue_GetText(value);
    const size_t length = std::strlen(text);
    const int32_t heldLength = value->str ? value->str->length : 0;
    return held && static_cast<size_t>(heldLength) == length && std::memcmp(held, text, length) == 0;
}

// edit_mode == "name": the current tool is the named one. A value of edit_mode that is not a
// string matches no tool.
inline bool EditModeIs(CInstance* self, const char* name) { return TextIs(Var(self, ctl::edit_mode), name); }

// A built-in array variable's element (view_wview[0] ...), as a number.
inline double BuiltinAt(CInstance* self, const CompiledNameRef& variable, int32_t index) {
    CompiledLocal value;
    Compiled_GetVar(self, variable, &value, index);
    return Compiled_Real(&value);
}

// A value's number, where a value nothing has assigned yet (an undefined local, an unset
// variable) reads 0.
inline double NumberOf(const DynValue* value) {
    const uint32_t kind = value->Kind();
    return kind == VALUE_UNDEFINED || kind == VALUE_UNSET ? 0.0 : Compiled_Real(value);
}
// A built-in variable (x, y ...) of the instance set to a number.
inline void SetBuiltin(CInstance* self, const CompiledNameRef& variable, double x) {
    const DynValue value = DynValue_Real(x);
    Compiled_SetVar(self, variable, &value);
}

// A local's number, and a number stored into a local.
inline double Num(const DynValue& local) { return NumberOf(&local); }
inline void Put(DynValue& local, double x) { DynValue_SetReal(&local, x); }
// A variable's number, where a variable nothing has assigned yet reads 0.
inline double GetOr0(CInstance* self, const CompiledNameRef& variable) { return NumberOf(Var(self, variable)); }

// lengthdir_x(length, angle) and lengthdir_y(length, angle) in the typed forms compiled code
// calls: single precision, a result within 0.0001 of a whole number given as that number.
inline double LengthdirX(double length, double angle) {
    return Math_LengthDirX(static_cast<float>(length), static_cast<float>(angle));
}
inline double LengthdirY(double length, double angle) {
    return Math_LengthDirY(static_cast<float>(length), static_cast<float>(angle));
}

// Key codes and mouse buttons the events test.
inline constexpr double vk_anykey = 1;
inline constexpr double vk_shift = 16;
inline constexpr double vk_control = 17;
inline constexpr double vk_delete = 46;
inline constexpr double mb_any = -1;
inline constexpr double mb_left = 1;
inline constexpr double mb_right = 2;
inline constexpr double mb_middle = 3;

// The input tests of an event, made as its script makes them, through the built-ins (so they
// read this step's input tables):
//     if (mouse_check_button_pressed(mb_left)) ...     if (in.ButtonPressed(mb_left)) ...
struct Input {
    CInstance* self;
    CInstance* other;
    DynValue* call;
    bool Key(double key) const { return IsTrue(CallReal(self, other, call, fn::keyboard_check, key)); }
    bool KeyPressed(double key) const { return IsTrue(CallReal(self, other, call, fn::keyboard_check_pressed, key)); }
    bool KeyReleased(double key) const {
        return IsTrue(CallReal(self, other, call, fn::keyboard_check_released, key));
    }
    bool Button(double button) const { return IsTrue(CallReal(self, other, call, fn::mouse_check_button, button)); }
    bool ButtonPressed(double button) const {
        return IsTrue(CallReal(self, other, call, fn::mouse_check_button_pressed, button));
    }
    bool ButtonReleased(double button) const {
        return IsTrue(CallReal(self, other, call, fn::mouse_check_button_released, button));
    }
    // keyboard_check_pressed(ord(string(i))): the main keyboard's digit key i.
    bool DigitPressed(double i) const {
        CompiledLocal digit;
        digit = *Call(self, other, call, fn::string, i);
        return KeyPressed(Compiled_Real(CallValues(self, other, call, fn::ord, &digit)));
    }
};

// A grab ("move", "rotate", "scale") while the left button is held. Its start state lists the
// selected vertices by their places in the selection, so nothing changes the selection then:
// a changed selection would give vertices another vertex's start position in the next frame.
inline bool GrabInProgress(CInstance* self, const Input& in) {
    return (EditModeIs(self, "move") || EditModeIs(self, "rotate") || EditModeIs(self, "scale")) &&
           in.Button(mb_left);
}

}  // namespace app
