/*
 * Holds the operators that compiled scripts call as built-in functions, such as instanceof, new
 * and the start of a for-in loop, and registers them with the other helpers by name. Each operator
 * takes its operands from the argument array, checks their kinds and raises a script error when
 * they do not fit. The real work is then handed to a routine stored on the object, to a conversion
 * or to the property iterator. JS_RegisterHelpers has to run before a script can find these names.
 */
#include "script/ObjectOperators.h"

#include <iterator>

#include "core/Builtins.h"
#include "script/ArrayConstructor.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/ObjectCreation.h"
#include "script/PropertyAccess.h"
#include "script/PropertyIterator.h"
#include "script/ScriptObject.h"

namespace {
namespace KW_LOCAL {

using HasInstanceRoutine = int32_t (*)(ZUObjectBase* function, const DynValue* value);

// Missing operands read as unset rather than undefined, which lets the operators raise a
// ReferenceError for something that does not exist.
const DynValue kUnset = JS_Unset();

const DynValue* ArgumentOrUnset(int32_t argc, const DynValue* args, int32_t i) {
    return args && i < argc ? &args[i] : &kUnset;
}

struct Helper {
    const char* name;
    JSNativeRoutine routine;
    int argc;
};

// Each row gives the name, the routine and the argument count handed to Function_Add. The count is
// 0 also for routines that take a varying number, such as JS_NewObjectLiteral, which go by the
// argc of the call.
const Helper kHelpers[] = {
    {"$ERROR", JS_TestFailed, 1},
    {"ERROR", JS_TestFailed, 1},
    {"testFailed", JS_TestFailed, 1},
    {"@@typeof@@", JS_TypeOf, 1},
    {"@@new@@", JS_New, 1},
    {"@@delete@@", JS_DeleteValue, 1},
    {"@@try_hook@@", JS_TryHook, 2},
    {"@@try_unhook@@", JS_TryUnhook, 0},
    {"@@throw@@", JS_Throw, 1},
    {"@@finish_catch@@", JS_FinishCatch, 0},
    {"@@finish_finally@@", JS_FinishFinally, 0},
    {"@@script_ref@@", JS_ScriptRef, 0},
    {"@@instanceof@@", JS_InstanceOf, 2},
    {"@@This@@", JS_This, 0},
    {"@@GlobalScope@@", JS_GlobalScope, 0},
    {"@@NewArray@@", JS_NewArrayLiteral, 0},
    {"@@NewObject@@", JS_NewObjectLiteral, 0},
    {"@@NewProperty@@", JS_NewProperty, 0},
    {"@@ForInIterator@@", JS_ForInIterator, 0},
    {"@@ForInIteratorGetNext@@", JS_ForInIteratorGetNext, 0},
    {"@@ForInIteratorDelete@@", JS_ForInIteratorDelete, 0},
};
// Adding or removing a helper means changing this number too, or the build stops.
static_assert(std::size(kHelpers) == 21);

}  // namespace KW_LOCAL
}  // namespace

void JS_InstanceOf(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    // The operands arrive reversed: for a instanceof B, argument 0 is B and argument 1 is a.
    const DynValue* constructor = ArgumentOrUnset(argc, args, 0);
    const DynValue* value = ArgumentOrUnset(argc, args, 1);
    if (value->Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (constructor->Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    // False is stored before the remaining checks, so later exits need not set it; the two
    // ReferenceErrors above leave result untouched.
    DynValue_Free(result);
    *result = JS_BoolValue(false);
    if (constructor->Kind() != VALUE_OBJECT) {
        JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
        return;
    }
    ZUObjectBase* function = constructor->obj;
    if (!function) return;
    DynValue hasInstance = JS_Unset();
    JS_GetProperty(function, &hasInstance, "[[HasInstance]]");
    // Kind and pointer are taken out before the value is released. They are kept apart because a
    // non-pointer and a null pointer raise different messages.
    const bool pointer = hasInstance.Kind() == VALUE_PTR;
    auto routine = pointer ? reinterpret_cast<HasInstanceRoutine>(hasInstance.ptr) : nullptr;
    DynValue_Free(&hasInstance);
    if (!pointer) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    if (!routine) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    // The routine answers 1 for an instance and 2 for a left-hand side that is no object; other
    // answers keep the false stored above.
    switch (routine(function, value)) {
    case 1: *result = JS_BoolValue(true); break;
    case 2: JS_ThrowTypeError("Left-hand side of instanceof is not an object"); break;
    default: break;
    }
}

void JS_New(DynValue* result, ZUObjectBase*, ZUObjectBase* other, int32_t argc, DynValue* args) {
    const DynValue* constructor = KW_LOCAL::ArgumentOrUnset(argc, args, 0);
    if (constructor->Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    }
    if (constructor->Kind() != VALUE_OBJECT) {
        JS_ThrowTypeError("Trying to construct something which isn't an object");
        return;
    }
    // Only the constructor's own [[Construct]] counts, never an inherited one.
    auto construct = reinterpret_cast<JSNativeRoutine>(JS_OwnPointer(constructor->obj, "[[Construct]]"));
    if (!construct) {
        JS_ThrowTypeError("Trying to construct something that isn't a function");
        return;
    }
    // The constructor itself is dropped from the arguments and passed as self: new F(x, y) arrives
    // with argc 3, and the routine gets 2 arguments starting at x. Creating the new object is up
    // to that routine.
    construct(result, constructor->obj, other, argc - 1, args + 1);
}

void JS_ForInIterator(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    const DynValue* subject = KW_LOCAL::ArgumentOrUnset(argc, args, 0);
    const uint32_t kind = subject->Kind();
    // Looping over nothing is no error: the result is undefined in place of an iterator.
    if (kind == VALUE_UNSET || kind == VALUE_UNDEFINED || kind == VALUE_NULL) {
        DynValue_Free(result);
        DynValue_SetUndefinedRaw(result);
        return;
    }
    DynValue object = JS_Unset();
    if (JS_ToObject(&object, subject) != JS_STATUS_DONE || !JS_ObjectOf(&object)) {
        DynValue_Free(&object);
        JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    // The subject is converted first, so a primitive is walked through its wrapper object.
    PropertyIterator_NewForIn(result, object.obj);
    DynValue_Free(&object);
}

void JS_RegisterHelpers() {
    // The handlers take the same arguments as every built-in.
    for (const KW_LOCAL::Helper& h : KW_LOCAL::kHelpers) Function_Add(h.name, reinterpret_cast<BuiltinHandler>(h.routine), h.argc, 1);
}
