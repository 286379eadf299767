// A script value a test owns (freed when it goes), and a built-in called by its registered
// name as compiled code calls it.
#pragma once
#include <initializer_list>
#include <string>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/tests/support/BuiltinCall.h"

namespace interaction_test {

// A value the test owns.
struct Value : DynValue {
    Value() { DynValue_SetUndefinedRaw(this); }
    Value(double d) { *static_cast<DynValue*>(this) = DynValue_Real(d); }
    Value(int i) : Value(static_cast<double>(i)) {}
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
    // The built-in set no result: it is as the call started it.
    bool LeftAsGiven() const { return kwtest::IsStartingResult(*this); }
    double Real() const { return Kind() == VALUE_REAL ? real : -999999.0; }
    std::string Text() const {
        const char* t = DynValue_GetText(this);
        return t != nullptr ? t : "<not a string>";
    }
    // The value's text form, as show_debug_message prints it.
    std::string TextForm() const {
        TextBuffer buffer;
        TextBuffer_Init(&buffer, 64);
        DynValue_AppendText(&buffer, this);
        std::string text = buffer.start;
        TextBuffer_Free(&buffer);
        return text;
    }
};

// The index is looked up by name each call; an unknown name leaves the result undefined.
inline Value CallBuiltin(const char* name, std::initializer_list<Value> arguments, CInstance* self, CInstance* other) {
    int id = -1;
    Value result;
    if (!Code_Function_Find(name, &id)) return result;
    DynValue* argv[32];
    int n = 0;
    for (const Value& a : arguments) argv[n++] = const_cast<Value*>(&a);
    kwtest::CallBuiltinByIndex(self, other, &result, n, id, argv);
    return result;
}

}  // namespace interaction_test
