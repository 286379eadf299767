#include "core/GlobalTables.h"

#include <cstring>
#include <vector>

#include "core/Instance.h"
#include "core/InstanceIds.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"

// Made before its start-up object below and destroyed after it.
CHash<CInstance> g_InstanceMap __attribute__((init_priority(110)));
PointerList g_ChangedObjectList;
PointerList g_ResortList;
PointerList g_ReactivatedList;
InstanceIdTable g_InstanceIds;
uint64_t EventPassCounter = 0;

// --- unique pointer lists -------------------------------------------------------------------

void PointerList::Init(int32_t n) {
    Free();
    if (n > 0) items = static_cast<void**>(MEM_ALLOC(sizeof(void*) * static_cast<size_t>(n)));
    capacity = n > 0 ? n : 0;
}

void PointerList::Free() {
    if (items) MEM_FREE(items);
    if (index) MEM_FREE(index);
    items = nullptr;
    index = nullptr;
    capacity = count = removed = firstRemoved = 0;
    indexSize = indexShift = 0;
    generation = 1;
}

void PointerList::Clear() {
    count = removed = firstRemoved = 0;
    // Every entry of the index becomes unused at once; when the generations wrap, by hand.
    if (++generation == 0) {
        if (index) std::memset(static_cast<void*>(index), 0, sizeof(IndexEntry) * static_cast<size_t>(indexSize));
        generation = 1;
    }
}

uint32_t PointerList::Home(const void* pointer) const {
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> indexShift);
}

int32_t PointerList::Find(const void* pointer) const {
    if (indexSize == 0 || pointer == nullptr) return -1;
    const uint32_t mask = static_cast<uint32_t>(indexSize) - 1;
    for (uint32_t e = Home(pointer);; e = (e + 1) & mask) {
        const IndexEntry& entry = index[e];
        if (entry.generation != generation) return -1;
        if (items[entry.item] == pointer) return static_cast<int32_t>(e);
    }
}

int32_t PointerList::ItemOf(const void* pointer) const {
    if (pointer == nullptr) return -1;
    if (placeOf) {
        const int32_t item = *placeOf(const_cast<void*>(pointer));
        return item >= 0 && item < count && items[item] == pointer ? item : -1;
    }
    const int32_t entry = Find(pointer);
    return entry < 0 ? -1 : index[entry].item;
}

void PointerList::Place(int32_t item) {
    if (placeOf)
        *placeOf(items[item]) = item;
    else
        IndexItem(item);
}

void PointerList::IndexItem(int32_t item) {
    const uint32_t mask = static_cast<uint32_t>(indexSize) - 1;
    uint32_t e = Home(items[item]);
    while (index[e].generation == generation) e = (e + 1) & mask;
    index[e] = IndexEntry{item, generation};
}

// Empties the entry and moves up the entries of its run that would otherwise no longer be
// found from their home.
void PointerList::Unindex(int32_t entry) {
    const uint32_t mask = static_cast<uint32_t>(indexSize) - 1;
    uint32_t hole = static_cast<uint32_t>(entry);
    for (uint32_t e = (hole + 1) & mask; index[e].generation == generation; e = (e + 1) & mask) {
        const uint32_t home = Home(items[index[e].item]);
        // Stays when its home lies cyclically in (hole, e].
        const bool stays = hole <= e ? (hole < home && home <= e) : (hole < home || home <= e);
        if (stays) continue;
        index[hole] = index[e];
        hole = e;
    }
    index[hole].generation = generation - 1;
}

void PointerList::Reindex(int32_t size) {
    if (index) MEM_FREE(index);
    // Cleared: generation 0 is never in use.
    index = static_cast<IndexEntry*>(MEM_ALLOC(sizeof(IndexEntry) * static_cast<size_t>(size)));
    indexSize = size;
    indexShift = 64;
    for (int32_t s = size; s > 1; s >>= 1) --indexShift;
    generation = 1;
    for (int32_t i = 0; i < count; ++i)
        if (items[i]) IndexItem(i);
}

void PointerList::Compact() {
    if (removed == 0) return;
    int32_t to = firstRemoved;
    for (int32_t from = firstRemoved; from < count; ++from) {
        void* p = items[from];
        if (!p) continue;
        if (placeOf)
            *placeOf(p) = to;
        else
            index[Find(p)].item = to;
        items[to++] = p;
    }
    for (int32_t i = to; i < count; ++i) items[i] = nullptr;
    count = to;
    removed = firstRemoved = 0;
}

