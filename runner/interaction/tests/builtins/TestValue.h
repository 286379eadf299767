// A script value a test owns: freed when it goes.
#pragma once
#include <string>

#include "core/DynValue.h"

namespace interaction_test {

// A value the test owns.
struct Value : DynValue {
    Value() { DynValue_SetUndefinedRaw(this); }
    Value(double d) { *static_cast<DynValue*>(this) = DynValue_Real(d); }
    Value(const char* text) {
        DynValue_SetUndefinedRaw(this);
        DynValue_SetString(this, text);
    }
    Value(const std::string& text) : Value(text.c_str()) {}
    Value(const Value& other) : Value() { DynValue_Assign(this, &other); }
    Value& operator=(const Value& other) {
        DynValue_Assign(this, &other);
        return *this;
    }
    ~Value() { DynValue_Free(this); }
    bool IsUndefined() const { return Kind() == VALUE_UNDEFINED; }
    double Real() const { return Kind() == VALUE_REAL ? real : -999999.0; }
    std::string Text() const {
        const char* t = DynValue_GetText(this);
        return t != nullptr ? t : "<not a string>";
    }
};

}  // namespace interaction_test
