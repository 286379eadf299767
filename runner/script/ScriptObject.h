// Script objects on the object base: what the standard calls internal properties are entries of
// the property list whose names stand in double square brackets, an internal method is such an
// entry holding a pointer to a native routine, and an accessor property is an object value that
// points to an accessor holder (object kind 2, slot 0 the getter, slot 1 the setter).
#pragma once
#include <cstdint>

#include "core/DynValue.h"
#include "core/ObjectBase.h"

using ScriptObjectKind = ObjectKind;
// Objects a script value owns (a pointer value with VALUE_FLAG_OWNED) are deleted through it.
using COwnedObject = ZUOwnedObject;

// Status results of the object model; a caller that receives JS_STATUS_THROWN returns it at once.
constexpr int32_t JS_STATUS_DONE = 0;
constexpr int32_t JS_STATUS_CANNOT = 1;   // not convertible, not callable; any message already given
constexpr int32_t JS_STATUS_THROWN = 2;   // a script exception is pending

// Results of [[DefineOwnProperty]].
constexpr int32_t JS_DEFINE_REFUSED = 0;
constexpr int32_t JS_DEFINE_DONE = 1;
constexpr int32_t JS_DEFINE_THROW = 2;    // refused with the throw flag set

constexpr uint32_t JS_ATTRIBUTE_BITS = PROP_ENUMERABLE | PROP_CONFIGURABLE | PROP_WRITABLE;

// Slots of an accessor holder.
constexpr int32_t ACCESSOR_GETTER_SLOT = 0;
constexpr int32_t ACCESSOR_SETTER_SLOT = 1;

// Native routines; the object model passes the same object as self and other.
using JSNativeRoutine = void (*)(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
using JSGetOwnPropertyRoutine = void (*)(ZUObjectBase* object, DynValue* out, const char* name);
using JSDefineOwnPropertyRoutine = int32_t (*)(ZUObjectBase* object, const char* name, const DynValue* desc, bool throwFlag);
using JSDeleteRoutine = void (*)(ZUObjectBase* object, DynValue* out, const char* name, bool strict);

// --- values ----------------------------------------------------------------------------------

inline DynValue JS_Unset() {
    DynValue v;
    v.bits = 0;
    v.flags = 0;
    v.kind = VALUE_UNSET;
    return v;
}
inline void JS_SetUnset(DynValue* v) {
    DynValue_Free(v);
    *v = JS_Unset();
}
inline DynValue JS_ObjectValue(ZUObjectBase* object, uint32_t flags = 0) {
    DynValue v;
    v.bits = 0;
    v.obj = object;
    v.flags = flags;
    v.kind = VALUE_OBJECT;
    return v;
}
inline DynValue JS_BoolValue(bool b) {
    DynValue v;
    v.real = b ? 1.0 : 0.0;
    v.flags = 0;
    v.kind = VALUE_BOOL;
    return v;
}
// The object a value holds (kind 6 with a pointer), else null.
inline ZUObjectBase* JS_ObjectOf(const DynValue* v) { return v->Kind() == VALUE_OBJECT ? v->obj : nullptr; }

// out takes a copy of the property value with its flags (strings and arrays gain a reference).
// A pointer value is copied without its owning bit: only the stored property owns its object.
void JS_CopyProperty(DynValue* out, const DynValue* property);

// The entries every object the model makes starts with: "[[Prototype]]" (null when there is
// no prototype), "[[Class]]" and "[[Extensible]]" 1, all with attributes 0.
void JS_SetStandardEntries(ZUObjectBase* object, ZUObjectBase* prototype, const char* cls);
// Slot 0 of a function or error object: a new object whose "constructor" is the owner and
// whose prototype is the Object prototype, held with attributes writable and configurable.
void JS_SetPrototypeSlot(ZUObjectBase* owner);

// The slot count of objects the model makes: the per-instance variable count, at least 2.
int32_t JS_ObjectSlotCount();

// --- predicates ------------------------------------------------------------------------------

bool JS_IsPrimitive(const DynValue* v);     // kinds 0, 1, 5, 7, 10, 12, 13
bool JS_IsAccessorValue(const DynValue* v); // an object value whose object is a holder
bool JS_IsDataValue(const DynValue* v);     // neither undefined, nor unset, nor an accessor value
bool JS_IsGenericValue(const DynValue* v);  // unset: a descriptor with neither value nor accessors
bool JS_IsCallableObject(ZUObjectBase* object);  // own "[[Call_Script]]" or "[[Call_Cpp]]"

// --- internal properties -------------------------------------------------------------------

// The entry of that name in the object's own property list, or null.
DynValue* JS_OwnEntry(ZUObjectBase* object, const char* name);
// The same with the name's CRC32 given (see CVariableList::FindByName).
DynValue* JS_OwnEntry(ZUObjectBase* object, const char* name, uint32_t hash);
// The pointer of an own pointer entry, or null.
void* JS_OwnPointer(ZUObjectBase* object, const char* name);
// An internal method: the object's own pointer entry, else the nearest one along the
// "[[Prototype]]" chain; null when none. The caller runs it with the object it started from.
void* JS_FindInternalMethod(ZUObjectBase* object, const char* name);
// The object of the own "[[Prototype]]" entry; null when absent, null or not an object.
ZUObjectBase* JS_PrototypeOf(ZUObjectBase* object);
// The own "[[Class]]" text, or "" when absent.
const char* JS_ClassOf(ZUObjectBase* object);
// The slot a variable name has in the object (the variable tables' index, valid only below
// the slot count), or -1.
int32_t JS_VariableSlot(ZUObjectBase* object, const char* name);

// --- accessor holders ------------------------------------------------------------------------

// A new holder: object kind 2, two unset slots.
ZUObjectBase* JS_NewAccessorHolder();
// Puts a function object into a holder slot (kind 11); null leaves the slot unset.
void JS_SetAccessorFunction(ZUObjectBase* holder, int32_t slot, ZUObjectBase* function);
// The function object of a holder slot, or null when the slot is unset.
ZUObjectBase* JS_AccessorFunction(ZUObjectBase* holder, int32_t slot);
// The holder an accessor value points to, or null.
ZUObjectBase* JS_HolderOf(const DynValue* v);