int32_t PointerList::AddUnique(void* pointer) {
    if (pointer == nullptr) return -1;
    if (count >= capacity) {
        // Room from the nulls when they are many, else (as for a list of no nulls) a doubling.
        if (removed * 4 >= count) Compact();
        if (count >= capacity) {
            int32_t grown = capacity > 0 ? capacity * 2 : GLOBAL_POINTER_LIST_START;
            items = static_cast<void**>(MEM_REALLOC(items, sizeof(void*) * static_cast<size_t>(grown)));
            capacity = grown;
        }
    }
    const int32_t found = ItemOf(pointer);
    if (found >= 0) {
        if (removed > 0 && found > firstRemoved) {
            Compact();
            return ItemOf(pointer);
        }
        return found;
    }
    // At most half the index in use keeps the runs short.
    if (!placeOf && (Size() + 1) * 2 > indexSize) Reindex(indexSize > 0 ? indexSize * 2 : 64);
    items[count] = pointer;
    Place(count);
    ++count;
    return Size() - 1;
}

bool PointerList::Contains(const void* pointer) const {
    if (!placeOf) return ItemOf(pointer) >= 0;
    // The pointer asked about may be gone, so nothing of it is read: the list is searched.
    if (pointer == nullptr) return false;
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == pointer) return true;
    return false;
}

bool PointerList::Remove(const void* pointer) {
    int32_t item;
    if (placeOf) {
        item = ItemOf(pointer);
        if (item < 0) return false;
    } else {
        const int32_t found = Find(pointer);
        if (found < 0) return false;
        item = index[found].item;
        Unindex(found);
    }
    items[item] = nullptr;
    if (removed == 0 || item < firstRemoved) firstRemoved = item;
    ++removed;
    // Nulls at the end are simply dropped.
    while (count > 0 && items[count - 1] == nullptr) {
        --count;
        --removed;
    }
    if (removed == 0) {
        firstRemoved = 0;
    } else if (removed * 2 > count) {
        Compact();
    }
    return true;
}

// --- instance map ---------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

using InstanceNode = CHashNode<CInstance>;

// Beside the instance map's fixed chains, which give every walk of the map its order: for each
// id in the map, the first node of the id in its chain (the one a lookup answers) and how many
// nodes the id has, open-addressed and doubling as the instances grow, so that finding, adding
// and taking out an id cost the same however many instances the chains hold. Where its slots
// are is published in g_InstanceIds whenever they move, for the lookups inline elsewhere.
class IdIndex {
public:
    using Entry = InstanceIdSlot;

    Entry* Find(int32_t id) {
        if (m_Slots.empty()) return nullptr;
        for (size_t i = Home(id);; i = Next(i)) {
            Entry& e = m_Slots[i];
            if (!e.node) return nullptr;
            if (e.id == id) return &e;
        }
    }
    // The node was appended at the tail of its chain: it is first of its id only when the id is new.
    void Add(int32_t id, InstanceNode* node) {
        if (Entry* e = Find(id)) {
            ++e->count;
            return;
        }
        if ((m_Used + 1) * 2 > m_Slots.size()) Grow();
        ++m_Used;
        Place({node, id, 1});
    }
    // The entry's first node is leaving: the next node of the id along its chain takes its place.
    void Advance(Entry* e) {
        if (e->count == 1) {
            Erase(e);
            return;
        }
        InstanceNode* n = e->node->next;
        while (n->key != e->id) n = n->next;
        e->node = n;
        --e->count;
    }
    void Clear() {
        for (Entry& e : m_Slots) e.node = nullptr;
        m_Used = 0;
    }

private:
    size_t Home(int32_t id) const { return InstanceIdHome(id, m_Shift); }
    size_t Next(size_t i) const { return (i + 1) & (m_Slots.size() - 1); }
    void Place(const Entry& entry) {
        size_t i = Home(entry.id);
        while (m_Slots[i].node) i = Next(i);
        m_Slots[i] = entry;
    }
    void Grow() {
        std::vector<Entry> old(m_Slots.empty() ? 1024 : m_Slots.size() * 2, Entry{nullptr, 0, 0});
        old.swap(m_Slots);
        m_Shift = 64;
        for (size_t n = m_Slots.size(); n > 1; n >>= 1) --m_Shift;
        for (const Entry& e : old)
            if (e.node) Place(e);
        g_InstanceIds = {m_Slots.data(), m_Slots.size() - 1, m_Shift};
    }
    // Takes the entry out and moves back each entry after it in its run that may stand earlier,
    // so that a probe still stops only at a free slot.
    void Erase(Entry* e) {
        size_t hole = static_cast<size_t>(e - m_Slots.data());
        for (size_t i = Next(hole); m_Slots[i].node; i = Next(i)) {
            const size_t home = Home(m_Slots[i].id);
            // Whether home lies cyclically in (hole, i]: then the entry stays.
            const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (stays) continue;
            m_Slots[hole] = m_Slots[i];
            hole = i;
        }
        m_Slots[hole].node = nullptr;
        --m_Used;
    }

