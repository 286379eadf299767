// Properties and elements of object values on the value stack, and arguments of enclosing
// calls, for "push", "pop" and the delete form of "pop".
#include "script/ObjectScopeInstructions.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/CRC32.h"
#include "core/ObjectBase.h"
#include "core/VariableList.h"
#include "core/Variables.h"
#include "script/Accessors.h"
#include "script/ArrayObjects.h"
#include "script/Bytecode.h"
#include "script/Conversions.h"
#include "script/ElementStore.h"
#include "script/Exceptions.h"
#include "script/PropertyAccess.h"
#include "script/PutValue.h"
#include "script/QuickObjectSteps.h"
#include "script/ScriptObject.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kEntry = static_cast<int32_t>(sizeof(DynValue));
// Prototype chains longer than this are taken as cycles and end the walk.
constexpr int32_t kMaxChainDepth = 100000;
// Variable ids whose names' hashes are kept (the ids the bytecode names lie far below).
constexpr int32_t kMaxCachedNames = 1 << 20;

const char* Name(VMFrame* frame, const VMVariable& v) {
    return Code_Variable_GetName(VM_LevelName(frame), v.scope, v.id);
}

DynValue TakeValue(const uint8_t* at) {
    DynValue value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void ThrowUnresolved(const VMVariable& v, VMFrame* frame, bool unset) {
    char message[512];
    std::snprintf(message, sizeof message, "Variable %s.%s(%d, %d) cannot be resolved.", Target_GetObjectName(v.scope),
                  Name(frame, v), v.id, v.index);
    if (unset) {
        JS_ThrowReferenceError(message);
    } else {
        JS_ThrowTypeError(message);
    }
}

// The object an operand value names: an object or pointer as it is, any other value converted
// (the new object is kept in converted). Null, with an exception thrown, when there is none.
ZUObjectBase* ResolveObject(const DynValue* value, const VMVariable& v, VMFrame* frame, DynValue* converted) {
    switch (value->Kind()) {
    case VALUE_OBJECT:
        if (value->obj) return value->obj;
        break;
    case VALUE_PTR:
        if (value->ptr) return static_cast<ZUObjectBase*>(value->ptr);
        break;
    case VALUE_UNDEFINED:
        ThrowUnresolved(v, frame, false);
        return nullptr;
    case VALUE_UNSET:
        ThrowUnresolved(v, frame, true);
        return nullptr;
    default:
        if (JS_ToObject(converted, value) == JS_STATUS_DONE && JS_ObjectOf(converted)) return JS_ObjectOf(converted);
        break;
    }
    JS_ThrowTypeError("unable to convert to object");
    return nullptr;
}

// A property value copied with the array index (none: the value itself, an owned pointer
// copied without its owning bit).
void CopyWithIndex(DynValue* entry, DynValue* source, int32_t index) {
    if (index == ARRAY_INDEX_NONE) {
        JS_CopyProperty(entry, source);
    } else {
        DynValue_ReadElement(entry, source, index);
    }
}

bool SameText(const char* a, const char* b) {
    for (; *a == *b; ++a, ++b)
        if (*a == '\0') return true;
    return false;
}

// The hash the property lists file a name under, kept per variable id with the name it was worked
// out for: a property read by name works it out once.
uint32_t NameHash(int32_t id, const char* name) {
    struct Known {
        const char* name = nullptr;  // the name's text as it was when the hash was kept
        std::string text;
        uint32_t hash = 0;
    };
    static std::vector<Known> known;
    const int32_t i = id - VARIABLE_ID_BASE;
    if (i < 0 || i >= kMaxCachedNames) return CRC32_String(name);
    if (static_cast<size_t>(i) >= known.size()) known.resize(static_cast<size_t>(i) + 1);
    Known& k = known[static_cast<size_t>(i)];
    // The same text at the same place: the text is compared too, since a name table freed and
    // made again may put another name there.
    if (k.name != name || !SameText(k.text.c_str(), name)) k = {name, name, CRC32_String(name)};
    return k.hash;
}

// The entry of a property list that holds the property a variable id names, or null: the last
// lookup for the id is kept with the list, its shape and the name tables it was made with.
const VariableListEntry* OwnProperty(const CVariableList* list, int32_t id, VMFrame* frame) {
    struct Kept {
        VariableListLookup lookup;
        uint32_t nameChanges = 0;
        bool declared = false;
    };
    // Ids from the base on, and the built-in variables' ids below it (x, y and the like, whose
    // names are fixed), each in a table of its own.
    static std::vector<Kept> kept, keptBuiltIn;
    const bool builtIn = id < VARIABLE_ID_BASE;
    const int32_t i = builtIn ? id : id - VARIABLE_ID_BASE;
    std::vector<Kept>& table = builtIn ? keptBuiltIn : kept;
    const auto find = [&] {
        const char* name = Code_Variable_GetName(VM_LevelName(frame), VM_SCOPE_PROPERTY, id);
        return list->FindByName(name, NameHash(id, name));
    };
    if (i < 0 || i >= kMaxCachedNames) return find();
    if (static_cast<size_t>(i) >= table.size()) table.resize(static_cast<size_t>(i) + 1);
    Kept& k = table[static_cast<size_t>(i)];
    if (k.lookup.list == list && k.lookup.shape == list->m_Shape && k.nameChanges == g_VariableNameChanges &&
        k.declared == g_VariablesDeclared)
        return k.lookup.entry;
    k = {{list, list->m_Shape, find()}, g_VariableNameChanges, g_VariablesDeclared};
    return k.lookup.entry;
}

// The named property along the prototype chain: the property-list entry of each object, else its
// variable slot. An accessor's getter runs with the object the read started from.
void ReadProperty(ZUObjectBase* object, const VMVariable& v, VMFrame* frame, DynValue* entry) {
    const char* name = Name(frame, v);
    const uint32_t hash = NameHash(v.id, name);
    const int32_t slot = v.id - VARIABLE_ID_BASE;
    ZUObjectBase* holder = object;
    for (int32_t depth = 0; holder && depth < kMaxChainDepth; ++depth, holder = JS_PrototypeOf(holder)) {
        if (VariableListEntry* e = holder->m_pProperties ? holder->m_pProperties->FindByName(name, hash) : nullptr) {
            CopyWithIndex(entry, &e->value, v.index);
        } else if (holder->m_pSlots && slot >= 0 && slot < holder->m_SlotCount) {
            CopyWithIndex(entry, &holder->m_pSlots[slot], v.index);
        }
        if (entry->Kind() != VALUE_UNSET) break;
    }
    if (JS_IsAccessorValue(entry)) {
        const DynValue accessor = *entry;
        JS_AccessorGet(object, entry, &accessor);
    }
}

// The key as property-name text; false (an exception pending) when it has none.
bool KeyText(const DynValue* key, DynValue* text, const char* failure) {
    if (JS_ToString(text, key) == JS_STATUS_DONE && text->Kind() == VALUE_STRING) return true;
    if (!g_JSException.pendingFlag) JS_ThrowTypeError(failure);
    return false;
}

const char* TextOf(const DynValue* text) { return text->str && text->str->text ? text->str->text : ""; }

void ReadElement(ZUObjectBase* object, const DynValue* key, DynValue* entry) {
    if (std::strcmp(JS_ClassOf(object), "Array") == 0) {
        JS_ArrayGetElement(object, key, entry);
        return;
    }
    DynValue text = JS_Unset();
    if (KeyText(key, &text, "could not convert array-style access key to a string")) JS_GetValue(object, entry, TextOf(&text));
    DynValue_Free(&text);
}

// A named property store. A set variable slot of the object holds the property: an accessor
// there runs its setter; otherwise the store is dropped unless the model's put test passes and
// the property is writable, and the property keeps its attributes (only its value changes).
// Anything else is the object model's property assignment, which applies the same rules to a
// property of the list, runs an inherited setter and adds nothing to an object that is not
// extensible.
void StoreProperty(ZUObjectBase* object, const VMVariable& v, VMFrame* frame, const DynValue* value) {
    const int32_t slot = v.id - VARIABLE_ID_BASE;
    const char* name = Name(frame, v);
    if (object->m_pSlots && slot >= 0 && slot < object->m_SlotCount && object->m_pSlots[slot].Kind() != VALUE_UNSET) {
        DynValue* target = &object->m_pSlots[slot];
        if (JS_IsAccessorValue(target)) {
            const DynValue accessor = *target;
            JS_AccessorSet(object, value, &accessor);
            return;
        }
        if (!JS_CanPut(object, name) || !(target->flags & PROP_WRITABLE)) return;
        const uint32_t attributes = target->flags & JS_ATTRIBUTE_BITS;
        DynValue_WriteElement(target, value, v.index);
        target->flags = (target->flags & ~JS_ATTRIBUTE_BITS) | attributes;
        return;
    }
    if (v.index == ARRAY_INDEX_NONE) {
        JS_PutValue(object, value, name, false);
        return;
    }
    // An element of an array held by the property: the property's array with that element set
    // (a copy of its rows, so that a store the assignment drops changes nothing).
    DynValue whole = JS_Unset();
    JS_GetOwnPropertyStored(object, &whole, name);
    if (whole.Kind() == VALUE_UNSET) DynValue_SetUndefinedRaw(&whole);
    DynValue_WriteElement(&whole, value, v.index);
    JS_PutValue(object, &whole, name, false);
    DynValue_Free(&whole);
}

// The element store of the arguments object of the environment the id names.
ZUObjectBase* ArgumentStore(const VMVariable& v, VMFrame* frame) {
    auto* environment = VM_FrameLocals(frame);
    for (int32_t out = (v.id >> 8) & 0xFF; environment && out > 0; --out)
        environment = static_cast<ZUObjectBase*>(environment->m_pLink);
    if (!environment || !environment->m_pSlots || environment->m_SlotCount < 1) return nullptr;
    ZUObjectBase* arguments = JS_ObjectOf(&environment->m_pSlots[0]);
    return arguments ? ElementStore_Of(arguments) : nullptr;
}

// Where an object's own list keeps the entries a named store through the object model consults:
// "[[GetOwnProperty]]", "[[DefineOwnProperty]]", "[[Class]]" and "[[Extensible]]" (null for
// one it lacks). Found again when the list changes shape; the entries' values are read anew on
// every store.
struct ModelEntries {
    const CVariableList* list = nullptr;
    uint64_t shape = 0;
    const DynValue* getOwn = nullptr;
    const DynValue* defineOwn = nullptr;
    const DynValue* cls = nullptr;
    const DynValue* extensible = nullptr;
};

const ModelEntries& ModelEntriesOf(ZUObjectBase* object) {
    static ModelEntries kept[64];
    const CVariableList* list = object->m_pProperties;
    const auto at = reinterpret_cast<uintptr_t>(list);
    ModelEntries& k = kept[((at >> 4) ^ (at >> 10)) & 63];
    if (k.list == list && k.shape == list->m_Shape) [[likely]]
        return k;
    static const uint32_t kGetOwn = CRC32_String("[[GetOwnProperty]]");
    static const uint32_t kDefineOwn = CRC32_String("[[DefineOwnProperty]]");
    static const uint32_t kClass = CRC32_String("[[Class]]");
    static const uint32_t kExtensible = CRC32_String("[[Extensible]]");
    k = {list,
         list->m_Shape,
         JS_OwnEntry(object, "[[GetOwnProperty]]", kGetOwn),
         JS_OwnEntry(object, "[[DefineOwnProperty]]", kDefineOwn),
         JS_OwnEntry(object, "[[Class]]", kClass),
         JS_OwnEntry(object, "[[Extensible]]", kExtensible)};
    return k;
}

// True when a named store into an own data property of an object whose list holds the model
// entries k takes the ordinary course: its own "[[GetOwnProperty]]" and "[[DefineOwnProperty]]" are the ordinary routines, its class
// is neither "Array" nor "Arguments" (which have puts of their own), and its own
// "[[Extensible]]" is a plain value (reading it runs nothing).
bool OrdinaryEntries(const ModelEntries& k) {
    if (!k.getOwn || k.getOwn->Kind() != VALUE_PTR || k.getOwn->ptr != reinterpret_cast<void*>(&JS_GetOwnPropertyOrdinary))
        return false;
    if (!k.defineOwn || k.defineOwn->Kind() != VALUE_PTR || k.defineOwn->ptr != reinterpret_cast<void*>(&JS_DefineOwnProperty))
        return false;
    // A number (as the model leaves it) is no accessor.
    if (!k.extensible || k.extensible->Kind() == VALUE_UNSET ||
        (k.extensible->Kind() != VALUE_REAL && k.extensible->Kind() != VALUE_BOOL && JS_IsAccessorValue(k.extensible)))
        return false;
    if (k.cls && k.cls->Kind() == VALUE_STRING && k.cls->str && k.cls->str->text && k.cls->str->text[0] == 'A' &&
        (std::strcmp(k.cls->str->text, "Array") == 0 || std::strcmp(k.cls->str->text, "Arguments") == 0))
        return false;
    return true;
}

// What a quick named store (by the address of its operand) remembers of its last object: the
// property's lookup, and the list's model entries, which hold as long as the lookup does.
struct StoreSite {
    PropertyLookupSite lookup;
    ModelEntries model;
};

const StoreSite& StoreSiteOf(const uint8_t* operand, uint32_t ref, ZUObjectBase* object, VMFrame* frame) {
    static StoreSite sites[128];
    const CVariableList* list = object->m_pProperties;
    StoreSite& site = sites[(reinterpret_cast<uintptr_t>(operand) >> 2) & (std::size(sites) - 1)];
    if (!site.lookup.Holds(operand, ref, list)) [[unlikely]] {
        site.model = ModelEntriesOf(object);
        site.lookup.Fill(operand, ref, list, frame);
    }
    return site;
}

// Whether the object model's slot lookup by the name of property id (through the level's names)
// finds the slot of the id, for an object other than the global one (whose lookup may take the
// global names): kept per id with the level's name table and the name tables it was worked out
// with.
bool NameFindsSlot(ZUObjectBase* object, int32_t id, VMFrame* frame) {
    struct Kept {
        const char* level = nullptr;
        uint32_t nameChanges = 0;
        bool declared = false;
        bool valid = false;
        bool finds = false;
    };
    static std::vector<Kept> kept;
    const int32_t i = id - VARIABLE_ID_BASE;
    const auto work = [&] { return JS_VariableSlot(object, Name(frame, {VM_SCOPE_PROPERTY, id, ARRAY_INDEX_NONE})) == i; };
    if (object == g_pGlobalObject || i < 0 || i >= kMaxCachedNames) return work();
    if (static_cast<size_t>(i) >= kept.size()) kept.resize(static_cast<size_t>(i) + 1);
    Kept& k = kept[static_cast<size_t>(i)];
    const char* level = VM_LevelName(frame);
    if (!k.valid || k.level != level || k.nameChanges != g_VariableNameChanges || k.declared != g_VariablesDeclared) {
        k = {level, g_VariableNameChanges, g_VariablesDeclared, true, work()};
        // Working it out may have declared the name: the tables as they are after it.
        k.nameChanges = g_VariableNameChanges;
        k.declared = g_VariablesDeclared;
    }
    return k.finds;
}

void PushBool(uint8_t*& sp, bool b) {
    const DynValue result = JS_BoolValue(b);
    sp -= kEntry;
    std::memcpy(sp, &result, sizeof result);
}

}  // namespace KW_LOCAL
}  // namespace

