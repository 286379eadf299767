// The global object's variables and the object model's scope chain.
#include <cstring>
#include "core/Builtins.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"

// Reads and writes variables that belong to the global object or to the scopes the object model
// has open. A scope lookup goes from the innermost scope outwards and takes the first one that
// holds the variable, in a set slot or in its property list. Reads that find nothing fall back to
// a built-in function of that name, wrapped as an object. Stores update the variable where it was
// found, or create it in the innermost scope. Values with a getter and setter are passed to the
// hooks instead of being read or overwritten.
ScopeChainHooks g_ScopeChainHooks;

namespace {
namespace KW_LOCAL {

bool HasSlot(const ZUObjectBase* object, int32_t slot) {
    return object && object->m_pSlots && slot >= 0 && slot < object->m_SlotCount;
}

// An accessor holder stands in a variable's place but is not its value; the scope functions test
// for it before touching what they found.
bool IsAccessorHolder(const DynValue* v) {
    return v->Kind() == VALUE_OBJECT && v->obj && v->obj->m_ObjectKind == OBJECT_KIND_ACCESSOR;
}

// The function value of a built-in: an object carrying its handler as "[[Call_Cpp]]".
bool MakeBuiltinFunctionValue(const char* name, DynValue* result) {
    int index = -1;
    if (!name || !Code_Function_Find(name, &index)) return false;
    ZUObjectBase* object = nullptr;
    // The object model's own maker takes precedence. Without it a bare object is built that
    // carries just the handler.
    if (g_ScopeChainHooks.makeBuiltinFunction) {
        object = g_ScopeChainHooks.makeBuiltinFunction(index);
    } else if (BuiltinFunctionEntry* entry = Function_GetEntry(index)) {
        object = ZUObjectBase_Alloc(0, VALUE_UNSET);
        object->AddInternalMethod("[[Call_Cpp]]", reinterpret_cast<void*>(entry->handler), 0);
    }
    if (!object) return false;
    // The old result is released only once an object exists, so a failed lookup leaves the
    // caller's value as it was.
    DynValue_Free(result);
    result->obj = object;
    result->flags = 0;
    result->kind = VALUE_OBJECT;
    return true;
}

const char* GlobalName(int32_t id) { return Code_Variable_NameOf(nullptr, VARIABLE_SCOPE_GLOBAL, id); }
const char* ScopeName(int32_t id) { return Code_Variable_NameOf(nullptr, VARIABLE_SCOPE_INSTANCE, id); }

// Both hooks must be present, since a count is of no use without a way to fetch the scopes.
// Otherwise the chain counts as empty.
int32_t ScopeCount() { return g_ScopeChainHooks.count && g_ScopeChainHooks.scope ? g_ScopeChainHooks.count() : 0; }

// The variable's value in one scope: its set slot, or its entry in the property list.
DynValue* FindInScope(ZUObjectBase* scope, int32_t id, VariableListEntry** entryOut) {
    *entryOut = nullptr;
    if (!scope) return nullptr;
    const int32_t slot = id - VARIABLE_ID_BASE;
    // An unset slot does not hide anything: the search goes on to the property list and then to
    // the outer scopes.
    if (HasSlot(scope, slot) && scope->m_pSlots[slot].Kind() != VALUE_UNSET) return &scope->m_pSlots[slot];
    if (scope->m_pProperties) {
        // The name is tried before the id, so an entry stored under the name wins when both exist.
        if (VariableListEntry* e = scope->m_pProperties->FindByName(ScopeName(id))) {
            *entryOut = e;
            return &e->value;
        }
        if (VariableListEntry* e = scope->m_pProperties->FindById(id)) {
            *entryOut = e;
            return &e->value;
        }
    }
    return nullptr;
}

// The variable in the innermost scope of the chain that holds it, with that scope and its list
// entry (null for a slot); null when no scope does.
DynValue* FindInChain(int32_t id, ZUObjectBase** scopeOut, VariableListEntry** entryOut) {
    // With an empty chain the loop does not run and neither output is meaningful. Callers may use
    // the scope and the entry only when the result is not null.
    const int32_t n = ScopeCount();
    for (int32_t depth = 0; depth < n; ++depth) {
        ZUObjectBase* scope = g_ScopeChainHooks.scope(depth);
        if (DynValue* found = FindInScope(scope, id, entryOut)) {
            *scopeOut = scope;
            return found;
        }
    }
    return nullptr;
}

bool ReadIntoResult(DynValue* result, DynValue* source, int32_t arrayIndex) {
    return DynValue_ReadElement(result, source, arrayIndex);
}

}  // namespace KW_LOCAL
}  // namespace

// --- the global object -----------------------------------------------------------------------

