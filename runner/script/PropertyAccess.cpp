#include "script/PropertyAccess.h"

#include <cstring>

#include "core/ObjectBase.h"
#include "script/Accessors.h"
#include "script/ArrayObjects.h"
#include "script/ElementStore.h"
#include "script/Exceptions.h"
#include "script/ScriptObject.h"

namespace {
namespace KW_LOCAL {

// Prototype chains are walked at most this far: a chain that loops ends the walk.
constexpr int32_t MAX_CHAIN_DEPTH = 100000;

// The stored value of a named property: the list entry, else the variable slot; null when
// neither holds one.
DynValue* StoredProperty(ZUObjectBase* object, const char* name, VariableListEntry** entryOut = nullptr) {
    if (entryOut) *entryOut = nullptr;
    if (object->m_pProperties) {
        if (VariableListEntry* e = object->m_pProperties->FindByName(name)) {
            if (entryOut) *entryOut = e;
            return &e->value;
        }
    }
    const int32_t slot = JS_VariableSlot(object, name);
    return slot >= 0 ? &object->m_pSlots[slot] : nullptr;
}

void CopyStored(ZUObjectBase* object, DynValue* out, const char* name) {
    JS_SetUnset(out);
    if (const DynValue* stored = StoredProperty(object, name)) JS_CopyProperty(out, stored);
}

double ReadAsReal(const DynValue* v) {
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v->real;
    case VALUE_INT32:
        return v->i32;
    case VALUE_INT64:
        return static_cast<double>(v->i64);
    default:
        return 0.0;
    }
}

bool IsUnsetOrUndefined(const DynValue* v) { return v->Kind() == VALUE_UNSET || v->Kind() == VALUE_UNDEFINED; }

ZUObjectBase* AccessorFunctionOf(const DynValue* v, int32_t slot) { return JS_AccessorFunction(JS_HolderOf(v), slot); }

bool SameAccessorFunctions(const DynValue* a, const DynValue* b) {
    return AccessorFunctionOf(a, ACCESSOR_GETTER_SLOT) == AccessorFunctionOf(b, ACCESSOR_GETTER_SLOT) &&
           AccessorFunctionOf(a, ACCESSOR_SETTER_SLOT) == AccessorFunctionOf(b, ACCESSOR_SETTER_SLOT);
}

int32_t Refuse(bool throwFlag) { return throwFlag ? JS_DEFINE_THROW : JS_DEFINE_REFUSED; }

// Stores desc with its attributes where lookups find the property: the existing list entry
// (also on an object that takes no new properties), else the variable slot, else a new entry
// when the object is extensible. A property made before its name was a variable of the game
// (the built-in objects' own) lives in the list: a value stored in the slot would stay hidden
// behind the list's.
void StoreProperty(ZUObjectBase* object, const char* name, const DynValue* desc) {
    const uint32_t attributes = desc->flags & ~VALUE_FLAG_OWNED;
    DynValue* target = nullptr;
    if (object->m_pProperties) {
        if (VariableListEntry* e = object->m_pProperties->FindByName(name)) target = &e->value;
    }
    if (const int32_t slot = target ? -1 : JS_VariableSlot(object, name); slot >= 0) target = &object->m_pSlots[slot];
    if (!target) {
        if (!object->IsExtensible()) return;
        VariableListEntry* e = VariableListEntry_NewNamed(&g_VariableEntryPool, name);
        object->m_pProperties->Insert(e);
        target = &e->value;
        DynValue_SetUndefinedRaw(target);
    }
    JS_CopyProperty(target, desc);
    target->flags = attributes;
}

bool AllDigits(const char* name) {
    if (!*name) return false;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

void JS_GetOwnProperty(ZUObjectBase* object, DynValue* out, const char* name) {
    auto routine = reinterpret_cast<JSGetOwnPropertyRoutine>(JS_FindInternalMethod(object, "[[GetOwnProperty]]"));
    // Instances carry no internal methods; their properties (the accessors of their built-in
    // variables among them) are found as on an ordinary object.
    if (!routine && object && object->m_ObjectKind == OBJECT_KIND_INSTANCE) routine = JS_GetOwnPropertyOrdinary;
    if (!routine) {
        JS_SetUnset(out);
        return;
    }
    routine(object, out, name);
}

void JS_GetOwnPropertyOrdinary(ZUObjectBase* object, DynValue* out, const char* name) {
    KW_LOCAL::CopyStored(object, out, name);
    if (JS_IsAccessorValue(out)) {
        const DynValue holder = *out;
        JS_AccessorGet(object, out, &holder);
    }
}

void JS_GetOwnPropertyStored(ZUObjectBase* object, DynValue* out, const char* name) {
    void* routine = JS_FindInternalMethod(object, "[[GetOwnProperty]]");
    // An array's names other than indexes ("length" among them) are ordinary properties.
    const bool arrayName = routine == reinterpret_cast<void*>(&JS_ArrayGetOwnProperty) && !JS_IsIndexName(name);
    if (arrayName || routine == reinterpret_cast<void*>(&JS_GetOwnPropertyOrdinary) ||
        (!routine && object && object->m_ObjectKind == OBJECT_KIND_INSTANCE)) {
        KW_LOCAL::CopyStored(object, out, name);
        return;
    }
    JS_GetOwnProperty(object, out, name);
}

void JS_GetProperty(ZUObjectBase* object, DynValue* out, const char* name) {
    JS_SetUnset(out);
    for (int32_t depth = 0; object && depth < KW_LOCAL::MAX_CHAIN_DEPTH; ++depth) {
        JS_GetOwnProperty(object, out, name);
        if (out->Kind() != VALUE_UNSET) return;
        object = JS_PrototypeOf(object);
    }
    JS_SetUnset(out);
}

void JS_GetValue(ZUObjectBase* object, DynValue* out, const char* name) {
    JS_GetProperty(object, out, name);
    if (KW_LOCAL::IsUnsetOrUndefined(out) || !JS_IsAccessorValue(out)) return;
    const DynValue holder = *out;
    if (!JS_AccessorFunction(JS_HolderOf(&holder), ACCESSOR_GETTER_SLOT)) {
        DynValue_SetUndefinedRaw(out);
        return;
    }
    DynValue result = DynValue_Undefined();
    JS_AccessorGet(object, &result, &holder);
    DynValue_Free(out);
    *out = result;
}

// Accessors are looked at as they are stored, so that deciding whether a property may be
// written never runs a getter: an own accessor decides by its setter, an inherited one does
// not decide, an inherited data property decides by its writable bit.
bool JS_CanPut(ZUObjectBase* object, const char* name) {
    DynValue own = JS_Unset();
    JS_GetOwnPropertyStored(object, &own, name);
    bool result;
    if (ZUObjectBase* holder = JS_HolderOf(&own)) {
        result = JS_AccessorFunction(holder, ACCESSOR_SETTER_SLOT) != nullptr;
    } else if (own.Kind() == VALUE_UNDEFINED) {
        result = object->IsExtensible();
    } else if (own.Kind() == VALUE_UNSET) {
        result = object->IsExtensible();
        DynValue inherited = JS_Unset();
        ZUObjectBase* o = JS_PrototypeOf(object);
        for (int32_t depth = 0; o && depth < KW_LOCAL::MAX_CHAIN_DEPTH; ++depth, o = JS_PrototypeOf(o)) {
            JS_GetOwnPropertyStored(o, &inherited, name);
            if (inherited.Kind() != VALUE_UNSET) break;
        }
        if (!KW_LOCAL::IsUnsetOrUndefined(&inherited) && !JS_IsAccessorValue(&inherited)) result = (inherited.flags & PROP_WRITABLE) != 0;
        DynValue_Free(&inherited);
    } else {
        result = (own.flags & PROP_WRITABLE) != 0;
    }
    DynValue_Free(&own);
    return result;
}

int32_t JS_DefineProperty(ZUObjectBase* object, const char* name, const DynValue* desc, bool throwFlag) {
    auto routine = reinterpret_cast<JSDefineOwnPropertyRoutine>(JS_FindInternalMethod(object, "[[DefineOwnProperty]]"));
    if (routine) return routine(object, name, desc, throwFlag);
    return JS_DefineOwnProperty(object, name, desc, throwFlag);
}

int32_t JS_DefineOwnProperty(ZUObjectBase* object, const char* name, const DynValue* desc, bool throwFlag) {
    using namespace KW_LOCAL;
    DynValue current = JS_Unset();
    JS_GetOwnPropertyStored(object, &current, name);
    DynValue extensibleValue = JS_Unset();
    JS_GetProperty(object, &extensibleValue, "[[Extensible]]");
    const double extensible = ReadAsReal(&extensibleValue);
    DynValue_Free(&extensibleValue);

    int32_t result = JS_DEFINE_DONE;
    bool store = true;
    const bool configurable = (current.flags & PROP_CONFIGURABLE) != 0;
    if (IsUnsetOrUndefined(&current)) {
        if (!(extensible > 0.5)) {
            result = Refuse(throwFlag);
            store = false;
        }
    } else if (desc->Kind() == VALUE_UNSET ||
               (JS_SameValue(&current, desc) && (current.flags & JS_ATTRIBUTE_BITS) == (desc->flags & JS_ATTRIBUTE_BITS))) {
        store = false;
    } else if (!configurable && ((desc->flags & PROP_CONFIGURABLE) ||
                                 ((desc->flags & PROP_ENUMERABLE) && !(current.flags & PROP_ENUMERABLE)))) {
        result = Refuse(throwFlag);
        store = false;
    } else if (JS_IsDataValue(&current) != JS_IsDataValue(desc)) {
        // A data property becomes an accessor or the other way round: only a configurable one.
        if (!configurable) {
            result = Refuse(throwFlag);
            store = false;
        }
    } else if (!JS_IsDataValue(&current)) {
        // An accessor defined anew: a non-configurable one keeps its functions.
        if (!configurable && !SameAccessorFunctions(&current, desc)) {
            result = Refuse(throwFlag);
            store = false;
        }
    } else if (!configurable && !(current.flags & PROP_WRITABLE)) {
        if ((desc->flags & PROP_WRITABLE) || !JS_SameValue(&current, desc)) {
            result = Refuse(throwFlag);
            store = false;
        }
    }
    DynValue_Free(&current);
    if (store) StoreProperty(object, name, desc);
    return result;
}

void JS_Delete(ZUObjectBase* object, DynValue* out, const char* name, bool strict) {
    DynValue_Free(out);
    *out = JS_BoolValue(true);
    const char* cls = JS_ClassOf(object);
    if (KW_LOCAL::AllDigits(name) && (std::strcmp(cls, "Array") == 0 || std::strcmp(cls, "Arguments") == 0)) {
        *out = JS_BoolValue(ElementStore_MakeUndefined(ElementStore_Of(object), name));
        return;
    }
    VariableListEntry* entry;
    DynValue* found = KW_LOCAL::StoredProperty(object, name, &entry);
    if (!found || found->Kind() == VALUE_UNSET) return;
    if (!(found->flags & PROP_CONFIGURABLE)) {
        if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
        *out = JS_BoolValue(false);
        return;
    }
    if (entry) {
        object->m_pProperties->Remove(entry);
    } else {
        JS_SetUnset(found);
    }
}

bool JS_SameValue(const DynValue* x, const DynValue* y) {
    const uint32_t kind = x->Kind();
    if (kind != y->Kind()) return false;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return x->real == y->real;
    case VALUE_INT32:
        return x->i32 == y->i32;
    case VALUE_INT64:
        return x->i64 == y->i64;
    case VALUE_STRING: {
        const char* a = x->str && x->str->text ? x->str->text : "";
        const char* b = y->str && y->str->text ? y->str->text : "";
        return std::strcmp(a, b) == 0;
    }
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_OBJECT:
        return x->obj == y->obj;
    default:
        return false;
    }
}