int32_t VM_ObjectOperandSize(int32_t scope) {
    using namespace KW_LOCAL;
    if (scope == VM_SCOPE_PROPERTY) return kEntry;
    if (scope == VM_SCOPE_ELEMENT) return 2 * kEntry;
    return 0;
}

void VM_FreeObjectOperand(int32_t scope, uint8_t* objectAt) {
    for (int32_t offset = 0; offset < VM_ObjectOperandSize(scope); offset += KW_LOCAL::kEntry) {
        DynValue value = KW_LOCAL::TakeValue(objectAt + offset);
        DynValue_Free(&value);
    }
}

uint8_t* VM_QuickPushProperty(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    using namespace KW_LOCAL;
    if (VM_Immediate(word) != VM_SCOPE_PROPERTY || !VM_HasExtraOperand(word)) return nullptr;
    const VariableRef ref{VM_ReadWord(operand, 0)};
    if (ref.HasArrayIndex() || !ref.ScopeInImmediate() || ref.ScopeIsInstanceId() ||
        !VM_StackHolds(frame, sp, kEntry))
        return nullptr;
    const DynValue objectValue = VM_LoadEntry(sp);
    if (objectValue.Kind() != VALUE_OBJECT || !objectValue.obj) return nullptr;
    const ZUObjectBase* object = objectValue.obj;
    // The object's own property: its property-list entry, else its variable slot.
    const VariableListEntry* e = object->m_pProperties ? OwnProperty(object->m_pProperties, ref.Id(), frame) : nullptr;
    const DynValue* value = VM_OwnPropertyValue(object, e, ref.Id());
    if (!value || !VM_QuickPropertyValue(*value)) return nullptr;
    ArrayBoundsError.failed = false;
    VM_StoreEntry(sp, *value);
    return sp;
}

