// What the project-file scripts need beyond AppScript.h: a text argument, built-in variables
// read and written, variables of the other widgets' instances (the palette and the colour
// picker) and the message that reports a file that could not be saved or loaded.
#pragma once
#include <string>

#include "welkinor/AppScript.h"
#include "welkinor/files/FileNames.h"

namespace app {

// argumentN as a text ("" for a value that is not one).
inline std::string ArgText(int argc, DynValue** args, int n) {
    const DynValue* value = Compiled_Argument(argc, args, n);
    const char* text = value->Kind() == VALUE_STRING ? DynValue_GetText(value) : nullptr;
    return text ? text : "";
}

// A built-in variable as a number.
inline double BuiltinGet(CInstance* self, const CompiledNameRef& variable) {
    CompiledLocal value;
    Compiled_GetVar(self, variable, &value);
    return Compiled_Real(&value);
}
// A built-in variable as a text ("" for a value that is not one).
inline std::string BuiltinText(CInstance* self, const CompiledNameRef& variable) {
    CompiledLocal value;
    Compiled_GetVar(self, variable, &value);
    const char* text = value.Kind() == VALUE_STRING ? DynValue_GetText(&value) : nullptr;
    return text ? text : "";
}
// built-in variable = x
inline void BuiltinSet(CInstance* self, const CompiledNameRef& variable, double x) {
    const DynValue value = DynValue_Real(x);
    Compiled_SetVar(self, variable, &value);
}

// working_directory + "autosave.welk": the file the autosave writes and Load last autosave reads
// (the save-area mapping puts it in the save area).
inline std::string AutosaveFileName(CInstance* self) {
    return BuiltinText(self, bv::working_directory) + "autosave.welk";
}

// object.variable[index]: the element in the object's first live instance. Without such an
// instance the read reports the runner's error for it and answers 0.
inline double ObjectGet(int32_t object, const CompiledNameRef& variable, double index) {
    CompiledLocal value;
    if (!Target_GetSlot(object, Compiled_RefSlot(variable), PackedIndex(0, index), &value)) {
        Runtime_Error("Unable to find any instance for object index '%d' name '%s'", object,
                      Target_GetObjectName(object));
        return 0;
    }
    return Compiled_Real(&value);
}
// object.variable[index] = x, in every instance of the object
inline void ObjectSet(int32_t object, const CompiledNameRef& variable, double index, double x) {
    const DynValue value = DynValue_Real(x);
    Target_SetSlot(object, Compiled_RefSlot(variable), PackedIndex(0, index), &value);
}
// object.variable = x, in every instance of the object
inline void ObjectSet(int32_t object, const CompiledNameRef& variable, double x) {
    const DynValue value = DynValue_Real(x);
    Target_SetSlot(object, Compiled_RefSlot(variable), ARRAY_INDEX_NONE, &value);
}

// Shows a file's fault in a message box: the headline, then the detail on its own line.
// Neither text breaks the line at a "#" of its own (a file name may hold one).
void ShowFileFault(CInstance* self, CInstance* other, const std::string& headline, const std::string& detail);

}  // namespace app
