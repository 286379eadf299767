/*
 * Raises a run-time error naming the running built-in, or an empty name when none is set.
 */
#include "interaction/NotBuilt.h"

#include "core/RuntimeError.h"

void F_NotBuilt(DynValue*, CInstance*, CInstance*, int, DynValue*) {
    Runtime_Error("%s: not available in this build", g_CurrentFunctionName ? g_CurrentFunctionName : "");
}