uint8_t* VM_QuickPopProperty(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    using namespace KW_LOCAL;
    const uint8_t first = VM_FirstType(word);
    if (VM_Immediate(word) != VM_SCOPE_PROPERTY || VM_SecondType(word) != VM_TYPE_VARIABLE ||
        (first != VM_TYPE_VARIABLE && first != VM_TYPE_INT) || !VM_HasExtraOperand(word))
        return nullptr;
    const VariableRef ref{VM_ReadWord(operand, 0)};
    if (ref.HasArrayIndex() || !ref.ScopeInImmediate() || ref.ScopeIsInstanceId() ||
        !VM_StackHolds(frame, sp, 2 * kEntry))
        return nullptr;
    // "pop.i.v" has the value on top and the object beneath it; "pop.v.v" the other way round.
    const bool valueFirst = first == VM_TYPE_INT;
    const DynValue objectValue = VM_LoadEntry(valueFirst ? sp + kEntry : sp);
    const DynValue value = VM_LoadEntry(valueFirst ? sp : sp + kEntry);
    if (objectValue.Kind() != VALUE_OBJECT || !objectValue.obj || value.Kind() != VALUE_REAL) return nullptr;
    ZUObjectBase* object = objectValue.obj;
    const CVariableList* list = object->m_pProperties;
    if (!list) return nullptr;
    // A set variable slot of the id holds the property before the list does: when the list has
    // no entry of the name (which the model's put test would read first) and the test reads the
    // same slot, a writable real there takes the value and keeps its attributes.
    const int32_t id = ref.Id();
    const int32_t slot = id - VARIABLE_ID_BASE;
    const StoreSite& site = StoreSiteOf(operand, ref.bits, object, frame);
    auto* e = const_cast<VariableListEntry*>(site.lookup.entry);
    if (object->m_pSlots && slot >= 0 && slot < object->m_SlotCount && object->m_pSlots[slot].Kind() != VALUE_UNSET) {
        DynValue* target = &object->m_pSlots[slot];
        if (e || target->Kind() != VALUE_REAL || !(target->flags & PROP_WRITABLE) || !OrdinaryEntries(site.model) ||
            !NameFindsSlot(object, id, frame))
            return nullptr;
        // A real written over a real, as the whole value's write leaves it (nothing to free),
        // keeping the slot's attributes.
        uint32_t flags = value.flags;
        if (ref.DropsConfigurable()) flags &= ~2u;
        const uint32_t attributes = target->flags & JS_ATTRIBUTE_BITS;
        ArrayBoundsError.failed = false;
        target->bits = value.bits;
        target->kind = value.kind;
        target->flags = (flags & ~JS_ATTRIBUTE_BITS) | attributes;
        return sp + 2 * kEntry;
    }
    if (!e || e->value.Kind() != VALUE_REAL || !(e->value.flags & PROP_WRITABLE) || !OrdinaryEntries(site.model))
        return nullptr;
    // What the object model's put leaves: the value with the property's attributes, stored only
    // when it is not the same value already.
    DynValue desc = value;
    desc.flags = e->value.flags & JS_ATTRIBUTE_BITS;
    ArrayBoundsError.failed = false;
    if (!JS_SameValue(&e->value, &desc)) {
        // A real copied over a real: nothing to free or count.
        e->value.bits = desc.bits;
        e->value.kind = desc.kind;
        e->value.flags = desc.flags & ~VALUE_FLAG_OWNED;
    }
    return sp + 2 * kEntry;
}

