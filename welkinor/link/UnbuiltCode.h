// Code entries whose scripts and events are not written yet. Each is a function of its own
// that, when reached, raises the run-time error "<name> is not built yet" with its name on the
// stack trace, so a run stops at the first one and says which it is.
#pragma once
#include <cstdint>

#include "core/CompiledCode.h"

// Reports the entry at `index` of the application's code table.
void UnbuiltCode_Report(int32_t index);
// True while the entry at `index` of the application's code table is still its placeholder
// (tests wait for such an entry and stand in for it).
bool UnbuiltCode_IsPlaceholder(int32_t index);

template <int32_t N>
void UnbuiltEventFunction(CInstance*, CInstance*) {
    UnbuiltCode_Report(N);
}

template <int32_t N>
DynValue* UnbuiltScriptFunction(CInstance*, CInstance*, DynValue* result, int, DynValue**) {
    UnbuiltCode_Report(N);
    return result;
}

// The entries themselves; N must be the entry's own index in the code table.
template <int32_t N>
constexpr CompiledCodeEntry UnbuiltEvent(const char* name) {
    return Compiled_Event(name, UnbuiltEventFunction<N>);
}
template <int32_t N>
constexpr CompiledCodeEntry UnbuiltScript(const char* name) {
    return Compiled_Script(name, UnbuiltScriptFunction<N>);
}
