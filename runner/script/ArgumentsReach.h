// Whether a script's code can reach the arguments object of its call. The object sits in local
// slot 0 of the call's environment, where the code finds it by reading that slot (as a local, or
// through the environments, or with a scope taken from the stack) or an argument of an enclosing
// call (scope -13), and where a function the code makes (@@script_ref@@) finds it later through
// the environment it keeps. Code that does none of these never sees the object, so a call of it
// needs none.
#pragma once

class CCode;

// True when the code may read its call's arguments object; also for code that cannot be
// decoded, and whenever a debugger is present (its watches read any local). The answer is worked
// out once per code and kept in the code's interpreter flags.
bool VM_CodeSeesArgumentsObject(CCode* code);
