/*
 * Builds callable script objects, runs them, and supplies the arguments objects and Function
 * prototype methods that go with them. A function is told apart by its body entry: JS_Call tries
 * the script entry first, then the native one, and reports an exception through the shared pending
 * flag rather than through the body's own return. A script reference stores the locals current at
 * that moment as the function's scope, and each later call links its new environment to that
 * scope. apply and call work out a this object and an argument list, then go through JS_Call like
 * other callers.
 */
#include "script/FunctionCalls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Builtins.h"
#include "core/CRC32.h"
#include "core/Code.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/Profiler.h"
#include "core/RuntimeError.h"
#include "script/Conversions.h"
#include "script/ElementStore.h"
#include "script/Exceptions.h"
#include "script/Interpreter.h"
#include "script/ObjectCreation.h"
#include "script/PropertyAccess.h"
#include "script/WellKnownObjects.h"

JSScriptTableHooks g_JSScriptTableHooks;

namespace {
namespace KW_LOCAL {

constexpr int32_t PROFILE_SCRIPT_CATEGORY = 1;

const DynValue kUndefined = DynValue_Undefined();

// The result is never null, so callers can test its kind directly: a missing argument reads as the
// shared undefined value. That value belongs to no call, so the pointer is for reading only.
const DynValue* Argument(int32_t argc, const DynValue* args, int32_t i) {
    return args && i < argc ? &args[i] : &kUndefined;
}

// The first entries of every function object: prototype, class, extensibility, the body
// entry and instanceof.
ZUObjectBase* NewFunctionObject(const char* bodyName, void* body) {
    // The body's entry name decides who can run the function, as JS_Call looks up only the script
    // and "[[Call_Cpp]]" entries.
    ZUObjectBase* f = ZUObjectBase_Alloc(JS_ObjectSlotCount(), VALUE_UNSET);
    JS_SetStandardEntries(f, g_JSFunctionPrototype, "Function");
    f->AddInternalMethod(bodyName, body, 0);
    f->AddInternalMethod("[[HasInstance]]", reinterpret_cast<void*>(&JS_HasInstance), 0);
    return f;
}

// The this value of apply and call: an object as it is, a primitive as its wrapper object
// (the global scope object when it has none), the global scope object for anything else.
ZUObjectBase* ThisValue(const DynValue* v, DynValue* holder) {
    // A wrapper made for a primitive lives in holder, so the caller must keep holder until its
    // call has ended and free it afterwards.
    if (v->Kind() == VALUE_OBJECT && v->obj) return v->obj;
    if (JS_IsPrimitive(v) && JS_ToObject(holder, v) == JS_STATUS_DONE && JS_ObjectOf(holder)) return holder->obj;
    return JS_GlobalScopeObject();
}

bool AllDigits(const char* name) {
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

// False means nothing ran and result is untouched. True says only that the code was run; whether
// it threw is seen in the pending flag, which JS_Call reads.
bool JS_RunScriptFunction(ZUObjectBase* function, ZUObjectBase* self, DynValue* result, ZUObjectBase* locals,
                          int32_t argc, DynValue* args) {
    CCode* code = static_cast<CCode*>(JS_OwnPointer(function, "[[Code]]"));
    if (!code) return false;
    DynValue arguments = JS_Unset();
    JS_MakeArgumentsObject(&arguments, function, argc, args, false);
    ZUObjectBase* argumentsObject = JS_ObjectOf(&arguments);
    if (!argumentsObject) return false;
    // Read once, so that push and pop stay paired even if sampling is switched on or off while the
    // script runs.
    const bool profiling = g_ProfilerSampling;
    if (profiling) Profiler_Push(KW_LOCAL::PROFILE_SCRIPT_CATEGORY, code->m_Index);
    VM_ExecScript(code, self, self, result, locals, argc, args, 0, argumentsObject);
    if (profiling) Profiler_Pop();
    return true;
}

// Every call looks these entries up: their names' CRC32 is worked out once.
DynValue* JS_ScriptBodyEntry(ZUObjectBase* function) {
    static const uint32_t hash = CRC32_String("[[Call_Script]]");
    return JS_OwnEntry(function, "[[Call_Script]]", hash);
}

// Script functions carry this entry too, with a null pointer, so null is returned for them as well
// as for objects without the entry.
JSNativeRoutine JS_NativeBody(ZUObjectBase* function) {
    static const uint32_t hash = CRC32_String("[[Call_Cpp]]");
    const DynValue* body = JS_OwnEntry(function, "[[Call_Cpp]]", hash);
    return body && body->Kind() == VALUE_PTR ? reinterpret_cast<JSNativeRoutine>(body->ptr) : nullptr;
}

ZUObjectBase* JS_FunctionScope(ZUObjectBase* function) {
    static const uint32_t hash = CRC32_String("[[Scope]]");
    DynValue* scope = JS_OwnEntry(function, "[[Scope]]", hash);
    return scope ? JS_ObjectOf(scope) : nullptr;
}

ZUObjectBase* JS_NewCallEnvironment(ZUObjectBase* function) {
    ZUObjectBase* environment = ZUObjectBase_NewEmpty(g_JSLocalVariableCount);
    environment->m_pLink = JS_FunctionScope(function);
    return environment;
}

// An object with neither body leaves result as it was and still gives the done status, so callers
// that must reject such objects check first, as apply and call do. The status comes from the
// pending flag alone: an exception already pending before the call is reported as well.
int32_t JS_Call(ZUObjectBase* self, DynValue* result, ZUObjectBase* function, int32_t argc, DynValue* args) {
    if (DynValue* script = JS_ScriptBodyEntry(function); script && script->Kind() == VALUE_PTR) {
        JS_RunScriptFunction(function, self, result, JS_NewCallEnvironment(function), argc, args);
    } else if (JSNativeRoutine native = JS_NativeBody(function)) {
        native(result, self, self, argc, args);
    }
    return g_JSException.pendingFlag ? JS_STATUS_THROWN : JS_STATUS_DONE;
}

int32_t JS_CallValue(ZUObjectBase* self, DynValue* result, const DynValue* function, int32_t argc, DynValue* args) {
    if (function->Kind() != VALUE_OBJECT || !function->obj) return JS_STATUS_CANNOT;
    return JS_Call(self, result, function->obj, argc, args);
}

// Primitives and unset values are simply not callable. A kind that is neither of these nor an
// object raises a run-time error instead of a quiet false.
bool JS_IsCallable(const DynValue* v) {
    if (JS_IsPrimitive(v) || v->Kind() == VALUE_UNSET) return false;
    if (v->Kind() == VALUE_OBJECT) return v->obj && JS_IsCallableObject(v->obj);
    Runtime_Error("unhandled type for JS_IsCallable");
    return false;
}

ZUObjectBase* JS_MakeNativeFunction(JSNativeRoutine routine, int32_t length, bool constructible) {
    ZUObjectBase* f = KW_LOCAL::NewFunctionObject("[[Call_Cpp]]", reinterpret_cast<void*>(routine));
    if (constructible) f->AddInternalMethod("[[Construct]]", reinterpret_cast<void*>(&JS_NewObject), 0);
    f->SetRealProperty("length", length, 0);
    return f;
}

// The routine needs an entry name of its own: under "[[Call_Cpp]]", JS_NativeBody would cast it to
// JSNativeRoutine and JS_Call would call it with that signature.
ZUObjectBase* JS_MakeBuiltinFunction(void* routine, int32_t length) {
    ZUObjectBase* f = KW_LOCAL::NewFunctionObject("[[Call_Cpp_Builtin]]", routine);
    f->AddInternalMethod("[[Construct]]", reinterpret_cast<void*>(&JS_NewObject), 0);
    f->SetRealProperty("length", length, 0);
    return f;
}

void JS_ScriptRef(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    if (argc < 1) return;
    const int32_t index = Arg_GetInt32(args, 0) - FUNCTION_ID_SCRIPT_BASE;
    void* record = g_JSScriptTableHooks.record(index);
    if (!record) return;
    CCode* code = g_JSScriptTableHooks.code(record);

    // The function is put together in a local value and handed to result only at the end, so the
    // early returns leave result untouched.
    DynValue made = JS_Unset();
    JS_NewObject(&made);
    ZUObjectBase* f = JS_ObjectOf(&made);
    if (!f) return;
    JS_SetStandardEntries(f, g_JSFunctionPrototype, "Function");
    f->AddInternalMethod("[[Call_Cpp]]", nullptr, 0);
    f->AddInternalMethod("[[HasInstance]]", reinterpret_cast<void*>(&JS_HasInstance), 0);
    // These locals are what JS_NewCallEnvironment later links to, which lets the function's code
    // reach the variables around the place where it was made.
    ZUObjectBase* scope = VM_KeepCurrentLocals();
    if (scope) {
        f->SetObjectProperty("[[Scope]]", scope, 0);
    } else {
        f->SetNullProperty("[[Scope]]", 0);
    }
    f->AddInternalMethod("[[FormalParameters]]", nullptr, 0);
    f->AddInternalMethod("[[Code]]", code, 0);
    // This entry makes JS_Call choose the script path, while "[[Code]]" holds what is then run;
    // both are needed for a call to do anything.
    f->AddInternalMethod("[[Call_Script]]", record, 0);
    f->SetRealProperty("length", code ? code->m_HeaderArgs : 0, 0);
    f->AddInternalMethod("[[Construct]]", reinterpret_cast<void*>(&JS_ConstructScriptFunction), 0);

    JS_SetPrototypeSlot(f);

    // The old value is released first, then the plain copy hands over the new one. The local must
    // not be freed after this, as result now holds its reference.
    DynValue_Free(result);
    *result = made;
}

// Calls JS_ScriptRef as a script would, with a hand-made int32 argument. Its result starts unset
// and stays so when the id has no script, which gives the null.
ZUObjectBase* JS_MakeScriptFunction(int32_t scriptId) {
    DynValue result = JS_Unset();
    DynValue id;
    id.bits = 0;
    id.i32 = scriptId;
    id.flags = 0;
    id.kind = VALUE_INT32;
    JS_ScriptRef(&result, nullptr, nullptr, 1, &id);
    return JS_ObjectOf(&result);
}

void JS_ConstructScriptFunction(DynValue* out, ZUObjectBase* function, ZUObjectBase*, int32_t argc, DynValue* args) {
    JS_NewObject(out);
    ZUObjectBase* object = JS_ObjectOf(out);
    if (!object || !function) return;
    ZUObjectBase* prototype =
        function->m_SlotCount > 0 && function->m_pSlots ? JS_ObjectOf(&function->m_pSlots[0]) : nullptr;
    // The prototype is set before the body runs, so the body can already use inherited properties
    // through self.
    if (prototype) {
        object->SetObjectProperty("[[Prototype]]", prototype, 0);
    } else {
        object->SetNullProperty("[[Prototype]]", 0);
    }
    if (JS_OwnEntry(function, "[[Call_Script]]")) {
        DynValue discarded = DynValue_Undefined();
        JS_Call(object, &discarded, function, argc, args);
        DynValue_Free(&discarded);
    }
}

// The walk starts at the value's prototype, not at the value, so a function's prototype object is
// not by itself an instance. A value that is no object answers 0 even when the function has no
// prototype. The depth limit ends the walk on a chain that loops back on itself.
int32_t JS_HasInstance(ZUObjectBase* function, const DynValue* value) {
    if (value->Kind() != VALUE_OBJECT || !value->obj) return 0;
    ZUObjectBase* prototype =
        function && function->m_SlotCount > 0 && function->m_pSlots ? JS_ObjectOf(&function->m_pSlots[0]) : nullptr;
    if (!prototype) return 2;
    ZUObjectBase* o = JS_PrototypeOf(value->obj);
    for (int32_t depth = 0; o && depth < 100000; ++depth, o = JS_PrototypeOf(o))
        if (o == prototype) return 1;
    return 0;
}

// Named properties go on the object itself and the argument values into a separate element store.
// The "length" property is the number of arguments passed, while the store may be larger.
void JS_MakeArgumentsObject(DynValue* out, ZUObjectBase* callee, int32_t argc, const DynValue* args, bool noCallee) {
    JS_NewObject(out);
    ZUObjectBase* o = JS_ObjectOf(out);
    if (!o) return;
    o->SetBoolProperty("[[Extensible]]", true, 0);
    o->AddInternalMethod("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_ArgumentsGetOwnProperty), 0);
    o->SetStringProperty("[[Class]]", "Arguments", 0);
    o->SetRealProperty("length", argc, PROP_WRITABLE | PROP_CONFIGURABLE);

    DynValue length = JS_Unset();
    if (callee) JS_GetProperty(callee, &length, "length");
    const double declared = length.Kind() == VALUE_REAL && std::isfinite(length.real) ? length.real : 0.0;
    DynValue_Free(&length);
    // The store has room for the declared parameters too: with a declared length of 3 and one
    // argument it gets 3 slots, slot 0 holding the argument and slots 1 and 2 undefined with no
    // attribute bits. A declared length that is not a finite real counts as 0, and the clamp keeps
    // the cast in range.
    const int32_t size = std::max(argc, static_cast<int32_t>(std::clamp(declared, 0.0, 65536.0)));
    ZUObjectBase* store = ZUObjectBase_Alloc(size, VALUE_UNDEFINED);
    for (int32_t i = argc - 1; i >= 0; --i) {
        DynValue_Free(&store->m_pSlots[i]);
        DynValue_SetUndefinedRaw(&store->m_pSlots[i]);
        DynValue_Assign(&store->m_pSlots[i], &args[i]);
        // Set after the assignment, so that no flags of the argument value itself remain on the
        // element.
        store->m_pSlots[i].flags = JS_ATTRIBUTE_BITS;
    }
    for (int32_t i = argc; i < size; ++i) store->m_pSlots[i].flags = 0;
    DynValue_Free(&o->m_pSlots[ELEMENT_STORE_SLOT]);
    o->m_pSlots[ELEMENT_STORE_SLOT] = JS_ObjectValue(store);

    if (!noCallee && callee) {
        const DynValue calleeValue = JS_ObjectValue(callee, PROP_WRITABLE | PROP_CONFIGURABLE);
        JS_DefineProperty(o, "callee", &calleeValue, false);
    }
}

void JS_ArgumentsGetOwnProperty(ZUObjectBase* object, DynValue* out, const char* name) {
    using namespace KW_LOCAL;
    ZUObjectBase* store = ElementStore_Of(object);
    if (store && AllDigits(name)) {
        const size_t length = std::strlen(name);
        // More than 12 digits gives -1, which fails the range check below and keeps atoll within
        // what a long long can hold.
        const long long index = length == 0 ? 0 : (length > 12 ? -1 : std::atoll(name));
        if (index >= 0 && index < store->m_SlotCount) {
            JS_SetUnset(out);
            JS_CopyProperty(out, &store->m_pSlots[index]);
            return;
        }
    }
    JS_GetOwnPropertyOrdinary(object, out, name);
}

// Here self is the function to run; the this value and the array-like list are the first two
// arguments. A missing list reads as undefined and means a call without arguments.
void JS_FunctionApply(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    if (!JS_IsCallableObject(self)) {
        JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
        return;
    }
    DynValue wrapper = JS_Unset();
    ZUObjectBase* thisObject = ThisValue(Argument(argc, args, 0), &wrapper);
    const DynValue* list = Argument(argc, args, 1);
    switch (list->Kind()) {
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        JS_Call(thisObject, result, self, 0, nullptr);
        break;
    case VALUE_OBJECT: {
        DynValue length = JS_Unset();
        JS_GetValue(list->obj, &length, "length");
        DynValue count = JS_Unset();
        const int32_t status = JS_ToUint32(&count, &length);
        DynValue_Free(&length);
        // When the length cannot be converted the function is not called. The exits from here on
        // use break, not return, so that the wrapper is still freed at the end.
        if (status != JS_STATUS_DONE) break;
        const double n = count.real;
        // Checked before the cast and the allocation, as a uint32 length can be 4294967295, too
        // large for an int32. Exactly 1048576 elements still pass.
        if (n > JS_APPLY_MAX_ARGUMENTS) {
            JS_ThrowRangeError("NoMessage");
            break;
        }
        const auto argumentCount = static_cast<int32_t>(n);
        auto* values = static_cast<DynValue*>(
            MEM_ALLOC(sizeof(DynValue) * static_cast<size_t>(std::max(argumentCount, 1))));
        for (int32_t i = 0; i < argumentCount; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%d", i);
            // The block is raw memory, so each value must be made valid before JS_GetValue writes
            // to it.
            values[i] = JS_Unset();
            JS_GetValue(list->obj, &values[i], name);
            // A hole in the list becomes undefined: length 3 without a "1" passes the first
            // element, undefined and the third.
            if (values[i].Kind() == VALUE_UNSET) DynValue_SetUndefinedRaw(&values[i]);
        }
        JS_Call(thisObject, result, self, argumentCount, values);
        // Runs whether or not the call threw; the exception stays pending for the caller.
        for (int32_t i = 0; i < argumentCount; ++i) DynValue_Free(&values[i]);
        MEM_FREE(values);
        break;
    }
    default:
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
        break;
    }
    DynValue_Free(&wrapper);
}

void JS_FunctionCall(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    if (!JS_IsCallableObject(self)) {
        JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
        return;
    }
    if (argc < 1 || !args) {
        JS_Call(JS_GlobalScopeObject(), result, self, 0, nullptr);
        return;
    }
    DynValue wrapper = JS_Unset();
    ZUObjectBase* thisObject = KW_LOCAL::ThisValue(&args[0], &wrapper);
    // The first argument is dropped by moving the pointer, without a copy: three arguments o, 1, 2
    // become a call on o with the two arguments 1 and 2.
    JS_Call(thisObject, result, self, argc - 1, args + 1);
    DynValue_Free(&wrapper);
}

// The text is the same for every function and never shows its source.
void JS_FunctionToString(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    if (self && std::strcmp(JS_ClassOf(self), "Function") == 0) {
        DynValue_SetString(result, "function () {}");
        return;
    }
    JS_ThrowTypeError("NoMessage");
}
