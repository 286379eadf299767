/*
 * Holds the shared argument and locals state, empty until set.
 */
#include "core/ScriptArguments.h"

DynValue* g_pScriptArguments = nullptr;
int32_t g_ScriptArgumentCount = 0;
int32_t g_JSLocalVariableCount = 0;
