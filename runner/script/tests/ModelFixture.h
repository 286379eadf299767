// The object model after its first four start-up steps (Function prototype, global object,
// Object, Array) over a small library of built-ins, with helpers to call its functions and to
// observe what they throw.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "script/tests/ScriptObjectFixture.h"

class ModelTest : public ScriptObjectTest {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // A text value freed when the test ends (for texts passed straight into calls).
    static DynValue Owned(const char* text);
    // Runs the four start-up steps again as a new load does.
    static void BuildModel();
    // The property's value as the object's [[Get]] gives it (unset when absent).
    static DynValue Get(ZUObjectBase* object, const char* name);
    // The function object held by the property.
    static ZUObjectBase* Function(ZUObjectBase* object, const char* name);
    // Calls the function with self and the arguments (copied); the caller frees the result.
    static DynValue Call(ZUObjectBase* function, ZUObjectBase* self, std::initializer_list<DynValue> args = {});
    // Calls the named method of the object on it.
    static DynValue Invoke(ZUObjectBase* object, const char* method, std::initializer_list<DynValue> args = {});
    // An array literal of the values; an unset value leaves a hole.
    static ZUObjectBase* Array(std::initializer_list<DynValue> values);
    // The elements of an array, each as text ("<hole>" for a hole, "undefined", numbers by %g,
    // texts quoted).
    static std::vector<std::string> Elements(ZUObjectBase* array);
    static std::string Describe(const DynValue& v);
    // What the action throws, as "<class>: <message>" (empty when nothing is thrown).
    template <typename F>
    static std::string Thrown(F&& action);
    static std::string PendingError();
};

#include "core/tests/support/TestExit.h"

template <typename F>
std::string ModelTest::Thrown(F&& action) {
    TestExitGuard guard;
    if (CatchExit(action) == -12345) return "";
    return PendingError();
}
