/*
 * Raises the run-time error that names an entry not built in.
 */
#include "core/Unbuilt.h"

#include "core/RuntimeError.h"

void Unbuilt_Raise(const char* name) { Runtime_Error("%s: not available in this build", name); }
