#include "script/ElementStore.h"

#include "core/ObjectBase.h"
#include "script/ScriptObject.h"

ZUObjectBase* ElementStore_Of(ZUObjectBase* object) {
    if (!object || !object->m_pSlots || object->m_SlotCount <= ELEMENT_STORE_SLOT) return nullptr;
    return JS_ObjectOf(&object->m_pSlots[ELEMENT_STORE_SLOT]);
}

bool ElementStore_MakeUndefined(ZUObjectBase* store, const char* decimalIndex) {
    if (!store || !store->m_pSlots) return false;
    int64_t index = 0;
    for (const char* p = decimalIndex; *p; ++p) {
        index = index * 10 + (*p - '0');
        if (index >= store->m_SlotCount) return false;
    }
    DynValue& element = store->m_pSlots[index];
    DynValue_Free(&element);
    DynValue_SetUndefinedRaw(&element);
    return true;
}
