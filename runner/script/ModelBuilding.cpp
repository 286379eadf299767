/*
 * Supplies the steps that built-in families are put together from: a prototype object, methods on
 * it, and the links that tie constructor, prototype and global object to each other. The results
 * depend on the state at the time of the call, namely g_JSObjectPrototype and g_pGlobalObject, so
 * the order in which families are built matters.
 */
#include "script/ModelBuilding.h"

#include "core/ObjectBase.h"
#include "script/FunctionCalls.h"
#include "script/ObjectCreation.h"
#include "script/WellKnownObjects.h"

ZUObjectBase* JS_NewPrototypeObject(const char* cls) {
    DynValue made = JS_Unset();
    JS_NewObject(&made);
    ZUObjectBase* prototype = JS_ObjectOf(&made);
    prototype->SetStringProperty("[[Class]]", cls, 0);
    // Read at each call: a prototype made before the Object prototype exists gets a null link,
    // which is not updated here later.
    if (g_JSObjectPrototype) {
        prototype->SetObjectProperty("[[Prototype]]", g_JSObjectPrototype, 0);
    } else {
        prototype->SetNullProperty("[[Prototype]]", 0);
    }
    prototype->SetBoolProperty("[[Extensible]]", true, 0);
    return prototype;
}

void JS_AddMethod(ZUObjectBase* target, const char* name, JSNativeRoutine routine, int32_t length,
                  uint32_t attributes) {
    target->SetObjectProperty(name, JS_MakeNativeFunction(routine, length, false), attributes);
}

void JS_LinkPrototype(ZUObjectBase* constructor, ZUObjectBase* prototype, uint32_t constructorAttributes,
                      uint32_t slotAttributes) {
    // Slot 0 is overwritten as a raw value, so what it held has to be released first.
    DynValue_Free(&constructor->m_pSlots[0]);
    constructor->m_pSlots[0] = JS_ObjectValue(prototype, slotAttributes);
    prototype->SetObjectProperty("constructor", constructor, constructorAttributes);
}

void JS_LinkConstructor(ZUObjectBase* constructor, ZUObjectBase* prototype, const char* globalName,
                        uint32_t constructorAttributes, uint32_t slotAttributes) {
    JS_LinkPrototype(constructor, prototype, constructorAttributes, slotAttributes);
    if (g_pGlobalObject) g_pGlobalObject->SetObjectProperty(globalName, constructor, 0);
}

void JS_SetExtensible(ZUObjectBase* object, bool extensible) {
    DynValue* entry = JS_OwnEntry(object, "[[Extensible]]");
    // A missing entry is inserted straight into the property list, because the object may be one
    // that refuses new properties.
    if (!entry) {
        VariableListEntry* e = VariableListEntry_NewNamed(&g_VariableEntryPool, "[[Extensible]]");
        object->m_pProperties->Insert(e);
        entry = &e->value;
        // The fresh value must be valid before the shared DynValue_Free below looks at it.
        DynValue_SetUndefinedRaw(entry);
    }
    DynValue_Free(entry);
    *entry = DynValue_Real(extensible ? 1.0 : 0.0);
}
