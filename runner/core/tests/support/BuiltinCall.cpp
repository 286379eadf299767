/*
 * Calls built-in handlers for tests with the result preset to one of two starting values. The
 * environment picks that value once per process, and the presetting, the comparison and the choice
 * of call path in CallBuiltinByIndex all depend on that one choice. An undefined start goes
 * through Function_CallByIndex, while a cleared real start is carried out here, step by step.
 */
#include "core/tests/support/BuiltinCall.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kwtest {

ResultStart BuiltinResultStart() {
    // The static is set on the first call, so changing the variable later has no effect. Unset, or
    // any text but "undefined", means ClearedReal.
    static const ResultStart start = [] {
        const char* setting = std::getenv("KW_BUILTIN_RESULT_START");
        return setting != nullptr && std::strcmp(setting, "undefined") == 0 ? ResultStart::Undefined
                                                                             : ResultStart::ClearedReal;
    }();
    return start;
}

DynValue StartingResult() {
    return BuiltinResultStart() == ResultStart::Undefined ? DynValue_Undefined() : DynValue_Real(0.0);
}

void PresetBuiltinResult(DynValue* result) {
    // The old value is freed first, so the result must already be initialised when it comes in.
    DynValue_Free(result);
    *result = StartingResult();
}

bool IsStartingResult(const DynValue& value) {
    const DynValue start = StartingResult();
    // Compares the stored fields, not the numeric value, so a real 0 with different flags does not
    // count.
    return value.kind == start.kind && value.flags == start.flags && value.bits == start.bits;
}

DynValue* CallBuiltinByIndex(CInstance* self, CInstance* other, DynValue* result, int argc, int index,
                             DynValue** args) {
    if (BuiltinResultStart() == ResultStart::Undefined)
        return Function_CallByIndex(self, other, result, argc, index, args);
    // The interpreter's call: the entry is current, the result a cleared real 0, the arguments
    // borrowed word for word.
    BuiltinFunctionEntry* entry = Function_GetEntry(index);
    // An index without a handler is passed on before the result or the current function is changed
    // here.
    if (entry == nullptr || entry->handler == nullptr) return Function_CallByIndex(self, other, result, argc, index, args);
    PresetBuiltinResult(result);
    Function_SetCurrent(entry);
    // A zero or negative argc gives an empty vector, and the handler then gets a null array.
    std::vector<DynValue> copies(static_cast<size_t>(argc > 0 ? argc : 0));
    // The copies take no ownership and are not passed to DynValue_Free. A handler that overwrites
    // an argument slot changes the copy, not the caller's value.
    for (int i = 0; i < argc; ++i) std::memcpy(&copies[static_cast<size_t>(i)], args[i], sizeof(DynValue));
    entry->handler(result, self, other, argc, copies.empty() ? nullptr : copies.data());
    return result;
}

void CallHandler(BuiltinHandler handler, DynValue* result, CInstance* self, CInstance* other, int argc,
                 DynValue* args) {
    PresetBuiltinResult(result);
    handler(result, self, other, argc, args);
}

}  // namespace kwtest