bool Global_GetVariable(int32_t id, int32_t arrayIndex, DynValue* result) {
    using namespace KW_LOCAL;
    ZUObjectBase* global = g_pGlobalObject;
    if (!global) return false;
    const int32_t slot = id - VARIABLE_ID_BASE;
    // Without a slot array the list is the only store, searched by id, and its answer is final: no
    // built-in function is tried.
    if (!global->m_pSlots) return global->m_pProperties->GetById(id, arrayIndex, result);
    // A slot still unset counts as absent, so a name never assigned can still resolve to a list
    // entry or a built-in function.
    if (HasSlot(global, slot) && global->m_pSlots[slot].Kind() != VALUE_UNSET) {
        ReadIntoResult(result, &global->m_pSlots[slot], arrayIndex);
        // The variable exists, so the answer is true whatever reading the element reported.
        return true;
    }
    const char* name = GlobalName(id);
    if (VariableListEntry* e = global->m_pProperties->FindByName(name)) {
        ReadIntoResult(result, &e->value, arrayIndex);
        return true;
    }
    return MakeBuiltinFunctionValue(name, result);
}

void Global_SetVariable(int32_t id, int32_t arrayIndex, const DynValue* value) {
    ZUObjectBase* global = g_pGlobalObject;
    if (!global) return;
    const int32_t slot = id - VARIABLE_ID_BASE;
    if (!global->m_pSlots) {
        global->m_pProperties->SetById(id, arrayIndex, value);
        return;
    }
    if (KW_LOCAL::HasSlot(global, slot)) {
        // Keeps the attributes the slot already has; a first store into an unset slot makes it
        // enumerable, configurable and writable.
        Variable_WriteKeepingAttributes(&global->m_pSlots[slot], arrayIndex, value);
    } else {
        // An id beyond the slot array is kept in the variable list rather than written past it.
        global->m_pProperties->SetById(id, arrayIndex, value);
    }
}

// --- the scope chain -------------------------------------------------------------------------

bool ScopeChain_GetVariable(int32_t id, int32_t arrayIndex, DynValue* result) {
    using namespace KW_LOCAL;
    ZUObjectBase* scope;
    VariableListEntry* entry;
    DynValue* found = FindInChain(id, &scope, &entry);
    // Also the route taken when no scopes are open, so built-in functions can be found with an
    // empty chain.
    if (!found) return MakeBuiltinFunctionValue(ScopeName(id), result);
    if (IsAccessorHolder(found)) {
        if (g_ScopeChainHooks.callGetter) {
            // The result is released and set to undefined before the call, so it holds a valid
            // value even if the getter writes nothing.
            DynValue_Free(result);
            DynValue_SetUndefinedRaw(result);
            g_ScopeChainHooks.callGetter(found->obj, scope, result);
        }
        return true;
    }
    ReadIntoResult(result, found, arrayIndex);
    return true;
}

void ScopeChain_SetVariable(int32_t id, int32_t arrayIndex, const DynValue* value) {
    using namespace KW_LOCAL;
    // With no scope there is nowhere to store, and the value is dropped. This also guards the
    // fetch of scope 0 further down.
    if (ScopeCount() <= 0) return;
    ZUObjectBase* scope;
    VariableListEntry* entry;
    if (DynValue* found = FindInChain(id, &scope, &entry)) {
        if (IsAccessorHolder(found)) {
            if (g_ScopeChainHooks.callSetter) g_ScopeChainHooks.callSetter(found->obj, scope, value);
            // The store ends here even without a setter hook, so the accessor holder is not
            // replaced by the plain value.
            return;
        }
        Variable_WriteKeepingAttributes(found, arrayIndex, value);
        return;
    }
    // No scope holds the variable, so it is created in the innermost one, in its slot if the id
    // has one there, otherwise as a named property.
    ZUObjectBase* innermost = g_ScopeChainHooks.scope(0);
    if (!innermost) return;
    const int32_t slot = id - VARIABLE_ID_BASE;
    if (HasSlot(innermost, slot)) {
        Variable_WriteKeepingAttributes(&innermost->m_pSlots[slot], arrayIndex, value);
        return;
    }
    DynValue* property = innermost->FindProperty(ScopeName(id));
    // A real 0.0 with none of the three attributes is taken as a property FindProperty has just
    // made.
    const bool fresh = property->Kind() == VALUE_REAL && property->real == 0.0 && (property->flags & (PROP_ENUMERABLE | PROP_CONFIGURABLE | PROP_WRITABLE)) == 0;
    // Marked unset so that the write below grants all three attributes. Kept as a real, it would
    // stay without them, and ScopeChain_DeleteVariable would refuse to remove it.
    if (fresh) property->kind = VALUE_UNSET;
    Variable_WriteKeepingAttributes(property, arrayIndex, value);
}

bool ScopeChain_DeleteVariable(int32_t id, int32_t arrayIndex) {
    ZUObjectBase* scope;
    VariableListEntry* entry;
    DynValue* found = KW_LOCAL::FindInChain(id, &scope, &entry);
    // Deleting a variable that no scope holds counts as success; false is kept for one that is not
    // configurable.
    if (!found) return true;
    if (!(found->flags & PROP_CONFIGURABLE)) return false;
    if (entry) {
        scope->m_pProperties->Remove(entry);
    } else {
        // A slot cannot be taken out of the array without shifting the ids of those after it. It
        // is emptied to unset instead, which FindInScope treats as absent.
        DynValue_Free(found);
        found->bits = 0;
        found->flags = 0;
        found->kind = VALUE_UNSET;
    }
    return true;
}
