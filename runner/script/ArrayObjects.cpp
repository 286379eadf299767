/*
 * Creates script arrays and routes reads and writes of their members by key. JS_IsIndexName first
 * tests a property name: an index name becomes a real key for JS_ArrayGetElement or
 * JS_ArrayDefineElement, while other names go on to the ordinary property routines. Both element
 * functions work on the element store attached to the array, whose slots hold the indexed elements
 * and whose own property list holds keyed entries; an object that is no array keeps keyed entries
 * in its own list. The length accessor reads and resizes that same store, so no separate count has
 * to be kept in step.
 */
#include "script/ArrayObjects.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Builtins.h"
#include "core/ObjectBase.h"
#include "script/Conversions.h"
#include "script/ElementStore.h"
#include "script/Exceptions.h"
#include "script/ObjectCreation.h"
#include "script/PropertyAccess.h"
#include "script/ScriptObject.h"
#include "script/WellKnownObjects.h"

namespace {
namespace KW_LOCAL {

// One more than the largest unsigned 32-bit value. It marks an index that is too large and is
// still exact as a double, so it survives the trip through IndexKey.
constexpr int64_t INDEX_OVERFLOW = int64_t{1} << 32;

bool IsArray(ZUObjectBase* object) { return object && std::strcmp(JS_ClassOf(object), "Array") == 0; }

// The number of a number key, or false for any other kind.
bool KeyNumber(const DynValue* key, double* d) {
    // Only these three kinds count as numbers here; a bool or a text key gives false and leaves d
    // unwritten.
    switch (key->Kind()) {
    case VALUE_REAL: *d = key->real; return true;
    case VALUE_INT32: *d = key->i32; return true;
    case VALUE_INT64: *d = static_cast<double>(key->i64); return true;
    default: return false;
    }
}

// For an array this is the store's property list, not the array's, so keyed entries stay apart
// from named properties such as "length". The result may be null, and callers must check it.
CVariableList* KeyedList(ZUObjectBase* object) {
    ZUObjectBase* store = IsArray(object) ? ElementStore_Of(object) : object;
    return store ? store->m_pProperties : nullptr;
}

// The target is reset before the copy is taken, so value must not be the same variable as result.
void CopyOut(DynValue* result, const DynValue* value) {
    JS_SetUnset(result);
    JS_CopyProperty(result, value);
}

DynValue IndexKey(int64_t index) { return DynValue_Real(static_cast<double>(index)); }

}  // namespace KW_LOCAL
}  // namespace

bool JS_IsIndexName(const char* name, int64_t* index) {
    using namespace KW_LOCAL;
    int64_t value = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        // Digits are taken in only while the value is below 2^32, so the product stays far inside
        // int64 range. "5000000000" is clamped to 4294967296 on its last digit, and further digits
        // leave it there. Leading zeros are accepted: "007" reads as 7.
        if (value < INDEX_OVERFLOW) value = value * 10 + (*p - '0');
        if (value > INDEX_OVERFLOW) value = INDEX_OVERFLOW;
    }
    if (index) *index = value;
    return true;
}

