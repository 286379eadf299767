/*
 * Keeps script variables as records chained in hash buckets, and recycles those records through
 * one global pool. A record is made for an id, a name or any key, then linked by Insert into the
 * bucket its hash selects; the lookups must derive the same hash to reach it. Removing or clearing
 * unlinks records and hands them to VariableListEntry_Release, which frees their contents and
 * pools them for the next list. Insert, Remove and ReleaseAll each give the list a new shape
 * number, which ends the validity of kept lookups.
 */
#include "core/VariableList.h"

#include <cstring>

#include "core/CRC32.h"
#include "core/Console.h"
#include "core/MemoryManager.h"

VariableListEntry* g_VariableEntryPool = nullptr;
bool g_UnsetVariableReadFails = false;

namespace {
namespace KW_LOCAL {

int32_t g_EntryPoolSize = 0;
VariableNameTable g_NameTable;

VariableListEntry* TakeRecord(VariableListEntry** pool) {
    VariableListEntry* e;
    if (pool && *pool) {
        // A record from the pool or from the allocator gets the same full reset below, so callers
        // need to set only the key and hash. The value starts as the real 0.
        e = *pool;
        *pool = e->poolNext;
        // The counter covers the global pool only; a caller's own pool is not counted.
        if (pool == &g_VariableEntryPool) --g_EntryPoolSize;
    } else {
        e = static_cast<VariableListEntry*>(MEM_ALLOC(sizeof(VariableListEntry)));
    }
    e->next = nullptr;
    e->poolNext = nullptr;
    DynValue_SetUndefinedRaw(&e->key);
    e->value = DynValue_Real(0.0);
    e->hash = 0;
    return e;
}

void MakeIdKey(DynValue* key, int32_t id) {
    // Clears the whole word first, since the id fills only part of it.
    key->bits = 0;
    key->i32 = id;
    key->flags = 0;
    key->kind = VALUE_INT32;
}

bool IsIdKey(const VariableListEntry* e, int32_t id) {
    return e->key.Kind() == VALUE_INT32 && e->key.i32 == id;
}

// Copy of a value by the copy rules, into a record that holds nothing yet.
void CopyInto(DynValue* dest, const DynValue* src) {
    DynValue_SetUndefinedRaw(dest);
    DynValue_Assign(dest, src);
}

}  // namespace KW_LOCAL
}  // namespace

// --- entries ------------------------------------------------------------------------------

void VariableListEntry::InitKeyValue(const DynValue* keyValue, const DynValue* valueToCopy) {
    // CopyInto overwrites without freeing, so a record that already owns a key or value must be
    // released before this call.
    KW_LOCAL::CopyInto(&key, keyValue);
    KW_LOCAL::CopyInto(&value, valueToCopy);
    hash = static_cast<uint32_t>(DynValue_Hash(&key));
}

VariableListEntry* VariableListEntry_New(VariableListEntry** pool, int32_t id) {
    VariableListEntry* e = KW_LOCAL::TakeRecord(pool);
    KW_LOCAL::MakeIdKey(&e->key, id);
    // FindById picks the bucket from the id itself, so the hash must be the id: id 130 goes to
    // bucket 130 & 63 = 2.
    e->hash = static_cast<uint32_t>(id);
    return e;
}

VariableListEntry* VariableListEntry_NewNamed(VariableListEntry** pool, const char* name) {
    VariableListEntry* e = KW_LOCAL::TakeRecord(pool);
    DynValue_InitString(&e->key, name ? name : "");
    // The hash must be the CRC32 of the text, because FindByName compares it before the text. A
    // null name is stored as the empty string.
    e->hash = CRC32_String(name ? name : "");
    return e;
}

VariableListEntry* VariableListEntry_NewKeyed(VariableListEntry** pool, const DynValue* key) {
    VariableListEntry* e = KW_LOCAL::TakeRecord(pool);
    KW_LOCAL::CopyInto(&e->key, key);
    e->hash = static_cast<uint32_t>(DynValue_Hash(&e->key));
    return e;
}