const VariableListEntry* VM_OwnPropertyEntry(const CVariableList* list, int32_t id, VMFrame* frame) {
    return KW_LOCAL::OwnProperty(list, id, frame);
}

[[gnu::noinline]] void PropertyLookupSite::Fill(const uint8_t* here, uint32_t operand, const CVariableList* properties,
                                                VMFrame* frame) {
    at = here;
    ref = operand;
    list = properties;
    shape = properties->m_Shape;
    entry = KW_LOCAL::OwnProperty(properties, VariableRef{operand}.Id(), frame);
    // The lookup may have declared the name: the tables as they are after it.
    nameChanges = g_VariableNameChanges;
    declared = g_VariablesDeclared;
}

uint8_t* VM_ReadObjectScope(const VMVariable& v, uint8_t* sp, DynValue* entry, VMFrame* frame) {
    using namespace KW_LOCAL;
    const int32_t size = VM_ObjectOperandSize(v.scope);
    if (!VM_StackHolds(frame, sp, size)) return VM_StackUnderflow(sp, frame);
    const DynValue objectValue = TakeValue(sp);
    const DynValue key = TakeValue(sp + kEntry);
    DynValue converted = JS_Unset();
    if (ZUObjectBase* object = ResolveObject(&objectValue, v, frame, &converted)) {
        if (v.scope == VM_SCOPE_PROPERTY) {
            ReadProperty(object, v, frame, entry);
        } else {
            ReadElement(object, &key, entry);
        }
    }
    if (entry->Kind() == VALUE_UNSET || g_JSException.pendingFlag) {
        DynValue_Free(entry);
        DynValue_SetUndefinedRaw(entry);
    }
    DynValue_Free(&converted);
    VM_FreeObjectOperand(v.scope, sp);
    return sp + size;
}

