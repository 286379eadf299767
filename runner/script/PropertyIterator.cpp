/*
 * Yields an object's property names one at a time, for for-in loops and other listings.
 * PropertyIterator_Step is a state machine that returns raw pairs and moves to the next stage when
 * one runs dry. PropertyIterator_Next filters those pairs and, once its own object is exhausted,
 * hands over to a chained iterator on the prototype, which does the same in turn. The two
 * built-ins at the end drive and delete an iterator kept in a script value, as
 * PropertyIterator_NewForIn makes it.
 */
#include "script/PropertyIterator.h"

#include <cstdio>
#include <cstring>

#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "script/ElementStore.h"
#include "script/PropertyAccess.h"
#include "script/ScriptObject.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t FIRST_NAMED_SLOT = 2;

// Only the opening brackets are tested, and a name that is just "[[" does not count as internal.
bool IsInternalName(const char* name) { return std::strlen(name) > 2 && name[0] == '[' && name[1] == '['; }

void TakeNames(PropertyIterator* it) {
    it->names.clear();
    if (!it->object->m_pProperties) return;
    for (BucketIterator b = BucketIterator_Begin(it->object->m_pProperties); b.current; BucketIterator_Next(&b)) {
        const char* key = b.current->key.Kind() == VALUE_STRING ? DynValue_GetText(&b.current->key) : nullptr;
        if (key) it->names.emplace_back(key);
    }
}

void EnterPropertyList(PropertyIterator* it) {
    it->stage = PropertyIterator::PROPERTY_LIST;
    it->index = 0;
    TakeNames(it);
}

// Prototype chains longer than this are taken as cycles.
constexpr int32_t kMaxChainDepth = 100000;

// The nearest object along the chain from `from` that holds the name itself is `holder`: the
// name is that object's to yield. (Comparing what the two lookups find instead would yield a
// name twice when an object and its prototype hold equal values under it, and would run
// getters.)
bool NearestHolderIs(ZUObjectBase* from, ZUObjectBase* holder, const char* name) {
    ZUObjectBase* o = from;
    for (int32_t depth = 0; o && depth < kMaxChainDepth; ++depth, o = JS_PrototypeOf(o)) {
        // With an object {a: 1} whose prototype holds a and b, the prototype's a is refused
        // because the object holds it, while b reaches holder and is accepted. Attributes are not
        // looked at, so a non-enumerable property hides an inherited one too.
        if (o == holder) return true;
        DynValue own = JS_Unset();
        JS_GetOwnPropertyStored(o, &own, name);
        const bool holds = own.Kind() != VALUE_UNSET;
        DynValue_Free(&own);
        if (holds) return false;
    }
    return false;
}

const char* const kStackMessage =
    "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";

}  // namespace KW_LOCAL
}  // namespace

PropertyIterator::~PropertyIterator() { delete chained; }

void PropertyIterator_Init(PropertyIterator* it, ZUObjectBase* object, uint32_t attributeMask) {
    it->object = object;
    it->stage = PropertyIterator::SLOTS;
    it->index = KW_LOCAL::FIRST_NAMED_SLOT;
    it->attributeMask = attributeMask;
    it->walkPrototypes = false;
    it->internalNames = false;
    it->shadowObject = nullptr;
    delete it->chained;
    it->chained = nullptr;
    it->names.clear();
    // An object without slots starts at the property list; its element stage is skipped, as it is
    // in PropertyIterator_Step for fewer than two slots.
    if (!object->m_pSlots || object->m_SlotCount == 0) KW_LOCAL::EnterPropertyList(it);
}

bool PropertyIterator_Step(PropertyIterator* it, DynValue* name, DynValue* value) {
    ZUObjectBase* o = it->object;
    for (;;) {
        switch (it->stage) {
        case PropertyIterator::SLOTS:
            if (it->index < o->m_SlotCount) {
                const int32_t slot = it->index++;
                const char* text = Code_Variable_GetName(
                    nullptr, !g_ObjectModelEnabled && o == g_pGlobalObject ? VARIABLE_SCOPE_GLOBAL : VARIABLE_SCOPE_INSTANCE,
                    slot + VARIABLE_ID_BASE);
                DynValue_InitString(name, text ? text : "");
                *value = JS_Unset();
                JS_CopyProperty(value, &o->m_pSlots[slot]);
                return true;
            }
            if (o->m_SlotCount < 2) {
                KW_LOCAL::EnterPropertyList(it);
            } else {
                it->stage = PropertyIterator::ELEMENTS;
                it->index = 0;
            }
            // Leaves the switch only; the loop then runs the new stage.
            break;
        case PropertyIterator::ELEMENTS: {
            // The store is looked up on each call, so the index is checked against its present
            // size even if the script changed it between two names.
            ZUObjectBase* store = ElementStore_Of(o);
            if (store && it->index < store->m_SlotCount) {
                char text[64];
                std::snprintf(text, sizeof text, "%d", it->index);
                DynValue_InitString(name, text);
                *value = JS_Unset();
                JS_CopyProperty(value, &store->m_pSlots[it->index++]);
                return true;
            }
            KW_LOCAL::EnterPropertyList(it);
            break;
        }
        case PropertyIterator::PROPERTY_LIST:
            while (it->index < static_cast<int32_t>(it->names.size())) {
                const std::string& key = it->names[static_cast<size_t>(it->index++)];
                // The snapshot holds names only, so the value yielded is the one the property has
                // now.
                VariableListEntry* e = o->m_pProperties ? o->m_pProperties->FindByName(key.c_str()) : nullptr;
                if (!e) continue;  // deleted during the walk
                DynValue_InitString(name, key.c_str());
                *value = JS_Unset();
                JS_CopyProperty(value, &e->value);
                return true;
            }
            it->stage = PropertyIterator::FINISHED;
            it->names.clear();
            break;
        default:
            return false;
        }
    }
}

