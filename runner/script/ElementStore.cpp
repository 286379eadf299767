#include "script/ElementStore.h"

#include "core/ObjectBase.h"
#include "core/MemoryManager.h"
#include "script/Exceptions.h"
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

ZUObjectBase* ElementStore_New(int32_t length) {
    ZUObjectBase* store = ZUObjectBase_Alloc(length > 0 ? length : 0, VALUE_UNSET);
    for (int32_t i = 0; i < store->m_SlotCount; ++i) store->m_pSlots[i] = JS_Unset();
    return store;
}

void ElementStore_Reserve(ZUObjectBase* store, int32_t capacity) {
    if (capacity <= store->m_SlotCapacity && (store->m_pSlots || capacity == 0)) return;
    const int32_t old = store->m_pSlots ? store->m_SlotCapacity : 0;
    store->m_pSlots = static_cast<DynValue*>(MEM_REALLOC(store->m_pSlots, sizeof(DynValue) * static_cast<size_t>(capacity)));
    for (int32_t i = old; i < capacity; ++i) store->m_pSlots[i] = JS_Unset();
    store->m_SlotCapacity = capacity;
}

bool ElementStore_Set(ZUObjectBase* store, int64_t index, const DynValue* value, uint32_t attributes) {
    if (!store || index < 0) return false;
    if (index >= ELEMENT_STORE_LIMIT) {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    const auto at = static_cast<int32_t>(index);
    const int32_t capacity = store->m_pSlots ? store->m_SlotCapacity : 0;
    if (at >= capacity) {
        int64_t grown = int64_t{capacity} * 3 / 2;
        if (grown <= at) grown = at + 1;
        if (grown > ELEMENT_STORE_LIMIT) grown = ELEMENT_STORE_LIMIT;
        ElementStore_Reserve(store, static_cast<int32_t>(grown));
    }
    if (at >= store->m_SlotCount) {
        for (int32_t i = store->m_SlotCount; i < at; ++i) DynValue_SetUndefinedRaw(&store->m_pSlots[i]);
        store->m_pSlots[at] = JS_Unset();
        store->m_SlotCount = at + 1;
    }
    DynValue& slot = store->m_pSlots[at];
    // The value may be this very slot's (a[i] = a[i]): copy before freeing.
    DynValue copy = JS_Unset();
    JS_CopyProperty(&copy, value);
    DynValue_Free(&slot);
    slot = copy;
    slot.flags = attributes;
    return true;
}

bool ElementStore_SetLength(ZUObjectBase* store, int64_t length) {
    if (!store || length < 0) return false;
    if (length > ELEMENT_STORE_LIMIT) {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    const auto n = static_cast<int32_t>(length);
    if (n < store->m_SlotCount) {
        for (int32_t i = n; i < store->m_SlotCount; ++i) JS_SetUnset(&store->m_pSlots[i]);
    } else if (n > store->m_SlotCount) {
        ElementStore_Reserve(store, n);
        for (int32_t i = store->m_SlotCount; i < n; ++i) DynValue_SetUndefinedRaw(&store->m_pSlots[i]);
    }
    store->m_SlotCount = n;
    return true;
}