VariableListEntry* VariableListEntry_NewCopy(VariableListEntry** pool, const VariableListEntry* source) {
    using namespace KW_LOCAL;
    VariableListEntry* e = TakeRecord(pool);
    CopyInto(&e->key, &source->key);
    CopyInto(&e->value, &source->value);
    // The key is equal, so its hash is reused and the copy falls in the same bucket number as its
    // source.
    e->hash = source->hash;
    return e;
}

// The entry must be unlinked from its list first: its next link is cleared here, which would cut
// the rest of a bucket off. The record goes to the global pool, whichever pool it was taken from.
void VariableListEntry_Release(VariableListEntry* entry) {
    if (!entry) return;
    DynValue_Free(&entry->key);
    DynValue_SetUndefinedRaw(&entry->key);
    DynValue_Free(&entry->value);
    DynValue_SetUndefinedRaw(&entry->value);
    entry->next = nullptr;
    entry->poolNext = g_VariableEntryPool;
    g_VariableEntryPool = entry;
    ++KW_LOCAL::g_EntryPoolSize;
}

// Frees only records that are waiting in the pool; entries still linked in a list are not touched.
void VariableListEntry_FreePool() {
    while (g_VariableEntryPool) {
        VariableListEntry* e = g_VariableEntryPool;
        g_VariableEntryPool = e->poolNext;
        MEM_FREE(e);
    }
    KW_LOCAL::g_EntryPoolSize = 0;
}

int32_t VariableListEntry_PoolSize() { return KW_LOCAL::g_EntryPoolSize; }

// --- the list -------------------------------------------------------------------------------

uint64_t g_VariableListShapes = 0;

CVariableList::CVariableList() : m_Count(0) {
    for (auto& head : m_Buckets) head = nullptr;
    // Shapes count from 1, so the 0 of a fresh VariableListLookup matches no list.
    NewShape();
}

CVariableList::~CVariableList() { Clear(); }

// Takes the entry over and puts it at the head of its bucket. There is no check for an equal key,
// so a newer duplicate hides the older one until it is removed.
void CVariableList::Insert(VariableListEntry* entry) {
    VariableListEntry*& head = m_Buckets[entry->hash & VARIABLE_LIST_MASK];
    entry->next = head;
    head = entry;
    ++m_Count;
    // Needed for additions too: a kept lookup may hold null for the very name that now exists.
    NewShape();
}

VariableListEntry* CVariableList::FindByName(const char* name) const {
    return name ? FindByName(name, CRC32_String(name)) : nullptr;
}

VariableListEntry* CVariableList::FindByName(const char* name, uint32_t h) const {
    if (!name) return nullptr;
    for (VariableListEntry* e = m_Buckets[h & VARIABLE_LIST_MASK]; e; e = e->next) {
        // The cheap hash test comes first; the text is still compared, since different names can
        // share a CRC32.
        if (e->hash != h || e->key.Kind() != VALUE_STRING || !e->key.str || !e->key.str->text) continue;
        if (std::strcmp(e->key.str->text, name) == 0) return e;
    }
    return nullptr;
}

// Only entries keyed by a variable id match: the first word of a name key is half a pointer
// and must never pass for an id.
VariableListEntry* CVariableList::FindById(int32_t id) const {
    for (VariableListEntry* e = m_Buckets[static_cast<uint32_t>(id) & VARIABLE_LIST_MASK]; e; e = e->next)
        if (KW_LOCAL::IsIdKey(e, id)) return e;
    return nullptr;
}

bool CVariableList::HasId(int32_t id) const { return FindById(id) != nullptr; }

VariableListEntry* CVariableList::FindByKey(const DynValue* key) const {
    // Matches entries whose stored hash was made by DynValue_Hash, as VariableListEntry_NewKeyed
    // and InitKeyValue do.
    uint32_t h = static_cast<uint32_t>(DynValue_Hash(key));
    for (VariableListEntry* e = m_Buckets[h & VARIABLE_LIST_MASK]; e; e = e->next)
        if (e->hash == h && DynValue_Equals(&e->key, key)) return e;
    return nullptr;
}