bool VM_StoreObjectScope(const VMVariable& v, uint8_t* objectAt, const DynValue* value, VMFrame* frame) {
    using namespace KW_LOCAL;
    const DynValue objectValue = TakeValue(objectAt);
    const DynValue key = TakeValue(objectAt + kEntry);
    DynValue converted = JS_Unset();
    if (ZUObjectBase* object = ResolveObject(&objectValue, v, frame, &converted)) {
        if (v.scope == VM_SCOPE_PROPERTY) {
            StoreProperty(object, v, frame, value);
        } else {
            DynValue text = JS_Unset();
            if (KeyText(&key, &text, "could not convert array-style access key to a string"))
                JS_PutValue(object, value, TextOf(&text), false);
            DynValue_Free(&text);
        }
    }
    DynValue_Free(&converted);
    VM_FreeObjectOperand(v.scope, objectAt);
    return true;
}

bool VM_ReadEnclosingArgument(const VMVariable& v, VMFrame* frame, DynValue* entry) {
    ZUObjectBase* store = KW_LOCAL::ArgumentStore(v, frame);
    if (!store) return false;
    const int32_t element = v.id & 0xFF;
    if (element < store->m_SlotCount && store->m_pSlots[element].Kind() != VALUE_UNSET) {
        JS_CopyProperty(entry, &store->m_pSlots[element]);
    } else {
        DynValue_Free(entry);
        DynValue_SetUndefinedRaw(entry);
    }
    return true;
}