bool PropertyIterator_Next(PropertyIterator* it, DynValue* name) {
    while (it->stage != PropertyIterator::FINISHED) {
        DynValue candidate;
        DynValue value;
        if (!PropertyIterator_Step(it, &candidate, &value)) break;
        const char* text = DynValue_GetText(&candidate);
        if (!text) text = "";
        // Unset values, such as an element slot holding nothing, are passed over. One shared bit
        // is enough to pass the mask.
        bool accept = value.Kind() != VALUE_UNSET && (it->internalNames || !KW_LOCAL::IsInternalName(text)) &&
                      (it->attributeMask == 0 || (value.flags & it->attributeMask) != 0);
        if (accept && it->shadowObject) accept = KW_LOCAL::NearestHolderIs(it->shadowObject, it->object, text);
        DynValue_Free(&value);
        if (accept) {
            // candidate's reference moves to name and must not be freed here; name is released
            // first, so it has to hold a valid value on entry.
            DynValue_Free(name);
            *name = candidate;
            return true;
        }
        DynValue_Free(&candidate);
    }
    if (!it->walkPrototypes) return false;
    if (!it->chained) {
        ZUObjectBase* prototype = JS_PrototypeOf(it->object);
        if (!prototype) return false;
        it->chained = new PropertyIterator;
        // Init clears walkPrototypes and shadowObject, so both are set after it.
        PropertyIterator_Init(it->chained, prototype, it->attributeMask);
        it->chained->walkPrototypes = true;
        // Each level gets the object where the walk began, not its direct predecessor: for a, b, c
        // along the chain, the iterator over c tests names from a, so that a property of a or b
        // hides the same name in c.
        it->chained->shadowObject = it->shadowObject ? it->shadowObject : it->object;
    }
    if (PropertyIterator_Next(it->chained, name)) return true;
    delete it->chained;
    it->chained = nullptr;
    it->walkPrototypes = false;  // exhausted: later calls answer false at once
    return false;
}

// The iterator stores a bare pointer to object and takes no reference, so the object has to stay
// alive during the walk.
void PropertyIterator_NewForIn(DynValue* out, ZUObjectBase* object) {
    auto* it = new PropertyIterator;
    PropertyIterator_Init(it, object, PROP_ENUMERABLE);
    it->walkPrototypes = true;
    DynValue_Free(out);
    out->bits = 0;
    out->ptr = it;
    out->flags = 0;
    out->kind = VALUE_ITERATOR;
}

void JS_ForInIteratorGetNext(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    if (!args || argc < 1 || args[0].Kind() != VALUE_ITERATOR || !args[0].ptr) {
        Runtime_Error("%s", KW_LOCAL::kStackMessage);
        return;
    }
    DynValue name = JS_Unset();
    if (PropertyIterator_Next(static_cast<PropertyIterator*>(args[0].ptr), &name)) {
        DynValue_Free(result);
        *result = name;
        return;
    }
    DynValue_Free(result);
    // Names are string values, so undefined cannot be mistaken for one.
    DynValue_SetUndefinedRaw(result);
}

void JS_ForInIteratorDelete(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    if (!args || argc < 1 || args[0].Kind() == VALUE_UNDEFINED) return;
    if (args[0].Kind() != VALUE_ITERATOR) {
        Runtime_Error("%s", KW_LOCAL::kStackMessage);
        return;
    }
    delete static_cast<PropertyIterator*>(args[0].ptr);
    // The argument becomes undefined, which the first test ignores, so deleting a second time does
    // nothing.
    DynValue_SetUndefinedRaw(&args[0]);
}