bool JS_NewArrayOfLength(DynValue* out, int64_t length) {
    // The range is checked before anything is created, and before the length is narrowed to
    // int32_t for the store.
    if (length < 0 || length > ELEMENT_STORE_LIMIT) {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    DynValue made = JS_Unset();
    JS_NewObject(&made);
    ZUObjectBase* array = JS_ObjectOf(&made);
    if (g_JSArrayPrototype) {
        array->SetObjectProperty("[[Prototype]]", g_JSArrayPrototype, 0);
    } else {
        array->SetNullProperty("[[Prototype]]", 0);
    }
    array->SetStringProperty("[[Class]]", "Array", 0);
    array->SetBoolProperty("[[Extensible]]", true, 0);
    array->AddInternalMethod("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_ArrayGetOwnProperty), 0);
    array->AddInternalMethod("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_ArrayDefineOwnProperty), 0);
    array->SetObjectProperty("length", JS_MakeAccessorHolder(JS_ArrayLengthGet, JS_ArrayLengthSet),
                             PROP_WRITABLE | PROP_CONFIGURABLE);
    JS_SetPrototypeSlot(array);
    // The slot's previous value is released before the new store takes its place; from here on the
    // array can answer index and length requests.
    DynValue_Free(&array->m_pSlots[ELEMENT_STORE_SLOT]);
    array->m_pSlots[ELEMENT_STORE_SLOT] = JS_ObjectValue(ElementStore_New(static_cast<int32_t>(length)));
    DynValue_Free(out);
    *out = made;
    return true;
}

void JS_NewArray(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue*) {
    JS_NewArrayOfLength(result, argc);
}

ZUObjectBase* JS_ArrayStore(ZUObjectBase* object) { return KW_LOCAL::IsArray(object) ? ElementStore_Of(object) : nullptr; }

void JS_ArrayGetOwnProperty(ZUObjectBase* object, DynValue* out, const char* name) {
    int64_t index;
    if (JS_IsIndexName(name, &index)) {
        const DynValue key = KW_LOCAL::IndexKey(index);
        JS_SetUnset(out);
        JS_ArrayGetElement(object, &key, out);
        return;
    }
    JS_GetOwnPropertyOrdinary(object, out, name);
}

int32_t JS_ArrayDefineOwnProperty(ZUObjectBase* object, const char* name, const DynValue* desc, bool throwFlag) {
    int64_t index;
    if (JS_IsIndexName(name, &index)) {
        const DynValue key = KW_LOCAL::IndexKey(index);
        // For an index, desc is handed on as the value to write and throwFlag has no effect;
        // failure is reported through the return code.
        return JS_ArrayDefineElement(object, &key, desc) ? JS_DEFINE_DONE : JS_DEFINE_REFUSED;
    }
    return JS_DefineOwnProperty(object, name, desc, throwFlag);
}

void JS_ArrayPut(ZUObjectBase* object, const DynValue* value, const char* name) {
    int64_t index;
    if (JS_IsIndexName(name, &index)) {
        const DynValue key = KW_LOCAL::IndexKey(index);
        JS_ArrayDefineElement(object, &key, value);
        return;
    }
    JS_DefineProperty(object, name, value, false);
}

void JS_ArgumentsPut(ZUObjectBase* object, const DynValue* value, const char* name) {
    ZUObjectBase* store = ElementStore_Of(object);
    int64_t index;
    // Only slots that already exist are written here; unlike an array, an arguments object does
    // not grow its store through this path.
    if (store && JS_IsIndexName(name, &index) && index < store->m_SlotCount) {
        DynValue& slot = store->m_pSlots[index];
        // The copy is made before the old slot value is freed, so assigning an element to itself
        // does not read released data.
        DynValue copy = JS_Unset();
        JS_CopyProperty(&copy, value);
        DynValue_Free(&slot);
        slot = copy;
        return;
    }
    // Past the store an index name is an ordinary property.
    JS_DefineProperty(object, name, value, false);
}

bool JS_ArrayGetElement(ZUObjectBase* object, const DynValue* key, DynValue* result) {
    using namespace KW_LOCAL;
    if (!object) return false;
    double d;
    if (IsArray(object) && KeyNumber(key, &d)) {
        ZUObjectBase* store = ElementStore_Of(object);
        // NaN fails the first comparison, and the bounds are tested before the cast, so the cast
        // to int32_t sees only a valid slot number. With three slots, 2 reads the last element,
        // while 3, -1 and 1.5 read undefined.
        if (store && d >= 0 && d < store->m_SlotCount && d == std::floor(d)) {
            CopyOut(result, &store->m_pSlots[static_cast<int32_t>(d)]);
        } else {
            JS_SetUnset(result);
            DynValue_SetUndefinedRaw(result);
        }
        return true;
    }
    if (IsArray(object) && key->Kind() == VALUE_STRING) {
        // A text key is a property name: an index name reads the element, any other name the
        // property ("length" among them).
        const char* name = DynValue_GetText(key);
        int64_t index;
        if (JS_IsIndexName(name ? name : "", &index)) {
            const DynValue indexKey = IndexKey(index);
            // The call goes one level deep only, since the new key is a real and takes the number
            // branch above: "2" reads the same slot as the number 2.
            return JS_ArrayGetElement(object, &indexKey, result);
        }
        JS_GetValue(object, result, name ? name : "");
        return result->Kind() != VALUE_UNSET;
    }
    CVariableList* list = KeyedList(object);
    VariableListEntry* entry = list ? list->FindByKey(key) : nullptr;
    if (!entry) return false;
    CopyOut(result, &entry->value);
    return true;
}

bool JS_ArrayDefineElement(ZUObjectBase* object, const DynValue* key, const DynValue* value) {
    using namespace KW_LOCAL;
    if (!object) return false;
    double d;
    // Negative, fractional and NaN keys fail this test and continue to the keyed entries below.
    if (IsArray(object) && KeyNumber(key, &d) && d >= 0 && d == std::floor(d)) {
        ZUObjectBase* store = ElementStore_Of(object);
        if (!store) return false;
        // Compared as doubles before the cast, so infinity or a huge number raises the error and
        // does not reach the int64 conversion.
        if (d >= static_cast<double>(ELEMENT_STORE_LIMIT)) {
            JS_ThrowRangeError("NoMessage");
            return false;
        }
        return ElementStore_Set(store, static_cast<int64_t>(d), value);
    }
    CVariableList* list = KeyedList(object);
    if (!list) return false;
    VariableListEntry* entry = list->FindByKey(key);
    if (!entry) {
        // A new entry gets a defined value before it joins the list, because the shared code below
        // frees the entry's value before replacing it.
        entry = VariableListEntry_NewKeyed(&g_VariableEntryPool, key);
        DynValue_SetUndefinedRaw(&entry->value);
        list->Insert(entry);
    }
    // Copy first, free second: value may point at the very entry being replaced.
    DynValue copy = JS_Unset();
    JS_CopyProperty(&copy, value);
    DynValue_Free(&entry->value);
    entry->value = copy;
    // The assignment above also brought over the flags of the copy, so the attributes have to be
    // set after it.
    entry->value.flags = JS_ATTRIBUTE_BITS;
    return true;
}

// The length is the slot count, holes included, given as a real; an object without an array store
// reports 0.
void JS_ArrayLengthGet(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    ZUObjectBase* store = JS_ArrayStore(self);
    DynValue_Free(result);
    *result = DynValue_Real(store ? store->m_SlotCount : 0);
}

void JS_ArrayLengthSet(DynValue*, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    ZUObjectBase* store = JS_ArrayStore(self);
    // Without a store or an argument the assignment is silently dropped.
    if (!store || argc < 1 || !args) return;
    ElementStore_SetLength(store, Arg_GetUInt32(args, 0));
}
