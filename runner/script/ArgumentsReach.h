// Whether a script's code can reach the arguments object of its call. The object sits in local
// slot 0 of the call's environment, where the code finds it by reading that slot (as a local, or
// through the environments, or with a scope taken from the stack) or an argument of an enclosing
// call (scope -13), and where a function the code makes (@@script_ref@@) finds it later through
// the environment it keeps. Code that does none of these never sees the object, so a call of it
// needs none.
#pragma once
#include <cstdint>

class CCode;

// The code's interpreter flags that keep its reach: the answers have been worked out, and what
// they are.
inline constexpr int32_t VM_REACH_KNOWN = 1 << 0;
inline constexpr int32_t VM_REACHES_ARGUMENTS = 1 << 1;
inline constexpr int32_t VM_REACHES_ENVIRONMENTS = 1 << 2;

// True when the code may read its call's arguments object; also for code that cannot be
// decoded, and whenever a debugger is present (its watches read any local). The answer is worked
// out once per code and kept in the code's interpreter flags.
bool VM_CodeSeesArgumentsObject(CCode* code);

// True when a call of the code needs the environment a function object's call makes: the code
// may read its arguments object, see past its own environment along the environment's links
// (scopes -12 and -13, or a scope taken from the stack), or make a function that keeps the
// environment; also whenever a debugger is present. Without one, the call's locals are made as a
// plain script call's are, unlinked and only when first read.
bool VM_CodeNeedsCallEnvironment(CCode* code);
