// The handler of the names whose behaviour is not part of this build yet.
#pragma once

class CInstance;
struct DynValue;

// Raises the run-time error "<name>: not available in this build" for the built-in that runs.
void F_NotBuilt(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