void VM_StoreEnclosingArgument(const VMVariable& v, const DynValue* value, VMFrame* frame) {
    const int32_t element = v.id & 0xFF;
    ZUObjectBase* store = KW_LOCAL::ArgumentStore(v, frame);
    if (!store) {
        VM_Error(frame, "Unable to find any instance for argument scope '%d / %d'", element, (v.id >> 8) & 0xFF);
        return;
    }
    // An argument keeps its attributes; one past those passed becomes an ordinary element.
    const bool held = element < store->m_SlotCount && store->m_pSlots[element].Kind() != VALUE_UNSET &&
                      store->m_pSlots[element].flags != 0;
    const uint32_t attributes = held ? store->m_pSlots[element].flags & JS_ATTRIBUTE_BITS : JS_ATTRIBUTE_BITS;
    ElementStore_Set(store, element, value, attributes);
}

uint8_t* VM_DeleteObjectScope(const VMVariable& v, bool declare, uint8_t* sp, VMFrame* frame) {
    using namespace KW_LOCAL;
    const int32_t size = VM_ObjectOperandSize(v.scope);
    if (!VM_StackHolds(frame, sp, size)) return VM_StackUnderflow(sp, frame);
    if (declare) {
        VM_FreeObjectOperand(v.scope, sp);
        return sp + size;
    }
    const DynValue objectValue = TakeValue(sp);
    const DynValue key = TakeValue(sp + kEntry);
    DynValue result = JS_BoolValue(false);
    DynValue converted = JS_Unset();
    ZUObjectBase* object = nullptr;
    if (objectValue.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("Cannot find variable to delete");
    } else {
        object = ResolveObject(&objectValue, v, frame, &converted);
    }
    DynValue text = JS_Unset();
    const char* name = nullptr;
    if (object && v.scope == VM_SCOPE_PROPERTY) {
        name = Name(frame, v);
    } else if (object && KeyText(&key, &text, "could not convert array-style access key to a string")) {
        name = TextOf(&text);
    }
    if (name) {
        DynValue method = JS_Unset();
        JS_GetProperty(object, &method, "[[Delete]]");
        if (method.Kind() == VALUE_PTR && method.ptr) reinterpret_cast<JSDeleteRoutine>(method.ptr)(object, &result, name, false);
        DynValue_Free(&method);
    }
    DynValue_Free(&text);
    DynValue_Free(&converted);
    VM_FreeObjectOperand(v.scope, sp);
    sp += size;
    const bool deleted = result.Kind() == VALUE_BOOL && result.real != 0;
    DynValue_Free(&result);
    PushBool(sp, deleted);
    return VM_GrowStack(sp, frame);
}
