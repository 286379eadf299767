/*
 * Runs the getter or setter stored in an accessor's holder object. The function's own entries
 * decide how it is called: script code first, then a native routine, then a built-in variable's
 * routine. The holder variants wrap a bare holder in a value and pass the scope on as self.
 */
#include "script/Accessors.h"

#include "core/Instance.h"
#include "core/Variables.h"
#include "script/FunctionCalls.h"
#include "script/ScriptObject.h"

namespace {
namespace KW_LOCAL {

// Built-in variable routines take the instance they belong to; any other object is none.
CInstance* InstanceOf(ZUObjectBase* self) {
    // The kind is tested before the cast because static_cast checks nothing itself.
    return self && self->m_ObjectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

void JS_AccessorGet(ZUObjectBase* self, DynValue* out, const DynValue* accessor) {
    ZUObjectBase* holder = JS_HolderOf(accessor);
    if (!holder) return;
    // The old content is released only once a holder is known, so without one out stays untouched.
    // Undefined then stands as the result if no routine runs.
    DynValue_Free(out);
    DynValue_SetUndefinedRaw(out);
    ZUObjectBase* getter = JS_AccessorFunction(holder, ACCESSOR_GETTER_SLOT);
    if (!getter) return;
    if (JS_OwnEntry(getter, "[[Call_Script]]")) {
        JS_RunScriptFunction(getter, self, out, JS_FunctionScope(getter), 0, nullptr);
    } else if (auto native = reinterpret_cast<JSNativeRoutine>(JS_OwnPointer(getter, "[[Call_Cpp]]"))) {
        native(out, self, self, 0, nullptr);
    } else if (auto builtin = reinterpret_cast<BuiltinVariableGetter>(JS_OwnPointer(getter, "[[Call_Cpp_Builtin]]"))) {
        builtin(KW_LOCAL::InstanceOf(self), 0, out);
    }
}

void JS_AccessorSet(ZUObjectBase* self, const DynValue* value, const DynValue* accessor) {
    ZUObjectBase* setter = JS_AccessorFunction(JS_HolderOf(accessor), ACCESSOR_SETTER_SLOT);
    if (!setter) return;
    // The argument is lent to the callee bitwise; the caller keeps what it holds.
    DynValue argument = *value;
    // Starts as undefined so that the free at the end is valid even when no callee writes it. What
    // the setter returns is dropped.
    DynValue result = DynValue_Undefined();
    if (JS_OwnEntry(setter, "[[Call_Script]]")) {
        // The setter runs in an environment from JS_NewCallEnvironment, whereas the getter is
        // given the function's scope directly.
        JS_RunScriptFunction(setter, self, &result, JS_NewCallEnvironment(setter), 1, &argument);
    } else if (auto native = reinterpret_cast<JSNativeRoutine>(JS_OwnPointer(setter, "[[Call_Cpp]]"))) {
        native(&result, self, self, 1, &argument);
    } else if (auto builtin = reinterpret_cast<BuiltinVariableSetter>(JS_OwnPointer(setter, "[[Call_Cpp_Builtin]]"))) {
        // Built-in setters receive the caller's value itself, not the bitwise copy.
        builtin(KW_LOCAL::InstanceOf(self), 0, value);
    }
    DynValue_Free(&result);
}

void JS_AccessorGetHolder(ZUObjectBase* holder, ZUObjectBase* scope, DynValue* result) {
    const DynValue accessor = JS_ObjectValue(holder);
    JS_AccessorGet(scope, result, &accessor);
}

void JS_AccessorSetHolder(ZUObjectBase* holder, ZUObjectBase* scope, const DynValue* value) {
    const DynValue accessor = JS_ObjectValue(holder);
    JS_AccessorSet(scope, value, &accessor);
}