    std::vector<Entry> m_Slots;
    size_t m_Used = 0;
    int m_Shift = 64;
};

IdIndex& Ids() {
    static IdIndex* ids = new IdIndex;  // outlives every instance deleted at exit
    return *ids;
}

// Takes the node of the id out of the map and the index (its value disposed of by mode).
void RemoveIdNode(IdIndex::Entry* e, InstanceNode* node, int32_t mode) {
    if (node == e->node)
        Ids().Advance(e);
    else
        --e->count;
    g_InstanceMap.RemoveNode(node, mode);
}

}  // namespace KW_LOCAL
}  // namespace

CInstance* InstanceMap_Find(int32_t id) { return InstanceMap_FindQuick(id); }

CHashNode<CInstance>* InstanceMap_Insert(int32_t id, CInstance* instance) {
    CHashNode<CInstance>* node = g_InstanceMap.Insert(id, instance);
    KW_LOCAL::Ids().Add(id, node);
    return node;
}

bool InstanceMap_Remove(int32_t id, int32_t mode) {
    KW_LOCAL::IdIndex::Entry* e = KW_LOCAL::Ids().Find(id);
    if (!e) return false;
    KW_LOCAL::RemoveIdNode(e, e->node, mode);
    return true;
}

bool InstanceMap_Delete(int32_t id) { return InstanceMap_Remove(id, HASH_KEEP_VALUE); }

bool InstanceMap_DeleteInstance(const CInstance* instance) {
    if (!instance) return false;
    const int32_t id = instance->m_ID;
    KW_LOCAL::IdIndex::Entry* e = KW_LOCAL::Ids().Find(id);
    if (!e) return false;
    // Mostly the first node of its id; another instance made with the same id comes later.
    for (KW_LOCAL::InstanceNode* n = e->node; n; n = n->next) {
        if (n->key == id && n->value == instance) {
            KW_LOCAL::RemoveIdNode(e, n, HASH_KEEP_VALUE);
            return true;
        }
    }
    return false;
}

void InstanceMap_Clear(int32_t mode) {
    KW_LOCAL::Ids().Clear();
    g_InstanceMap.Clear(mode);
}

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
        InstanceMap_Clear(HASH_DELETE_VALUE);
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

// The re-sort list holds instances only, each keeping its own place in it.
int32_t* ResortPlace(void* pointer) { return &static_cast<CInstance*>(pointer)->m_ResortPlace; }

struct PointerListStartup {
    explicit PointerListStartup(PointerList* list, int32_t* (*placeOf)(void*) = nullptr) : m_pList(list) {
        list->Init(GLOBAL_POINTER_LIST_START);
        list->placeOf = placeOf;
    }
    ~PointerListStartup() { m_pList->Free(); }
    PointerList* m_pList;
};

InstanceMapStartup g_InstanceMapStartup __attribute__((init_priority(110)));
ObjectRegistryStartup g_ObjectRegistryStartup __attribute__((init_priority(111)));
PointerListStartup g_ChangedObjectListStartup __attribute__((init_priority(112))){&g_ChangedObjectList};
PointerListStartup g_ResortListStartup __attribute__((init_priority(113))){&g_ResortList, ResortPlace};
PointerListStartup g_ReactivatedListStartup __attribute__((init_priority(114))){&g_ReactivatedList};

}  // namespace KW_LOCAL
}  // namespace
