/*
 * Turns a script's descriptor object into a property value whose flags carry the attributes, and
 * back again. JS_ToPropertyDescriptor reads the data fields first and the accessor fields last,
 * and reports which were present; JS_CompleteDescriptor takes that report to fill the gaps from
 * the property already on the object. The reverse direction builds a new object through the Define
 * helpers. PendingDefinitionList keeps copied names and descriptors in a linked list, in the order
 * they were added.
 */
#include "script/PropertyDescriptor.h"

#include <utility>

#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "script/Conversions.h"
#include "script/FunctionCalls.h"
#include "script/ObjectCreation.h"
#include "script/PropertyAccess.h"
#include "script/ScriptObject.h"

namespace {
namespace KW_LOCAL {

// Reads a field of the descriptor object into field; false when it is absent.
bool ReadField(ZUObjectBase* descriptor, DynValue* field, const char* name) {
    JS_GetProperty(descriptor, field, name);
    return field->Kind() != VALUE_UNSET;
}

// The accessor fields: refused (false) on a data descriptor or a value that is neither
// callable nor undefined; else the function goes into the holder (undefined leaves it unset).
bool TakeAccessorField(ZUObjectBase* descriptor, const char* name, int32_t slot, bool isData, DynValue* out) {
    DynValue field = JS_Unset();
    if (!ReadField(descriptor, &field, name)) return true;
    const bool undefined = field.Kind() == VALUE_UNDEFINED;
    // Presence alone makes a data descriptor, whatever the field's value: {writable: false, get:
    // f} is refused just as {value: 1, get: f} is.
    const bool accepted = !isData && (undefined || JS_IsCallable(&field));
    if (accepted) {
        // The first accessor field replaces the undefined value in out with a new holder and
        // carries over the attributes gathered so far; the second finds that holder and fills its
        // other slot. {get: undefined} creates a holder too, so it still counts as an accessor
        // descriptor.
        ZUObjectBase* holder = JS_HolderOf(out);
        if (!holder) {
            holder = JS_NewAccessorHolder();
            const uint32_t flags = out->flags;
            DynValue_Free(out);
            *out = JS_ObjectValue(holder, flags);
        }
        JS_SetAccessorFunction(holder, slot, undefined ? nullptr : JS_ObjectOf(&field));
    }
    DynValue_Free(&field);
    return accepted;
}

void DefineField(ZUObjectBase* object, const char* name, const DynValue* value) {
    DynValue v = JS_Unset();
    JS_CopyProperty(&v, value);
    // The copy brings the source's own attributes along, so they are overwritten: a field made
    // from a read-only property is still writable, enumerable and configurable in the descriptor
    // object.
    v.flags = JS_ATTRIBUTE_BITS;
    JS_DefineProperty(object, name, &v, false);
    DynValue_Free(&v);
}

void DefineBoolField(ZUObjectBase* object, const char* name, bool b) {
    const DynValue v = JS_BoolValue(b);
    DefineField(object, name, &v);
}

void DefineFunctionField(ZUObjectBase* object, const char* name, ZUObjectBase* function) {
    const DynValue v = function ? JS_ObjectValue(function) : DynValue_Undefined();
    DefineField(object, name, &v);
}

}  // namespace KW_LOCAL
}  // namespace

int32_t JS_ToPropertyDescriptor(DynValue* out, const DynValue* descriptor, uint32_t* fields) {
    using namespace KW_LOCAL;
    ZUObjectBase* d = JS_ObjectOf(descriptor);
    if (!d) return JS_STATUS_CANNOT;
    DynValue_Free(out);
    DynValue_SetUndefinedRaw(out);
    uint32_t held = 0;
    bool isData = false;
    DynValue field = JS_Unset();
    if (ReadField(d, &field, "value")) {
        JS_CopyProperty(out, &field);
        // JS_CopyProperty also copies the flags, which here are the attributes of the "value"
        // field itself, not the ones being described.
        out->flags = 0;
        isData = true;
        held |= DESCRIPTOR_VALUE;
    }
    static const struct {
        const char* name;
        uint32_t flag;
        uint32_t field;
    } kFlags[] = {{"enumerable", PROP_ENUMERABLE, DESCRIPTOR_ENUMERABLE},
                  {"configurable", PROP_CONFIGURABLE, DESCRIPTOR_CONFIGURABLE},
                  {"writable", PROP_WRITABLE, DESCRIPTOR_WRITABLE}};
    for (const auto& f : kFlags) {
        if (!ReadField(d, &field, f.name)) continue;
        if (JS_ToBoolean(&field)) out->flags |= f.flag;
        if (f.flag == PROP_WRITABLE) isData = true;
        // A field that is present but false is recorded as well: {enumerable: false} sets no flag
        // but gives held = 2, which lets JS_CompleteDescriptor tell it from an absent one.
        held |= f.field;
    }
    DynValue_Free(&field);
    // isData is final only here, after value and writable were read, so the accessor fields must
    // come last.
    if (!TakeAccessorField(d, "get", ACCESSOR_GETTER_SLOT, isData, out)) return JS_STATUS_CANNOT;
    if (!TakeAccessorField(d, "set", ACCESSOR_SETTER_SLOT, isData, out)) return JS_STATUS_CANNOT;
    if (JS_HolderOf(out)) held |= DESCRIPTOR_ACCESSOR;
    if (fields) *fields = held;
    return JS_STATUS_DONE;
}

