// The execution core's global tables: the instance map, the unique pointer lists of changed,
// re-sorted and reactivated instances, and the event-pass counter. They are made by static
// initialisers before the runner's entry runs and released at exit in reverse order.
#pragma once
#include <cstdint>
#include "core/CHash.h"

class CInstance;

// A list of distinct pointers {items, capacity, count}.
struct PointerList {
    void** items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    // Doubles the array when full, then answers the pointer's index, appending it when new.
    int32_t AddUnique(void* pointer);
    bool Contains(const void* pointer) const;
    // Takes the pointer out (keeping the order of the others); false when absent.
    bool Remove(const void* pointer);
    void Clear() { count = 0; }
    // Room for n entries, count 0.
    void Init(int32_t n);
    void Free();
};

constexpr int32_t INSTANCE_MAP_BUCKETS = 512;
constexpr int32_t OBJECT_MAP_BUCKETS = 512;
constexpr int32_t GLOBAL_POINTER_LIST_START = 32;

extern CHash<CInstance> g_InstanceMap;
extern PointerList g_ChangedObjectList;
extern PointerList g_ResortList;
extern PointerList g_ReactivatedList;

// Each per-step event pass takes the counter's value and increments it; an instance keeps
// the value it had when the instance was made.
extern uint64_t EventPassCounter;

CInstance* InstanceMap_Find(int32_t id);
CHashNode<CInstance>* InstanceMap_Insert(int32_t id, CInstance* instance);
bool InstanceMap_Remove(int32_t id, int32_t mode);
bool InstanceMap_Delete(int32_t id);
// Takes this instance's own entry out of the map (another instance may share its id).
bool InstanceMap_DeleteInstance(const CInstance* instance);
void InstanceMap_Clear(int32_t mode);
// Deletes every instance left in the map (shutdown) and leaves the map empty.
void InstanceMap_FreeAll();

using InstanceMapIterator = CHashIterator<CInstance>;
// Seeks from the iterator's bucket index to the first non-empty bucket.
CInstance* InstanceMapIterator_SeekBucket(InstanceMapIterator* iterator);
CInstance* InstanceMapIterator_Next(InstanceMapIterator* iterator);
InstanceMapIterator InstanceMap_Begin();
