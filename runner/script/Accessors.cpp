#include "script/Accessors.h"

#include "core/Code.h"
#include "core/Instance.h"
#include "core/Profiler.h"
#include "core/Variables.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/ScriptObject.h"

namespace {

constexpr int32_t PROFILE_SCRIPT_CATEGORY = 1;

// A script function's code object (its "[[Code]]" entry).
CCode* CodeOf(ZUObjectBase* function) { return static_cast<CCode*>(JS_OwnPointer(function, "[[Code]]")); }

ZUObjectBase* ScopeOf(ZUObjectBase* function) {
    DynValue* scope = JS_OwnEntry(function, "[[Scope]]");
    return scope ? JS_ObjectOf(scope) : nullptr;
}

// Built-in variable routines take the instance they belong to; any other object is none.
CInstance* InstanceOf(ZUObjectBase* self) {
    return self && self->m_ObjectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

// Runs a script function's code with self, the locals object and the arguments; false when
// the function has no code or its arguments object could not be made.
bool RunScript(ZUObjectBase* function, ZUObjectBase* self, DynValue* result, ZUObjectBase* locals, int32_t argc,
               DynValue* args) {
    CCode* code = CodeOf(function);
    if (!code) return false;
    DynValue arguments = JS_Unset();
    JS_MakeArgumentsObject(&arguments, function, argc, args, false);
    ZUObjectBase* argumentsObject = JS_ObjectOf(&arguments);
    if (!argumentsObject) return false;
    const bool profiling = g_ProfilerSampling;
    if (profiling) Profiler_Push(PROFILE_SCRIPT_CATEGORY, code->m_Index);
    VM_ExecScript(code, self, self, result, locals, argc, args, 0, argumentsObject);
    if (profiling) Profiler_Pop();
    return true;
}

}  // namespace

void JS_AccessorGet(ZUObjectBase* self, DynValue* out, const DynValue* accessor) {
    ZUObjectBase* holder = JS_HolderOf(accessor);
    if (!holder) return;
    DynValue_Free(out);
    DynValue_SetUndefinedRaw(out);
    ZUObjectBase* getter = JS_AccessorFunction(holder, ACCESSOR_GETTER_SLOT);
    if (!getter) return;
    if (JS_OwnEntry(getter, "[[Call_Script]]")) {
        RunScript(getter, self, out, ScopeOf(getter), 0, nullptr);
    } else if (auto native = reinterpret_cast<JSNativeRoutine>(JS_OwnPointer(getter, "[[Call_Cpp]]"))) {
        native(out, self, self, 0, nullptr);
    } else if (auto builtin = reinterpret_cast<BuiltinVariableGetter>(JS_OwnPointer(getter, "[[Call_Cpp_Builtin]]"))) {
        builtin(InstanceOf(self), 0, out);
    }
}

void JS_AccessorSet(ZUObjectBase* self, const DynValue* value, const DynValue* accessor) {
    ZUObjectBase* setter = JS_AccessorFunction(JS_HolderOf(accessor), ACCESSOR_SETTER_SLOT);
    if (!setter) return;
    // The argument is lent to the callee bitwise; the caller keeps what it holds.
    DynValue argument = *value;
    DynValue result = DynValue_Undefined();
    if (JS_OwnEntry(setter, "[[Call_Script]]")) {
        ZUObjectBase* environment = ZUObjectBase_NewEmpty(g_JSLocalVariableCount);
        environment->m_pLink = ScopeOf(setter);
        RunScript(setter, self, &result, environment, 1, &argument);
    } else if (auto native = reinterpret_cast<JSNativeRoutine>(JS_OwnPointer(setter, "[[Call_Cpp]]"))) {
        native(&result, self, self, 1, &argument);
    } else if (auto builtin = reinterpret_cast<BuiltinVariableSetter>(JS_OwnPointer(setter, "[[Call_Cpp_Builtin]]"))) {
        builtin(InstanceOf(self), 0, value);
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