bool CVariableList::GetById(int32_t id, int32_t arrayIndex, DynValue* out) const {
    // Clears the failure state left by an earlier access, so that what it holds afterwards belongs
    // to this read. For an absent variable the array index plays no part.
    ArrayBoundsError.failed = false;
    VariableListEntry* e = FindById(id);
    if (e) return DynValue_ReadElement(out, &e->value, arrayIndex);
    if (g_UnsetVariableReadFails) {
        DynValue_SetReal(out, VARIABLE_UNSET_MARKER);
        return false;
    }
    DynValue_SetReal(out, 0.0);
    return true;
}

void CVariableList::SetById(int32_t id, int32_t arrayIndex, const DynValue* value) {
    ArrayBoundsError.failed = false;
    VariableListEntry* e = FindById(id);
    if (!e) {
        e = VariableListEntry_New(&g_VariableEntryPool, id);
        // The new entry holds the real 0 until the element write below replaces or extends it.
        Insert(e);
    }
    DynValue_WriteElement(&e->value, value, arrayIndex);
}

void CVariableList::Remove(VariableListEntry* entry) {
    if (!entry) return;
    // Walks the links rather than the entries, so the bucket head needs no special case. The
    // bucket comes from the stored hash, which must therefore not change while the entry is
    // linked.
    VariableListEntry** link = &m_Buckets[entry->hash & VARIABLE_LIST_MASK];
    while (*link && *link != entry) link = &(*link)->next;
    if (!*link) return;
    *link = entry->next;
    --m_Count;
    NewShape();
    VariableListEntry_Release(entry);
}

void CVariableList::ReleaseAll() {
    for (auto& head : m_Buckets) {
        VariableListEntry* e = head;
        head = nullptr;
        while (e) {
            // Read before the release, which clears the link.
            VariableListEntry* next = e->next;
            VariableListEntry_Release(e);
            e = next;
        }
    }
    m_Count = 0;
    NewShape();
}

void CVariableList::Clear() { ReleaseAll(); }

void CVariableList::CopyFrom(const CVariableList* other) {
    Clear();
    if (!other || other == this) return;
    // Each copy goes in at the head, so order within a bucket is reversed: ids 5 and 69 share
    // bucket 5, and a chain 69, 5 is copied as 5, 69.
    for (BucketIterator it = BucketIterator_Begin(other); it.current; BucketIterator_Next(&it)) {
        VariableListEntry* copy = VariableListEntry_NewCopy(&g_VariableEntryPool, it.current);
        Insert(copy);
    }
}

// --- enumeration ----------------------------------------------------------------------------

BucketIterator BucketIterator_Begin(const CVariableList* list) {
    BucketIterator it;
    it.bucket = list->m_Buckets;
    it.end = list->m_Buckets + VARIABLE_LIST_BUCKETS;
    it.current = nullptr;
    for (; it.bucket != it.end; ++it.bucket) {
        if (*it.bucket) {
            it.current = *it.bucket;
            break;
        }
    }
    return it;
}

// Reads the current entry's link, so that entry must not be released before the iterator has moved
// on. At the end current stays null and further calls do nothing.
void BucketIterator_Next(BucketIterator* iterator) {
    if (!iterator->current) return;
    if (iterator->current->next) {
        iterator->current = iterator->current->next;
        return;
    }
    iterator->current = nullptr;
    while (iterator->bucket != iterator->end) {
        ++iterator->bucket;
        if (iterator->bucket == iterator->end) break;
        if (*iterator->bucket) {
            iterator->current = *iterator->bucket;
            return;
        }
    }
}

// --- names ----------------------------------------------------------------------------------

void VariableList_SetNameTable(const VariableNameTable& table) { KW_LOCAL::g_NameTable = table; }
const VariableNameTable& VariableList_GetNameTable() { return KW_LOCAL::g_NameTable; }
