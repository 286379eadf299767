// A fresh object model with a global object, on which the tests build the built-in objects
// they need and call their members as scripts do: by name, along self's prototype chain.
#pragma once
#include <initializer_list>
#include <string>

#include "script/tests/ScriptObjectFixture.h"

class BuiltinObjectTest : public ScriptObjectTest {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // The object the global object holds under the name (null when none).
    static ZUObjectBase* Global(const char* name);
    // Calls the function with self and the arguments, which the call takes (they are released
    // after it); the result, unset when the function gave none.
    static DynValue Call(ZUObjectBase* function, ZUObjectBase* self, std::initializer_list<DynValue> args = {});
    // Calls the member found by name on self (along its prototype chain).
    static DynValue CallMethod(ZUObjectBase* self, const char* name, std::initializer_list<DynValue> args = {});
    // [[Construct]] of the constructor.
    static DynValue Construct(ZUObjectBase* constructor, std::initializer_list<DynValue> args = {});
    // The text of a result, freed.
    static std::string TakeText(DynValue v);
    // The real of a result (NaN for anything else).
    static double TakeReal(DynValue v);
    // Runs f, which must throw: "<name>: <message>" of the error it threw; "no throw" when
    // nothing was thrown.
    template <typename F>
    static std::string Thrown(F&& f);
    static std::string PendingError();
    static DynValue Undefined() { return DynValue_Undefined(); }
};

// A JavaScript literal of the number (NaN and the infinities by name, else 17 digits).
std::string JsNumber(double d);

#include "core/tests/support/TestExit.h"

template <typename F>
std::string BuiltinObjectTest::Thrown(F&& f) {
    TestExitGuard guard;
    if (CatchExit(f) == -12345) return "no throw";
    return PendingError();
}
