// Function objects, calls and arguments objects. A function is a script object with a body: a
// script run by the interpreter ("[[Call_Script]]" and "[[Code]]"), a native routine
// ("[[Call_Cpp]]"), or a built-in variable's getter or setter ("[[Call_Cpp_Builtin]]", called
// only through accessors).
#pragma once
#include <cstdint>
#include "core/DynValue.h"
#include "core/ScriptArguments.h"
#include "core/Unbuilt.h"
#include "script/ScriptObject.h"

class CCode;
struct ZUObjectBase;

// Calls the function with self (also as other) and the arguments: a script function in a new
// call environment, a native routine directly; any other object calls nothing. 2 when an
// exception is pending afterwards, else 0.
int32_t JS_Call(ZUObjectBase* self, DynValue* result, ZUObjectBase* function, int32_t argc, DynValue* args);
// JS_Call for an object value; 1 for any other value.
int32_t JS_CallValue(ZUObjectBase* self, DynValue* result, const DynValue* function, int32_t argc, DynValue* args);

// Runs a script function's code with self, the locals object (null: a fresh one) and the
// arguments, with a new arguments object; false when the function has no code.
bool JS_RunScriptFunction(ZUObjectBase* function, ZUObjectBase* self, DynValue* result, ZUObjectBase* locals,
                          int32_t argc, DynValue* args);
// The function's own "[[Call_Script]]" entry (the script record of a script function), or null.
DynValue* JS_ScriptBodyEntry(ZUObjectBase* function);
// The function's own "[[Call_Cpp]]" routine, or null.
JSNativeRoutine JS_NativeBody(ZUObjectBase* function);
// The function's "[[Scope]]" object, or null.
ZUObjectBase* JS_FunctionScope(ZUObjectBase* function);
// A new call environment of the function: a slot per local variable, its outer-scope link the
// function's "[[Scope]]" object.
ZUObjectBase* JS_NewCallEnvironment(ZUObjectBase* function);

// True for an object value whose object can be called.
bool JS_IsCallable(const DynValue* value);

ZUObjectBase* JS_MakeNativeFunction(JSNativeRoutine routine, int32_t length, bool constructible);
// A function over a built-in variable's getter or setter (BuiltinVariableGetter/Setter).
ZUObjectBase* JS_MakeBuiltinFunction(void* routine, int32_t length);

// The script table as script functions need it: the script record of an index and its code
// object. The start-up installs the game's table; until then a script reference raises the
// run-time error naming the entry.
struct JSScriptTableHooks {
    void* (*record)(int32_t scriptIndex) = Unbuilt<"g_JSScriptTableHooks.record">{};
    CCode* (*code)(void* record) = Unbuilt<"g_JSScriptTableHooks.code">{};
};
extern JSScriptTableHooks g_JSScriptTableHooks;

// @@script_ref@@: result becomes the function object of the script whose id (index + 100000)
// is the first argument; untouched when the index has no script.
void JS_ScriptRef(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// The same as the script table's start-up uses it: the function object, or null.
ZUObjectBase* JS_MakeScriptFunction(int32_t scriptId);
// [[Construct]] of script functions: a new object whose prototype is the function's slot 0
// object (null when that is not an object), on which the function runs; its result is dropped.
void JS_ConstructScriptFunction(DynValue* out, ZUObjectBase* function, ZUObjectBase* other, int32_t argc,
                                DynValue* args);
// instanceof: 1 the value's prototype chain holds the function's prototype, 0 not, 2 the
// function's slot 0 holds no object.
int32_t JS_HasInstance(ZUObjectBase* function, const DynValue* value);

// out: a new arguments object of the call (callee, the argument values; "callee" unless the
// no-callee flag is set).
void JS_MakeArgumentsObject(DynValue* out, ZUObjectBase* callee, int32_t argc, const DynValue* args, bool noCallee);
// [[GetOwnProperty]] of arguments objects: a decimal name below the element count is that
// element; anything else is looked up as on an ordinary object.
void JS_ArgumentsGetOwnProperty(ZUObjectBase* object, DynValue* out, const char* name);

// apply, call and toString of the Function prototype.
void JS_FunctionApply(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_FunctionCall(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_FunctionToString(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

// apply refuses array-likes longer than this with a RangeError.
constexpr uint32_t JS_APPLY_MAX_ARGUMENTS = 1u << 20;

