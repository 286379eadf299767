// Welkinor's link record, the one entry through which the runner reaches the compiled
// application: the data file, the references of every script module joined into one variable
// list and one function list, and the code table of every script and object event in code
// index order.
#pragma once
#include <cstdint>

#include "core/CompiledCode.h"

// The code table: scripts at indexes 0 to 94, object events at 95 to 278.
const CompiledCodeEntry* WelkinorLink_CodeTable();
int32_t WelkinorLink_CodeCount();

// The joined references, each list ended by a null pointer.
CompiledNameRef* const* WelkinorLink_VariableRefs();
CompiledNameRef* const* WelkinorLink_FunctionRefs();

// A module's reference lists, each ended by a null pointer.
using WelkinorRefList = CompiledNameRef* const* (*)();

// Modules that join their lists by themselves: a module declares one static
// WelkinorLinkModule with its lists (null for none), made before the program starts, so that
// a new module needs no line here. The controller's draw sections do this.
struct WelkinorLinkModule {
    WelkinorLinkModule(WelkinorRefList variables, WelkinorRefList functions);
};

// Fills the record with the data file (`data`, `size` bytes; null for none) and the above;
// every distinct variable name gets a slot, in instances and in the global object alike.
CompiledLinkInfo* WelkinorLink_Fill(CompiledLinkInfo* info, const uint8_t* data, int32_t size);
