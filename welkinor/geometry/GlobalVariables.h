// Global variables of the compiled scripts, held in the slots of the global object: read and
// written as numbers, the same way AppScript.h reads the running instance's variables.
#pragma once
#include "core/CompiledCode.h"

namespace app {

inline DynValue* GlobalVar(const CompiledNameRef& variable) { return Compiled_GlobalSlot(Compiled_RefSlot(variable)); }
// global variable
inline double GetGlobal(const CompiledNameRef& variable) { return Compiled_Real(GlobalVar(variable)); }
// global variable = x
inline void SetGlobal(const CompiledNameRef& variable, double x) { DynValue_SetReal(GlobalVar(variable), x); }

}  // namespace app