void JS_CompleteDescriptor(ZUObjectBase* object, const char* name, DynValue* descriptor, uint32_t fields) {
    if ((fields & DESCRIPTOR_ACCESSOR) != 0) return;
    DynValue current = JS_Unset();
    JS_GetOwnPropertyStored(object, &current, name);
    if (current.Kind() != VALUE_UNSET && !JS_IsAccessorValue(&current)) {
        // For a property 5 with all three attributes and the descriptor {enumerable: false},
        // fields is 2: enumerable comes from given and is dropped, configurable and writable come
        // from current, and the value 5 is copied below. given is read now because the descriptor
        // may be freed before the flags are written.
        const uint32_t given = descriptor->flags & JS_ATTRIBUTE_BITS;
        uint32_t flags = 0;
        for (const auto& [attribute, field] : {std::pair{PROP_ENUMERABLE, DESCRIPTOR_ENUMERABLE},
                                              std::pair{PROP_CONFIGURABLE, DESCRIPTOR_CONFIGURABLE},
                                              std::pair{PROP_WRITABLE, DESCRIPTOR_WRITABLE}})
            flags |= ((fields & field) ? given : current.flags) & attribute;
        if ((fields & DESCRIPTOR_VALUE) == 0) {
            DynValue_Free(descriptor);
            *descriptor = JS_Unset();
            JS_CopyProperty(descriptor, &current);
        }
        descriptor->flags = (descriptor->flags & ~JS_ATTRIBUTE_BITS) | flags;
    }
    DynValue_Free(&current);
}

void JS_FromPropertyDescriptor(DynValue* out, const DynValue* property) {
    using namespace KW_LOCAL;
    if (property->Kind() == VALUE_UNDEFINED || property->Kind() == VALUE_UNSET) {
        DynValue_Free(out);
        DynValue_SetUndefinedRaw(out);
        return;
    }
    const uint32_t flags = property->flags;
    ZUObjectBase* holder = JS_HolderOf(property);
    // property must be a different value from out, which takes the new object before property's
    // value is copied into it.
    JS_NewObject(out);
    ZUObjectBase* object = JS_ObjectOf(out);
    if (!object) return;
    if (holder) {
        DefineFunctionField(object, "get", JS_AccessorFunction(holder, ACCESSOR_GETTER_SLOT));
        DefineFunctionField(object, "set", JS_AccessorFunction(holder, ACCESSOR_SETTER_SLOT));
    } else {
        DefineField(object, "value", property);
        DefineBoolField(object, "writable", (flags & PROP_WRITABLE) != 0);
    }
    DefineBoolField(object, "enumerable", (flags & PROP_ENUMERABLE) != 0);
    DefineBoolField(object, "configurable", (flags & PROP_CONFIGURABLE) != 0);
}

void PendingDefinitionList::Add(const char* name, const DynValue* descriptor) {
    auto* record = static_cast<PendingDefinition*>(MEM_ALLOC(sizeof(PendingDefinition)));
    DynValue_SetUndefinedRaw(&record->name);
    DynValue_InitString(&record->name, name);
    record->descriptor = JS_Unset();
    JS_CopyProperty(&record->descriptor, descriptor);
    record->next = nullptr;
    if (m_pTail) {
        m_pTail->next = record;
    } else {
        m_pHead = record;
    }
    m_pTail = record;
    ++m_Count;
}

void PendingDefinitionList::Clear(ReleaseMode mode) {
    if (mode != FORGET) {
        for (PendingDefinition* r = m_pHead; r;) {
            // next is read first because the record is gone after MEM_FREE. FREE_RECORD skips the
            // two values, for use when their references have passed to someone else.
            PendingDefinition* next = r->next;
            if (mode == FREE_VALUES || mode == FREE_ALL) {
                DynValue_Free(&r->name);
                DynValue_Free(&r->descriptor);
            }
            MEM_FREE(r);
            r = next;
        }
    }
    m_pHead = nullptr;
    m_pTail = nullptr;
    m_Count = 0;
}
