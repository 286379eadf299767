// A built-in called by name, as a compiled test game's code calls it through its reference.
#pragma once
#include <initializer_list>
#include <vector>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/RuntimeError.h"

// Calls the built-in with the arguments (freed afterwards) for self (also other); answers its
// real result, -1 for any other kind. A name that is not registered is a run-time error naming
// `game`.
inline double TestGame_CallValues(CInstance* self, const char* game, const char* name, std::vector<DynValue>& args) {
    int id = -1;
    if (!Code_Function_Find(name, &id)) {
        Runtime_Error("%s calls %s, which is not registered", game, name);
        for (DynValue& v : args) DynValue_Free(&v);
        return -1.0;
    }
    std::vector<DynValue*> pointers;
    for (DynValue& v : args) pointers.push_back(&v);
    DynValue result = DynValue_Undefined();
    Function_CallByIndex(self, self, &result, static_cast<int>(args.size()), id, pointers.data());
    const double real = result.Kind() == VALUE_REAL ? result.real : -1.0;
    DynValue_Free(&result);
    for (DynValue& v : args) DynValue_Free(&v);
    return real;
}

// The same with real arguments.
inline double TestGame_CallReal(CInstance* self, const char* game, const char* name,
                                std::initializer_list<double> values = {}) {
    std::vector<DynValue> args;
    for (double v : values) args.push_back(DynValue_Real(v));
    return TestGame_CallValues(self, game, name, args);
}
