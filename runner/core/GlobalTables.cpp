#include "core/GlobalTables.h"

#include <cstring>

#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"

// Made before its start-up object below and destroyed after it.
CHash<CInstance> g_InstanceMap __attribute__((init_priority(110)));
PointerList g_ChangedObjectList;
PointerList g_ResortList;
PointerList g_ReactivatedList;
uint64_t EventPassCounter = 0;

// --- unique pointer lists -------------------------------------------------------------------

void PointerList::Init(int32_t n) {
    Free();
    if (n > 0) items = static_cast<void**>(MEM_ALLOC(sizeof(void*) * static_cast<size_t>(n)));
    capacity = n > 0 ? n : 0;
    count = 0;
}

void PointerList::Free() {
    if (items) MEM_FREE(items);
    items = nullptr;
    capacity = 0;
    count = 0;
}

int32_t PointerList::AddUnique(void* pointer) {
    if (count >= capacity) {
        int32_t grown = capacity > 0 ? capacity * 2 : GLOBAL_POINTER_LIST_START;
        items = static_cast<void**>(MEM_REALLOC(items, sizeof(void*) * static_cast<size_t>(grown)));
        capacity = grown;
    }
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == pointer) return i;
    items[count] = pointer;
    return count++;
}

bool PointerList::Contains(const void* pointer) const {
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == pointer) return true;
    return false;
}

bool PointerList::Remove(const void* pointer) {
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] != pointer) continue;
        std::memmove(static_cast<void*>(items + i), items + i + 1, sizeof(void*) * static_cast<size_t>(count - i - 1));
        --count;
        return true;
    }
    return false;
}

// --- instance map ---------------------------------------------------------------------------

CInstance* InstanceMap_Find(int32_t id) { return id < 0 ? nullptr : g_InstanceMap.Find(id); }

CHashNode<CInstance>* InstanceMap_Insert(int32_t id, CInstance* instance) { return g_InstanceMap.Insert(id, instance); }

bool InstanceMap_Remove(int32_t id, int32_t mode) { return g_InstanceMap.Remove(id, mode); }

bool InstanceMap_Delete(int32_t id) { return g_InstanceMap.Delete(id); }

bool InstanceMap_DeleteInstance(const CInstance* instance) {
    return instance != nullptr && g_InstanceMap.DeleteValue(instance->m_ID, instance);
}

void InstanceMap_Clear(int32_t mode) { g_InstanceMap.Clear(mode); }

CInstance* InstanceMapIterator_SeekBucket(InstanceMapIterator* iterator) { return iterator->SeekBucket(); }

CInstance* InstanceMapIterator_Next(InstanceMapIterator* iterator) { return iterator->Next(); }

InstanceMapIterator InstanceMap_Begin() { return CHash_Begin(&g_InstanceMap); }

void InstanceMap_FreeAll() {
    InstanceMapIterator it = InstanceMap_Begin();
    CInstance* instance = it.Current();
    while (instance) {
        int32_t id = instance->m_ID;
        // Step past the node before it is freed.
        InstanceMapIterator_Next(&it);
        InstanceMap_Remove(id, HASH_DELETE_VALUE);
        instance = it.Current();
    }
    InstanceMap_Clear(HASH_DELETE_VALUE);
}

// --- start and exit -------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

// The execution core's globals, in the order in which the runner sets them up; their
// destructors release them at exit in reverse order.
struct InstanceMapStartup {
    InstanceMapStartup() { g_InstanceMap.Init(INSTANCE_MAP_BUCKETS); }
    ~InstanceMapStartup() {
        g_InstanceMap.Clear(HASH_DELETE_VALUE);
        g_InstanceMap.Free();
    }
};

struct ObjectRegistryStartup {
    ObjectRegistryStartup() { ObjectRegistry_Init(); }
    ~ObjectRegistryStartup() {
        ObjectRegistry_DeleteObjects();
        ObjectRegistry_Free();
    }
};

struct PointerListStartup {
    explicit PointerListStartup(PointerList* list) : m_pList(list) { list->Init(GLOBAL_POINTER_LIST_START); }
    ~PointerListStartup() { m_pList->Free(); }
    PointerList* m_pList;
};

InstanceMapStartup g_InstanceMapStartup __attribute__((init_priority(110)));
ObjectRegistryStartup g_ObjectRegistryStartup __attribute__((init_priority(111)));
PointerListStartup g_ChangedObjectListStartup __attribute__((init_priority(112))){&g_ChangedObjectList};
PointerListStartup g_ResortListStartup __attribute__((init_priority(113))){&g_ResortList};
PointerListStartup g_ReactivatedListStartup __attribute__((init_priority(114))){&g_ReactivatedList};

}  // namespace KW_LOCAL
}  // namespace
