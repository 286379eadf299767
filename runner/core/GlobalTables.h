// The execution core's global tables: the instance map, the unique pointer lists of changed,
// re-sorted and reactivated instances, and the event-pass counter. They are made by static
// initialisers before the runner's entry runs and released at exit in reverse order.
#pragma once
#include <cstdint>
#include "core/CHash.h"

class CInstance;

// A list of distinct, non-null pointers in the order they were added {items, capacity, count},
// with an index beside it that answers where a pointer stands, so that adding, finding and
// taking out a pointer cost the same at any length.
//
// Taking a pointer out leaves a null in its place; the nulls are squeezed out (the others
// keeping their order) once they are half the entries, when the array is full, or when an
// index behind one is asked for. Readers walk items[0 .. count) and step over nulls.
struct PointerList {
    void** items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;    // entries in use, the nulls of those taken out included
    int32_t removed = 0;  // nulls among them
    int32_t firstRemoved = 0;  // the lowest of them, when there are any

    // The index: open addressing with linear probing; an entry is the item's position, and is in
    // use when its generation is the list's (emptying the list starts a new generation).
    struct IndexEntry {
        int32_t item;
        uint32_t generation;
    };
    IndexEntry* index = nullptr;
    int32_t indexSize = 0;  // a power of two, or 0 before the first pointer
    int32_t indexShift = 0;
    uint32_t generation = 1;

    // A list whose pointers keep their own place makes no index: placeOf answers where in the
    // object pointed to its position in items is kept, and the list keeps it up to date as the
    // pointer moves. A kept place counts only while items holds the pointer there, so a place
    // left behind by a clear or a removal answers "absent" of itself. Adding and taking out read
    // the object, so only live objects may be added or taken out; Contains, which may be asked
    // about an object since deleted, searches the array of such a list instead.
    int32_t* (*placeOf)(void* pointer) = nullptr;

    // Doubles the array when full, then answers the pointer's index among the pointers listed,
    // appending it when new. A null pointer is never listed (-1).
    int32_t AddUnique(void* pointer);
    bool Contains(const void* pointer) const;
    // Takes the pointer out (keeping the order of the others); false when absent.
    bool Remove(const void* pointer);
    // The number of pointers listed.
    int32_t Size() const { return count - removed; }
    void Clear();
    // Room for n entries, count 0.
    void Init(int32_t n);
    void Free();

private:
    // The pointer's position in items, or -1.
    int32_t ItemOf(const void* pointer) const;
    // Notes that the pointer now stands at items[item].
    void Place(int32_t item);
    // The index entry of the pointer, or -1.
    int32_t Find(const void* pointer) const;
    uint32_t Home(const void* pointer) const;
    void IndexItem(int32_t item);
    void Unindex(int32_t entry);
    void Reindex(int32_t size);
    // Squeezes the nulls out.
    void Compact();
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
