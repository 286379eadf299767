/*
 * Builds and reads the double-bracket entries that script objects keep in their property lists,
 * and the holders behind accessor properties. Property lookups by name go through JS_OwnEntry, and
 * the pointer, class, prototype and callable queries interpret the entry it returns. The internal
 * method search repeats the own-pointer lookup along the prototype links. A holder is recognised
 * by its object kind, which is what separates accessor values from data values.
 */
#include "script/ScriptObject.h"

#include <algorithm>
#include <cstring>

#include "core/Instance.h"
#include "core/Variables.h"
#include "script/WellKnownObjects.h"

void JS_CopyProperty(DynValue* out, const DynValue* property) {
    DynValue_Assign(out, property);
    // If the copy kept the owning bit, two values would claim the same object and each would
    // delete it.
    if (out->Kind() == VALUE_PTR) out->flags &= ~VALUE_FLAG_OWNED;
}

// The declared instance variables decide: the name table is sized from the data file, the
// instances' count is set by compiled code.
int32_t JS_ObjectSlotCount() {
    const int32_t count = std::max(g_InstanceVariableCount, Code_Variable_InstanceCount());
    // The floor of 2 means an object allocated with this count always has slots 0 and 1: counts 0
    // and 0 give 2, while 5 and 9 give 9.
    return count > 2 ? count : 2;
}

void JS_SetStandardEntries(ZUObjectBase* object, ZUObjectBase* prototype, const char* cls) {
    if (prototype) {
        object->SetObjectProperty("[[Prototype]]", prototype, 0);
    } else {
        object->SetNullProperty("[[Prototype]]", 0);
    }
    object->SetStringProperty("[[Class]]", cls, 0);
    object->SetBoolProperty("[[Extensible]]", true, 0);
}

void JS_SetPrototypeSlot(ZUObjectBase* owner) {
    ZUObjectBase* slotObject = ZUObjectBase_Alloc(JS_ObjectSlotCount(), VALUE_UNSET);
    slotObject->SetObjectProperty("constructor", owner, PROP_WRITABLE | PROP_CONFIGURABLE);
    if (g_JSObjectPrototype) {
        slotObject->SetObjectProperty("[[Prototype]]", g_JSObjectPrototype, 0);
    } else {
        // The entry is made even without an Object prototype; it holds null, so a walk along the
        // chain ends here.
        slotObject->SetNullProperty("[[Prototype]]", 0);
    }
    // The owner must already have at least one slot, as nothing here checks. The old value is
    // released before the overwrite would lose it.
    DynValue_Free(&owner->m_pSlots[0]);
    owner->m_pSlots[0] = JS_ObjectValue(slotObject, PROP_WRITABLE | PROP_CONFIGURABLE);
}

bool JS_IsPrimitive(const DynValue* v) {
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
        return true;
    default:
        return false;
    }
}

ZUObjectBase* JS_HolderOf(const DynValue* v) {
    ZUObjectBase* o = JS_ObjectOf(v);
    return o && o->m_ObjectKind == OBJECT_KIND_ACCESSOR ? o : nullptr;
}

bool JS_IsAccessorValue(const DynValue* v) { return JS_HolderOf(v) != nullptr; }

bool JS_IsDataValue(const DynValue* v) {
    const uint32_t k = v->Kind();
    return k != VALUE_UNDEFINED && k != VALUE_UNSET && !JS_IsAccessorValue(v);
}

bool JS_IsGenericValue(const DynValue* v) { return v->Kind() == VALUE_UNSET; }

DynValue* JS_OwnEntry(ZUObjectBase* object, const char* name) {
    if (!object || !object->m_pProperties) return nullptr;
    VariableListEntry* e = object->m_pProperties->FindByName(name);
    // The address is that of the value inside the list entry, so writing through it changes the
    // property itself.
    return e ? &e->value : nullptr;
}

DynValue* JS_OwnEntry(ZUObjectBase* object, const char* name, uint32_t hash) {
    if (!object || !object->m_pProperties) return nullptr;
    VariableListEntry* e = object->m_pProperties->FindByName(name, hash);
    return e ? &e->value : nullptr;
}

void* JS_OwnPointer(ZUObjectBase* object, const char* name) {
    DynValue* v = JS_OwnEntry(object, name);
    return v && v->Kind() == VALUE_PTR ? v->ptr : nullptr;
}

bool JS_IsCallableObject(ZUObjectBase* object) {
    return JS_OwnEntry(object, "[[Call_Script]]") || JS_OwnEntry(object, "[[Call_Cpp]]");
}

ZUObjectBase* JS_PrototypeOf(ZUObjectBase* object) {
    DynValue* v = JS_OwnEntry(object, "[[Prototype]]");
    return v ? JS_ObjectOf(v) : nullptr;
}

void* JS_FindInternalMethod(ZUObjectBase* object, const char* name) {
    // A chain that loops back on itself is walked at most once round (no object model routine
    // makes one, but a script could through the prototype setters of later built-ins).
    const ZUObjectBase* start = object;
    for (int32_t depth = 0; object; ++depth) {
        if (void* method = JS_OwnPointer(object, name)) return method;
        object = JS_PrototypeOf(object);
        // Comparing with the start ends a loop that leads back to it. A chain such as A, B, C, B
        // never returns to A, so the depth limit ends that walk.
        if (object == start || depth > 100000) break;
    }
    return nullptr;
}

const char* JS_ClassOf(ZUObjectBase* object) {
    DynValue* v = JS_OwnEntry(object, "[[Class]]");
    if (!v || v->Kind() != VALUE_STRING || !v->str || !v->str->text) return "";
    // This is the entry's own string and not a copy, so the caller relies on the entry keeping it.
    return v->str->text;
}

int32_t JS_VariableSlot(ZUObjectBase* object, const char* name) {
    if (!object || !object->m_pSlots) return -1;
    const int32_t slot = Code_Variable_Find(object, name);
    return slot >= 0 && slot < object->m_SlotCount ? slot : -1;
}

ZUObjectBase* JS_NewAccessorHolder() {
    ZUObjectBase* holder = ZUObjectBase_Alloc(2, VALUE_UNSET);
    holder->m_ObjectKind = OBJECT_KIND_ACCESSOR;
    return holder;
}

void JS_SetAccessorFunction(ZUObjectBase* holder, int32_t slot, ZUObjectBase* function) {
    if (!holder || slot < 0 || slot >= holder->m_SlotCount) return;
    DynValue& v = holder->m_pSlots[slot];
    // The old value is released before the slot is reset. Afterwards only the function's pointer
    // is stored, with no reference taken here.
    DynValue_Free(&v);
    v = JS_Unset();
    if (!function) return;
    v.obj = function;
    v.kind = VALUE_ACCESSOR;
}

ZUObjectBase* JS_AccessorFunction(ZUObjectBase* holder, int32_t slot) {
    if (!holder || slot < 0 || slot >= holder->m_SlotCount) return nullptr;
    const DynValue& v = holder->m_pSlots[slot];
    const uint32_t k = v.Kind();
    // JS_SetAccessorFunction stores the accessor kind, but a slot holding a plain object value is
    // accepted as well.
    return (k == VALUE_ACCESSOR || k == VALUE_OBJECT) ? v.obj : nullptr;
}
