/*
 * Builds the objects that compiled scripts and the object model ask for: ordinary objects,
 * literals, accessor holders and the table of resources by name. JS_NewObject is the base of the
 * literal and resource routines, which add their properties to what it returns. Accessors start
 * from an empty holder whose getter and setter slots are then filled. JS_NewObject links to
 * g_JSObjectPrototype, so that global must be set before objects are made here.
 */
#include "script/ObjectCreation.h"

#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"
#include "script/FunctionCalls.h"
#include "script/PropertyAccess.h"
#include "script/ScriptObject.h"
#include "script/WellKnownObjects.h"

// Until start-up installs the table the count is 0, and JS_CreateResourceObject makes an empty
// object.
const JSResourceKind* g_JSResourceKinds = nullptr;
int32_t g_JSResourceKindCount = 0;

void JS_NewObject(DynValue* out, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    ZUObjectBase* o = ZUObjectBase_NewEmpty(JS_ObjectSlotCount());
    JS_SetStandardEntries(o, g_JSObjectPrototype, "Object");
    o->AddInternalMethod("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_GetOwnPropertyOrdinary), 0);
    o->AddInternalMethod("[[Delete]]", reinterpret_cast<void*>(&JS_Delete), 0);
    o->AddInternalMethod("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_DefineOwnProperty), 0);
    // The old value of out is released only after the new object is complete.
    DynValue_Free(out);
    *out = JS_ObjectValue(o);
}

void JS_NewObjectLiteral(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    JS_NewObject(result);
    ZUObjectBase* o = JS_ObjectOf(result);
    // Arguments come in pairs; a trailing name without a value is ignored, so 5 arguments give two
    // properties.
    for (int32_t i = 0; o && args && i + 1 < argc; i += 2) {
        const char* name = DynValue_GetText(&args[i]);
        if (!name) name = "";
        const DynValue* value = &args[i + 1];
        const int32_t slot = JS_VariableSlot(o, name);
        DynValue* target;
        // A name that has a variable slot is stored there, replacing the old value; other names go
        // to the property list.
        if (slot >= 0) {
            target = &o->m_pSlots[slot];
            DynValue_Free(target);
        } else {
            // Object literals may name a property twice: each pair makes its own entry.
            VariableListEntry* e = VariableListEntry_NewNamed(&g_VariableEntryPool, name);
            o->m_pProperties->Insert(e);
            target = &e->value;
        }
        // Gives the target a defined state before the copy, as it is either just released or newly
        // made.
        DynValue_SetUndefinedRaw(target);
        JS_CopyProperty(target, value);
        // Set after the copy, so the literal's property gets the standard attributes whatever the
        // source value carried.
        target->flags = JS_ATTRIBUTE_BITS;
    }
}

void JS_NewProperty(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    ZUObjectBase* holder = JS_NewAccessorHolder();
    // Anything that is not a callable object, a missing argument included, counts as no function.
    auto functionOf = [&](int32_t i) -> ZUObjectBase* {
        if (!args || i >= argc || args[i].Kind() != VALUE_OBJECT) return nullptr;
        return JS_IsCallable(&args[i]) ? args[i].obj : nullptr;
    };
    // The order of the arguments is setter first, getter second, hence index 1 for the getter.
    JS_SetAccessorFunction(holder, ACCESSOR_GETTER_SLOT, functionOf(1));
    JS_SetAccessorFunction(holder, ACCESSOR_SETTER_SLOT, functionOf(0));
    DynValue_Free(result);
    *result = JS_ObjectValue(holder);
}

void JS_This(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    DynValue_Free(result);
    *result = JS_ObjectValue(self);
}

void JS_GlobalScope(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    DynValue_Free(result);
    *result = JS_ObjectValue(JS_GlobalScopeObject());
}

void JS_DeleteValue(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    if (args && argc >= 1) {
        DynValue_Free(&args[0]);
        // Marking the argument undefined after its release keeps a later read from finding the
        // released value.
        DynValue_SetUndefinedRaw(&args[0]);
    }
    DynValue_Free(result);
    DynValue_SetUndefinedRaw(result);
}

ZUObjectBase* JS_MakeAccessor(void* getter, void* setter) {
    ZUObjectBase* holder = JS_NewAccessorHolder();
    // A null routine leaves its slot as the new holder has it, which is how a variable without a
    // setter is represented.
    if (getter) JS_SetAccessorFunction(holder, ACCESSOR_GETTER_SLOT, JS_MakeBuiltinFunction(getter, 0));
    if (setter) JS_SetAccessorFunction(holder, ACCESSOR_SETTER_SLOT, JS_MakeBuiltinFunction(setter, 1));
    return holder;
}

ZUObjectBase* JS_MakeAccessorHolder(JSNativeRoutine getter, JSNativeRoutine setter) {
    ZUObjectBase* holder = JS_NewAccessorHolder();
    JS_SetAccessorFunction(holder, ACCESSOR_GETTER_SLOT, JS_MakeNativeFunction(getter, 0, false));
    JS_SetAccessorFunction(holder, ACCESSOR_SETTER_SLOT, JS_MakeNativeFunction(setter, 0, false));
    return holder;
}

ZUObjectBase* JS_MakeBuiltinVariableAccessor(int32_t variableIndex) {
    const BuiltinVariableEntry* entry = Variable_BuiltIn_GetEntry(variableIndex);
    if (!entry) return nullptr;
    return JS_MakeAccessor(reinterpret_cast<void*>(entry->getter), reinterpret_cast<void*>(entry->setter));
}

bool Variable_IsBuiltinName(const char* name) { return GlobalNameTable_Contains(name); }

void JS_CreateResourceObject() {
    DynValue made = JS_Unset();
    JS_NewObject(&made);
    ZUObjectBase* resources = JS_ObjectOf(&made);
    for (int32_t k = 0; k < g_JSResourceKindCount; ++k) {
        const JSResourceKind& kind = g_JSResourceKinds[k];
        const int32_t count = kind.count();
        for (int32_t i = 0; i < count; ++i) {
            // Indices may have gaps, so missing resources are skipped while the others keep their
            // own index as the value.
            if (!kind.exists(i)) continue;
            const char* name = kind.name(i);
            if (!name) continue;
            const DynValue index = DynValue_Real(i);
            resources->SetValueProperty(name, &index, PROP_ENUMERABLE);
        }
    }
    // Without a global object the table is built but attached to nothing.
    if (g_pGlobalObject) g_pGlobalObject->SetObjectProperty("resource", resources, PROP_ENUMERABLE);
}
