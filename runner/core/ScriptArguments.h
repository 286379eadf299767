// What a running script reads of its call: its arguments (the argument built-in variables),
// and the slot count of a fresh locals object.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

// The arguments of the running script or call level, and their number.
extern DynValue* g_pScriptArguments;
extern int32_t g_ScriptArgumentCount;

// The largest local-variable count the data file's variable chunk declares: the slot count of
// a locals object made for a run or a call environment. The data-file loader sets it.
extern int32_t g_JSLocalVariableCount;
